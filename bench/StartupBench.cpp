// The app as a user meets it: how soon its window shows its first frame, how much memory it holds
// once started and how much CPU it takes while nothing moves, while its weather scene animates and
// while its window is iconified, against the floor of a bare SDL + cairo program that opens the
// same window (bench/startup/BareWindow.cpp).
//
// All runs share one Xvfb server under a window manager (Debian's openbox, when installed), one
// session message bus (Debian's dbus-daemon, named in every run's environment, as a desktop
// session names its own) and one weather-service stand-in. Each round runs the bare program, the
// app with 1 saved location and the app with 10, the 10 again as an older phone, and the bare
// program and the app with 1 location once more without a session bus, one after the other (the
// first round warms the caches and is not counted; each counted run follows a short uncounted
// launch of the same program, see below). A small X client watches each run: the first frame is
// drawn when the window shows at least four colours (polled by image grab from the moment the
// program was started); at 5 s it reads the process's resident memory and CPU time from /proc.
// The app with 10 locations then idles, untouched, and its CPU over the idle seconds is read; then
// its window is iconified (by the window manager, as its button does; unmapped where there is
// none) and, a second later, its CPU over 10 s is read. The older phone idles the same way. Every
// launch starts from the same saved home, left as the first (warm-up) launch left it: the app
// counts its launches, and after a few it asks for a rating over the pages. The closing table
// gives the medians and the goals. Last, the app with 10 locations visits every screen once, then
// again (see playScreenRounds), and the resident memory after each round is read.
//
// The app runs with `--trace-startup`, and its steps tell where a launch's time goes, in CPU,
// which a loaded machine does not stretch as it does real time: the first layout (from the first
// page built to the first layout done) takes longer with ten places than with one by what the app
// does for each page it makes before the first frame, the first page's two neighbours. That CPU is
// the whole process's: the window's own thread and the answers decoded on the pool, whose share of
// that span varies from run to run, are in it too.
//
// The main screen is never still on the phone the app is made for: the weather scene behind the
// pages animates at 30 frames a second. Where nothing moves is measured on an older phone
// (`--model iPhone3,1`), whose main screen shows the plain day or night colour instead of the
// scene: the same ten pages, cards and refresh timers, nothing animating. The scene's own cost is
// the idle CPU of the ten-location run.
//
//   StartupBench [--rounds N] [--idle-seconds S] [--homes DIR] [--screen-runs N] [--screens-only]
//                [--scene-idle-only] [--weather STATE]
// --homes keeps the app's containers in DIR, to look at what was measured. --screen-runs counts
// the runs of every screen (3); --screens-only runs those alone. --scene-idle-only runs the app
// with ten locations alone, for its scene-idle CPU. The stand-in's weather follows the real clock,
// so the scene behind the pages varies with the hour (the closing lines name the first page's
// weather): --weather pins every place to one of the stand-in's states (clear, snow,
// thunderstorm, ...) for a scene that holds from run to run.
// Needs Xvfb (Debian's xvfb), at best openbox and dbus-daemon; built with the benchmarks
// (-DVELDRIN_BENCH=ON).

#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsDAO.h"
#include "NBKit/Cache/NBSharedCache.h"
#include "NBKit/Model/NBLocationParser.h"
#include "NBKit/Services/NBServiceSettings.h"
#include "Platform/Foundation/Container.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/WorkerThread.h"
#include "Platform/Storage/ObjectCache.h"
#include "bench/MedianTable.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

// Last: Xlib's macros (Status, Success, None ...) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

/// A child process, killed and reaped when it goes.
class Child {
public:
    /// `extraEnvironment` sets variables ("NAME=VALUE") over the ones this process has, or takes
    /// them away ("NAME").
    /// `stderrFd`, when given, takes the program's standard error whether or not it is quiet.
    Child(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment, bool quiet, int stdoutFd = -1,
        int stderrFd = -1)
    {
        auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
        std::set<std::string> given;
        for (auto& entry : extraEnvironment)
            given.insert(nameOf(entry));
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry) {
            if (!given.contains(nameOf(*entry)))
                environment.emplace_back(*entry);
        }
        for (auto& entry : extraEnvironment) {
            if (entry.find('=') != std::string::npos)
                environment.push_back(entry);
        }
        std::vector<char*> argv, envp;
        for (auto& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        for (auto& entry : environment)
            envp.push_back(const_cast<char*>(entry.c_str()));
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (stdoutFd >= 0)
            posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
        else if (quiet)
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        if (stderrFd >= 0)
            posix_spawn_file_actions_adddup2(&actions, stderrFd, STDERR_FILENO);
        else if (quiet)
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        started = Clock::now();
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() { stop(); }
    /// Asks the program to end, and waits until it has (ending it after 2 s).
    void stop()
    {
        if (pid <= 0)
            return;
        ::kill(pid, SIGTERM);
        for (int i = 0; i < 200; ++i) {
            if (::waitpid(pid, nullptr, WNOHANG) == pid) {
                pid = -1;
                return;
            }
            std::this_thread::sleep_for(10ms);
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid { -1 };
    Clock::time_point started;
};

/// Resident memory in MiB and CPU seconds (user + system) of a running process.
struct Usage {
    double residentMiB { 0 };
    double cpuSeconds { 0 };
};

Usage usageOf(pid_t pid)
{
    Usage usage;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:"))
            usage.residentMiB = std::atof(line.c_str() + 6) / 1024;
    }
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    // The command name may hold spaces: the fields start after its closing parenthesis.
    auto close = text.rfind(')');
    if (close != std::string::npos) {
        std::istringstream fields(text.substr(close + 2));
        std::vector<std::string> field((std::istream_iterator<std::string>(fields)), {});
        // utime and stime are the 14th and 15th fields; the 3rd is the first after the name.
        if (field.size() > 12)
            usage.cpuSeconds = (std::atof(field[11].c_str()) + std::atof(field[12].c_str())) / double(::sysconf(_SC_CLK_TCK));
    }
    return usage;
}

/// The X client that watches for a window's first drawn frame.
class FrameWatcher {
public:
    explicit FrameWatcher(const std::string& display)
        : m_display(XOpenDisplay(display.c_str()))
    {
    }
    ~FrameWatcher()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    explicit operator bool() const { return m_display != nullptr; }

    /// Seconds from `started` until a viewable window titled `title` shows four colours or more;
    /// none when that doesn't happen within `timeout`.
    std::optional<double> firstFrame(const std::string& title, Clock::time_point started, std::chrono::seconds timeout)
    {
        while (Clock::now() - started < timeout) {
            if (auto window = find(DefaultRootWindow(m_display), title); window && colours(*window) >= 4)
                return std::chrono::duration<double>(Clock::now() - started).count();
            std::this_thread::sleep_for(2ms);
        }
        return std::nullopt;
    }

    /// How a window was taken off the screen.
    enum class Hiding { Iconified, Unmapped, NotFound };

    /// Asks the window manager to iconify the window titled `title`, as its button does, and
    /// waits (up to 2 s) until it is off the screen; with no window manager to do it, unmaps it
    /// (which the app takes the same way).
    Hiding hide(const std::string& title)
    {
        auto window = find(DefaultRootWindow(m_display), title);
        if (!window)
            return Hiding::NotFound;
        XIconifyWindow(m_display, *window, DefaultScreen(m_display));
        XFlush(m_display);
        for (auto start = Clock::now(); Clock::now() - start < 2s; std::this_thread::sleep_for(10ms)) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(m_display, *window, &attributes) && attributes.map_state != IsViewable)
                return Hiding::Iconified;
        }
        XUnmapWindow(m_display, *window);
        XFlush(m_display);
        return Hiding::Unmapped;
    }

private:
    std::optional<Window> find(Window parent, const std::string& title)
    {
        Window root = 0, ignored = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(m_display, parent, &root, &ignored, &children, &count))
            return std::nullopt;
        std::optional<Window> found;
        for (unsigned i = 0; i < count && !found; ++i) {
            char* name = nullptr;
            XWindowAttributes attributes;
            if (XFetchName(m_display, children[i], &name) && name) {
                if (title == name && XGetWindowAttributes(m_display, children[i], &attributes) && attributes.map_state == IsViewable)
                    found = children[i];
                XFree(name);
            }
            if (!found)
                found = find(children[i], title);
        }
        if (children)
            XFree(children);
        return found;
    }

    int colours(Window window)
    {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(m_display, window, &attributes))
            return 0;
        XImage* image = XGetImage(m_display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes, ZPixmap);
        if (!image)
            return 0;
        std::set<unsigned long> seen;
        for (int y = 0; y < attributes.height && seen.size() < 4; y += 3) {
            for (int x = 0; x < attributes.width && seen.size() < 4; x += 3)
                seen.insert(XGetPixel(image, x, y));
        }
        XDestroyImage(image);
        return int(seen.size());
    }

    Display* m_display;
};

// The steps of the app's trace that bound its first layout and its launch.
const std::string FirstPageBuilt = "first page built";
const std::string FirstLayoutDone = "first layout done";
const std::string FirstFrameDrawn = "first frame drawn";

/// The app's steps of a launch as `--trace-startup` prints them: each step's milliseconds from the
/// start of the process and the process's CPU milliseconds by then.
struct TracedStep {
    double milliseconds { 0 };
    double cpuMilliseconds { 0 };
};
using StartupTrace = std::map<std::string, TracedStep>;

/// The steps in the lines "startup: <ms> ms (CPU <ms> ms) <step>" of `file`.
StartupTrace readStartupTrace(const std::filesystem::path& file)
{
    StartupTrace steps;
    std::ifstream lines(file);
    for (std::string line; std::getline(lines, line);) {
        TracedStep step;
        int stepAt = 0;
        if (std::sscanf(line.c_str(), "startup: %lf ms (CPU %lf ms) %n", &step.milliseconds, &step.cpuMilliseconds, &stepAt) == 2 && stepAt > 0)
            steps.emplace(line.substr(std::size_t(stepAt)), step);
    }
    return steps;
}

/// How far one traced step lies from another on `clock`; none where either is missing.
std::optional<double> tracedBetween(const StartupTrace& trace, const std::string& from, const std::string& to, double TracedStep::*clock)
{
    auto start = trace.find(from), end = trace.find(to);
    if (start == trace.end() || end == trace.end())
        return std::nullopt;
    return end->second.*clock - start->second.*clock;
}

struct Run {
    std::optional<double> firstFrame;
    Usage atFive;
    double idleCPU { 0 };
    double hiddenCPU { 0 };
    StartupTrace trace;

    /// The CPU milliseconds from one traced step to another; none where either is missing.
    std::optional<double> cpuBetween(const std::string& from, const std::string& to) const
    {
        return tracedBetween(trace, from, to, &TracedStep::cpuMilliseconds);
    }
    /// The same in real time.
    std::optional<double> millisecondsBetween(const std::string& from, const std::string& to) const
    {
        return tracedBetween(trace, from, to, &TracedStep::milliseconds);
    }
};

/// Saves the first `count` of these cities, as the stand-in's city search finds them, into the
/// app's container at `home`.
bool makeHome(const std::filesystem::path& home, const std::string& serviceURL, int count)
{
    static const char* cities[] = { "Boulder", "Denver", "Seattle", "Chicago", "Boston", "Miami", "Phoenix", "Atlanta", "Dallas", "Portland" };
    std::filesystem::remove_all(home);
    plat::Container::setCurrent(home, "veldrin");
    auto cache = plat::ObjectCache::create("NBSharedCacheName", plat::Container::current().documents() / "NBSharedCacheDirectory");
    nb_setSharedCache(cache);
    bool saved = true;
    {
        NBUserLocationsDAO store;
        httplib::Client client(serviceURL);
        for (int i = 0; i < count; ++i) {
            httplib::Params query { { "q", cities[i] }, { "apikey", NBServiceSettings::DefaultAPIKey } };
            auto answer = client.Get("/locations/v1/cities/search", query, httplib::Headers {});
            auto found = answer && answer->status == 200 ? nlohmann::json::parse(answer->body, nullptr, false) : nlohmann::json();
            if (!found.is_array() || found.empty()) {
                std::cerr << "the stand-in found no " << cities[i] << "\n";
                saved = false;
                break;
            }
            NBUserLocation location;
            location.setLocation(NBLocationParser().parseRecord(&found[0]));
            if (auto id = location.identifier())
                store.create(location, *id);
        }
        if (saved && store.findAllUserLocations().size() != std::size_t(count)) {
            std::cerr << "saved " << store.findAllUserLocations().size() << " of " << count << " locations\n";
            saved = false;
        }
    }
    cache->flush();
    nb_setSharedCache(nullptr);
    return saved;
}

/// The weather the first of the saved cities has now, as the stand-in answers it, which decides the
/// scene behind the pages: its text and whether it is day or night there. Empty when not answered.
std::string firstPageWeather(const std::string& serviceURL)
{
    httplib::Client client(serviceURL);
    auto answer = client.Get("/locations/v1/cities/search", httplib::Params { { "q", "Boulder" }, { "apikey", NBServiceSettings::DefaultAPIKey } },
        httplib::Headers {});
    auto found = answer && answer->status == 200 ? nlohmann::json::parse(answer->body, nullptr, false) : nlohmann::json();
    if (!found.is_array() || found.empty() || !found[0].contains("Key") || !found[0]["Key"].is_string())
        return {};
    auto current = client.Get("/currentconditions/v1/" + found[0]["Key"].get<std::string>(),
        httplib::Params { { "apikey", NBServiceSettings::DefaultAPIKey } }, httplib::Headers {});
    auto conditions = current && current->status == 200 ? nlohmann::json::parse(current->body, nullptr, false) : nlohmann::json();
    if (conditions.is_array() && !conditions.empty())
        conditions = conditions[0];
    if (!conditions.is_object() || !conditions.contains("WeatherText") || !conditions["WeatherText"].is_string())
        return {};
    const bool day = conditions.value("IsDayTime", true);
    return conditions["WeatherText"].get<std::string>() + (day ? ", by day" : ", by night");
}

/// The first line a child prints on `fd` (without its newline); closes `fd`.
std::string readFirstLine(int fd)
{
    std::string line;
    char c;
    while (::read(fd, &c, 1) == 1 && c != '\n')
        line += c;
    ::close(fd);
    return line;
}

/// Starts Xvfb on a display it picks itself; answers the display's name.
std::optional<std::string> startXvfb(std::optional<Child>& server)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return std::nullopt;
    server.emplace(std::vector<std::string> { "/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1280x24", "-nolisten", "tcp" },
        std::vector<std::string> {}, true);
    ::close(fds[1]);
    std::string number = readFirstLine(fds[0]);
    if (number.empty())
        return std::nullopt;
    return ":" + number;
}

/// Starts a window manager on the display, as a desktop has one (Debian's openbox): it frames,
/// places and iconifies the windows. False when none is installed; the windows then open bare.
bool startWindowManager(std::optional<Child>& manager, const std::string& display)
{
    const char* path = "/usr/bin/openbox";
    if (::access(path, X_OK) != 0)
        return false;
    manager.emplace(std::vector<std::string> { path, "--sm-disable" }, std::vector<std::string> { "DISPLAY=" + display }, true);
    // Until it has taken the screen: it owns the selection of the screen's window manager then.
    Display* connection = XOpenDisplay(display.c_str());
    if (!connection)
        return false;
    Atom selection = XInternAtom(connection, ("WM_S" + std::to_string(DefaultScreen(connection))).c_str(), False);
    bool running = false;
    for (auto start = Clock::now(); Clock::now() - start < 10s && !running; std::this_thread::sleep_for(20ms))
        running = XGetSelectionOwner(connection, selection) != 0;
    XCloseDisplay(connection);
    return running;
}

/// Starts a session message bus (Debian's dbus-daemon), as a desktop session has one; answers its
/// address, none when there is no bus daemon.
std::optional<std::string> startSessionBus(std::optional<Child>& bus)
{
    const char* path = "/usr/bin/dbus-daemon";
    if (::access(path, X_OK) != 0)
        return std::nullopt;
    int fds[2];
    if (::pipe(fds) != 0)
        return std::nullopt;
    bus.emplace(std::vector<std::string> { path, "--session", "--nofork", "--nopidfile", "--print-address=" + std::to_string(fds[1]) },
        std::vector<std::string> {}, true);
    ::close(fds[1]);
    std::string address = readFirstLine(fds[0]);
    if (address.empty())
        return std::nullopt;
    return address;
}

/// Starts a weather-service stand-in of its own on a free port, with the pins of `scenario` when
/// given; answers the URL it prints, none when it printed none.
std::optional<std::string> startStandIn(std::optional<Child>& service, const std::optional<std::filesystem::path>& scenario = std::nullopt)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return std::nullopt;
    std::vector<std::string> arguments { VELDRIN_WEATHER_SERVICE_EXE, "--port", "0", "--seed", "1" };
    if (scenario)
        arguments.insert(arguments.end(), { "--scenario", scenario->string() });
    service.emplace(arguments, std::vector<std::string> {}, false, fds[1]);
    ::close(fds[1]);
    std::string url = readFirstLine(fds[0]);
    if (url.empty())
        return std::nullopt;
    return url;
}


// The first visit to every screen: the app with ten saved locations plays a script in its window
// that swipes through the ten pages, opens and closes each overlay once on the last (the daily
// details, the minute overlay, the alerts overlay, the location list, the radar overlay with its
// frames played) and swipes back to the first; then it plays the same round again. The resident
// memory is read at 5 s, before the first round, and a few seconds after each round has ended.
// The script marks a round's end with a link the app does not open (`open-url
// startup-bench:round-N-end`), which it reports on its standard error and otherwise ignores: the bench
// reads the memory then, however late a loaded machine has played the round. The runs have a
// stand-in of their own, on which every place has a flood warning in force, so that every page
// shows the alert banner that opens the alerts overlay, and a thunderstorm moves over Boston.

/// The resident memory of one run: at 5 s, and after each round.
struct ScreenRoundsRun {
    double atFiveMiB { 0 };
    std::vector<double> afterRoundMiB;
};

/// Seconds from a round's end marker to the reading: the overlays' exits and the work they leave
/// behind (a tile batch ending, a page settling) are over by then.
constexpr double ScreenRoundSettleSeconds = 3;

/// The script of `rounds` rounds over ten pages; `markers` gets each round's end marker, the link
/// the app reports it does not open. Points are the phone's: the landing card's precipitation and today buttons at y 411 and
/// 446, the alert banner at the right below the bar, the bar's name button and its right button,
/// which closes the overlay on top.
std::string screenRoundsScript(int rounds, std::vector<std::string>& markers)
{
    std::vector<std::string> lines { "# Every screen once, " + std::to_string(rounds) + " rounds (StartupBench).", "wait 6" };
    auto add = [&lines](const std::string& line) { lines.push_back(line); };
    auto swipes = [&add](const char* drag, int count) {
        for (int page = 0; page < count; ++page) {
            add(drag);
            add("wait 1");
        }
    };
    for (int round = 0; round < rounds; ++round) {
        swipes("drag 280 300 40 300 0.25", 9);
        add("wait 1");
        // The daily details, from the today button; the bar's close button.
        for (const char* line : { "tap 160 446", "wait 2", "tap 295 37", "wait 1.5" })
            add(line);
        // The minute overlay, from the precipitation button.
        for (const char* line : { "tap 160 411", "wait 2.5", "tap 295 37", "wait 1.5" })
            add(line);
        // The alerts overlay, from the banner.
        for (const char* line : { "tap 290 78", "wait 2", "tap 295 37", "wait 1.5" })
            add(line);
        // The location list, from the bar's name, closed by the name again (the bar below the list).
        for (const char* line : { "tap 160 37", "wait 1.5", "tap 160 177", "wait 1.5" })
            add(line);
        // The radar overlay, from the map card at the page's end: its frames played, then closed.
        for (const char* line : { "scroll-to 8 248 NBMapViewController", "wait 2", "tap 160 400", "wait 3", "tap 30 81", "wait 8",
                 "tap 295 37", "wait 1.5" })
            add(line);
        // Back to the top (the pages scroll together), and to the first page.
        add("scroll-to 8 0 NBLandingScreenViewController");
        add("wait 1");
        swipes("drag 40 300 280 300 0.25", 9);
        add("wait 1");
        markers.push_back("startup-bench:round-" + std::to_string(round + 1) + "-end");
        add("open-url " + markers.back());
        add("wait 10");
    }
    add("wait 60");
    std::string text;
    for (auto& line : lines)
        text += line + "\n";
    return text;
}

/// Waits until a line of `fd` holds `text`, or `deadline`; true when it came.
bool awaitOutput(int fd, std::string& seen, const std::string& text, Clock::time_point deadline)
{
    for (;;) {
        if (seen.find(text) != std::string::npos)
            return true;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd wanted { fd, POLLIN, 0 };
        if (::poll(&wanted, 1, int(std::min<long long>(left, 1000))) <= 0)
            continue;
        char buffer[4096];
        auto got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0)
            return seen.find(text) != std::string::npos;
        seen.append(buffer, std::size_t(got));
    }
}

/// Plays the rounds `runs` times (after an uncounted warm-up run that fills the home's caches);
/// none when the stand-in or the home could not be made.
std::optional<std::vector<ScreenRoundsRun>> playScreenRounds(const std::string& display, const std::vector<std::string>& sessionEnvironment,
    const std::filesystem::path& scratch, int runs, int rounds)
{
    std::optional<Child> service;
    const auto standIn = startStandIn(service);
    if (!standIn)
        return std::nullopt;
    const std::string& url = *standIn;
    // A flood warning everywhere; and a thunderstorm over Boston, within the radar's reach of
    // Portland (Maine), the last page, so that the frames played there show echoes.
    {
        httplib::Client client(url);
        httplib::Params query { { "q", "Boston" }, { "apikey", NBServiceSettings::DefaultAPIKey } };
        auto answer = client.Get("/locations/v1/cities/search", query, httplib::Headers {});
        auto found = answer && answer->status == 200 ? nlohmann::json::parse(answer->body, nullptr, false) : nlohmann::json();
        nlohmann::json pins = nlohmann::json::array({ { { "location", "*" }, { "state", "alert" }, { "alerts", { "Flood" } } } });
        if (found.is_array() && !found.empty() && found[0].contains("Key"))
            pins.push_back({ { "location", found[0]["Key"] }, { "state", "thunderstorm" } });
        auto pinned = client.Post("/__control/scenario", pins.dump(), "application/json");
        if (!pinned || pinned->status != 200) {
            std::cerr << "StartupBench: the stand-in took no pins\n";
            return std::nullopt;
        }
    }

    const auto saved = scratch / "screens-saved-home";
    const auto home = scratch / "screens-home";
    if (!makeHome(saved, url, 10))
        return std::nullopt;
    std::vector<std::string> markers;
    const auto script = scratch / "screens.script";
    std::ofstream(script) << screenRoundsScript(rounds, markers);
    auto environment = sessionEnvironment;
    environment.insert(environment.end(),
        { "DISPLAY=" + display, "VELDRIN_CLOUD_DIR=" + (home / "cloud").string(), "VELDRIN_FIRST_LAUNCH=seen" });
    const std::vector<std::string> arguments { VELDRIN_APP_EXE, "--home", home.string(), "--service", url, "--tiles", url, "--window", "--script",
        script.string() };

    std::vector<ScreenRoundsRun> results;
    for (int run = 0; run <= runs; ++run) {
        std::filesystem::remove_all(home);
        std::filesystem::copy(saved, home, std::filesystem::copy_options::recursive);
        int errorPipe[2];
        if (::pipe2(errorPipe, O_CLOEXEC) != 0)
            return std::nullopt;
        Child app(arguments, environment, true, -1, errorPipe[1]);
        ::close(errorPipe[1]);
        ScreenRoundsRun result;
        std::this_thread::sleep_until(app.started + 5s);
        result.atFiveMiB = usageOf(app.pid).residentMiB;
        std::string seen;
        for (const auto& marker : markers) {
            // A round takes about 70 s on a quiet machine.
            if (!awaitOutput(errorPipe[0], seen, marker, Clock::now() + 300s)) {
                std::cerr << "StartupBench: the app never reached the end of a round (" << marker << ")\n";
                break;
            }
            std::this_thread::sleep_for(std::chrono::duration<double>(ScreenRoundSettleSeconds));
            result.afterRoundMiB.push_back(usageOf(app.pid).residentMiB);
        }
        app.stop();
        ::close(errorPipe[0]);
        std::cerr << (run == 0 ? "warm-up" : "run " + std::to_string(run)) << " every screen: " << int(result.atFiveMiB) << " MiB at 5 s";
        for (std::size_t i = 0; i < result.afterRoundMiB.size(); ++i)
            std::cerr << ", " << int(result.afterRoundMiB[i]) << " MiB after round " << i + 1;
        std::cerr << "\n";
        // What the warm-up run fetched and stored is where the counted runs start from.
        if (run == 0) {
            std::filesystem::remove_all(saved);
            std::filesystem::copy(home, saved, std::filesystem::copy_options::recursive);
        } else if (int(result.afterRoundMiB.size()) == rounds) {
            results.push_back(result);
        }
        std::this_thread::sleep_for(500ms);
    }
    return results;
}

/// The lines of the closing table and goals for the rounds.
void printScreenRounds(const std::vector<ScreenRoundsRun>& runs, int rounds)
{
    if (runs.empty()) {
        std::printf("  every screen once: no run reached the end of its rounds  NOT MET\n");
        return;
    }
    auto medianOf = [&runs](auto pick) {
        std::vector<double> values;
        for (auto& run : runs)
            values.push_back(pick(run));
        return bench::median(values);
    };
    const double atFive = medianOf([](const ScreenRoundsRun& run) { return run.atFiveMiB; });
    const double first = medianOf([](const ScreenRoundsRun& run) { return run.afterRoundMiB.at(0); });
    std::printf("  RSS after the first round of every screen (ten pages swiped, each overlay opened and closed once), 10 locations, at most "
                "75 MiB: %.1f MiB (%.1f MiB at 5 s", first, atFive);
    for (int round = 1; round < rounds; ++round)
        std::printf(", %.1f MiB after round %d", medianOf([round](const ScreenRoundsRun& run) { return run.afterRoundMiB.at(std::size_t(round)); }),
            round + 1);
    std::printf("; median of %zu runs)  %s\n", runs.size(), first <= 75 ? "met" : "NOT MET");
}
}

int main(int argc, char** argv)
{
    plat::RunLoop::main();
    int rounds = 5;
    int idleSeconds = 30;
    constexpr int HiddenSeconds = 10;
    // The first layout does no more with ten places than with one: the first page's two
    // neighbours are made, but their cards and their skies wait for the first frame. The margin is
    // the other threads' share of that span, which varies from run to run.
    constexpr double FirstLayoutRatio = 1.3;
    std::optional<std::filesystem::path> keptHomes;
    int screenRuns = 3;
    constexpr int ScreenRounds = 2;
    bool screensOnly = false;
    bool sceneIdleOnly = false;
    std::optional<std::string> pinnedWeather;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--screens-only")
            screensOnly = true;
        if (std::string(argv[i]) == "--scene-idle-only")
            sceneIdleOnly = true;
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string option = argv[i];
        if (option == "--rounds")
            rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (option == "--idle-seconds")
            idleSeconds = std::max(1, std::atoi(argv[i + 1]));
        else if (option == "--homes")
            keptHomes = argv[i + 1];
        else if (option == "--screen-runs")
            screenRuns = std::max(1, std::atoi(argv[i + 1]));
        else if (option == "--weather")
            pinnedWeather = argv[i + 1];
        else if (option == "--screens-only" || option == "--scene-idle-only")
            --i;
    }

    std::optional<Child> xvfb;
    auto display = startXvfb(xvfb);
    if (!display) {
        std::cerr << "StartupBench: Xvfb did not start (apt install xvfb)\n";
        return 2;
    }
    std::optional<Child> windowManager;
    const bool managed = startWindowManager(windowManager, *display);
    if (!managed)
        std::cerr << "StartupBench: no window manager (apt install openbox): the windows open bare, and the hidden window is unmapped\n";
    std::optional<Child> sessionBus;
    const auto busAddress = startSessionBus(sessionBus);
    if (!busAddress)
        std::cerr << "StartupBench: no session bus (dbus-daemon): every run goes without one\n";
    auto scratch = keptHomes.value_or(std::filesystem::temp_directory_path() / ("veldrin-startup-bench-" + std::to_string(::getpid())));
    // The weather, and so the scene, of every place pinned for the runs.
    std::optional<std::filesystem::path> scenario;
    if (pinnedWeather) {
        std::filesystem::create_directories(scratch);
        scenario = scratch / "scenario.json";
        std::ofstream(*scenario) << nlohmann::json { { "location", "*" }, { "state", *pinnedWeather } }.dump() << "\n";
    }
    std::optional<Child> service;
    const auto standIn = startStandIn(service, scenario);
    if (!standIn) {
        std::cerr << "StartupBench: the weather-service stand-in did not start" << (pinnedWeather ? " (is the --weather state one it pins?)" : "")
                  << "\n";
        if (scenario && !keptHomes) {
            std::error_code ignored;
            std::filesystem::remove_all(scratch, ignored);
        }
        return 2;
    }
    const std::string& url = *standIn;
    auto removeScratch = [&] {
        if (!keptHomes) {
            std::error_code ignored;
            std::filesystem::remove_all(scratch, ignored);
        }
    };
    std::vector<std::string> screensEnvironment;
    if (busAddress)
        screensEnvironment.push_back("DBUS_SESSION_BUS_ADDRESS=" + *busAddress);
    if (screensOnly) {
        auto screens = playScreenRounds(*display, screensEnvironment, scratch, screenRuns, ScreenRounds);
        removeScratch();
        std::printf("\nGoal (%d runs after a warm-up):\n", screenRuns);
        printScreenRounds(screens.value_or(std::vector<ScreenRoundsRun> {}), ScreenRounds);
        plat::WorkerThread::stopAll();
        return screens ? 0 : 2;
    }
    // What a run measures besides its first frame and its memory at 5 s: the CPU over the idle
    // seconds after that, then, with the window iconified, over the hidden seconds.
    struct Program {
        std::string name;
        std::string title;
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        bool idles { false };
        bool hides { false };
        // The app: its steps traced.
        bool traces { false };
        std::vector<Run> runs;
        // The saved home each launch starts from, copied afresh into the home the app runs in.
        std::optional<std::filesystem::path> savedHome;
        std::optional<std::filesystem::path> home;
    };
    // As a desktop user meets them, with the session's bus named in the environment.
    std::vector<std::string> sessionEnvironment;
    if (busAddress)
        sessionEnvironment.push_back("DBUS_SESSION_BUS_ADDRESS=" + *busAddress);
    std::vector<Program> programs;
    programs.push_back({ "bare SDL + cairo", "bare", { VELDRIN_BARE_WINDOW_EXE }, sessionEnvironment });
    for (int count : { 1, 10 }) {
        auto saved = scratch / ("saved-home-" + std::to_string(count));
        auto home = scratch / ("home-" + std::to_string(count));
        if (!makeHome(saved, url, count))
            return 2;
        // The cloud store is the machine's, shared by every app: each home gets its own, so the
        // saved locations are not merged with another run's. The homes are past the first-launch
        // flow, as a returning user's is.
        auto environment = sessionEnvironment;
        environment.insert(environment.end(), { "VELDRIN_CLOUD_DIR=" + (home / "cloud").string(), "VELDRIN_FIRST_LAUNCH=seen" });
        programs.push_back({ "veldrin, " + std::to_string(count) + (count == 1 ? " location" : " locations"), "Veldrin",
            { VELDRIN_APP_EXE, "--home", home.string(), "--service", url, "--tiles", url, "--window", "--trace-startup" }, environment });
        programs.back().traces = true;
        programs.back().savedHome = saved;
        programs.back().home = home;
    }
    // The scene animating behind the ten pages, then the window iconified.
    programs.back().idles = true;
    programs.back().hides = true;
    // The ten-location home again, on the older phone where nothing on the main screen moves.
    Program olderPhone = programs.back();
    olderPhone.name = "veldrin, 10, older phone";
    olderPhone.arguments.insert(olderPhone.arguments.end(), { "--model", "iPhone3,1" });
    olderPhone.hides = false;
    programs.push_back(std::move(olderPhone));
    // The first frame without a session bus, where SDL in the bare program launches one of its own.
    const std::size_t firstWithoutBus = programs.size();
    if (busAddress) {
        for (std::size_t i : { 0, 1 }) {
            Program bare = programs[i];
            bare.name += ", no bus";
            std::erase_if(bare.environment, [](const std::string& entry) { return entry.starts_with("DBUS_SESSION_BUS_ADDRESS="); });
            bare.environment.push_back("DBUS_SESSION_BUS_ADDRESS");
            programs.push_back(std::move(bare));
        }
    }
    // The scene alone: the ten-location run, idling, and nothing else.
    if (sceneIdleOnly) {
        programs = { programs[2] };
        programs[0].hides = false;
    }

    FrameWatcher watcher(*display);
    if (!watcher) {
        std::cerr << "StartupBench: cannot open the display " << *display << "\n";
        return 2;
    }
    std::optional<FrameWatcher::Hiding> hiding;
    // The first page's weather while the scene idled, run by run.
    std::set<std::string> scenes;
    for (int round = 0; round <= rounds; ++round) {
        for (auto& program : programs) {
            auto environment = program.environment;
            environment.push_back("DISPLAY=" + *display);
            // Every launch is the user's next one after the same day: the app counts its launches
            // (after a few it asks for a rating, over the pages) and keeps what it fetched.
            auto freshHome = [&program] {
                if (!program.savedHome)
                    return;
                std::filesystem::remove_all(*program.home);
                std::filesystem::copy(*program.savedHome, *program.home, std::filesystem::copy_options::recursive);
            };
            // Virtual machines like the one these figures come from page out memory that nothing
            // touched for some seconds (6 there), the files of a program that ran a round ago
            // included. A program would then start with its files in memory or on disk depending
            // on what ran before it: the bare program after the app, whose libraries it shares,
            // the app with one location after the bare program. So each counted launch follows
            // an uncounted one of the same program, as the warm-up round means it to.
            freshHome();
            if (round > 0) {
                Child warming(program.arguments, environment, true);
                (void)watcher.firstFrame(program.title, warming.started, 30s);
                warming.stop();
                std::this_thread::sleep_for(500ms);
            }
            freshHome();
            const auto traceFile = scratch / "startup-trace.txt";
            int traceFd = program.traces ? ::open(traceFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644) : -1;
            Child child(program.arguments, environment, true, -1, traceFd);
            if (traceFd >= 0)
                ::close(traceFd);
            Run run;
            run.firstFrame = watcher.firstFrame(program.title, child.started, 30s);
            std::this_thread::sleep_until(child.started + 5s);
            run.atFive = usageOf(child.pid);
            auto measured = child.started + 5s;
            if (program.idles) {
                if (auto weather = round > 0 ? firstPageWeather(url) : std::string(); !weather.empty())
                    scenes.insert(weather);
                measured += std::chrono::seconds(idleSeconds);
                std::this_thread::sleep_until(measured);
                run.idleCPU = usageOf(child.pid).cpuSeconds - run.atFive.cpuSeconds;
            }
            if (program.hides) {
                hiding = watcher.hide(program.title);
                // What the app does on its way to the background (the settings written, the
                // scene paused) is not counted: a second, then the hidden seconds.
                std::this_thread::sleep_for(1s);
                double before = usageOf(child.pid).cpuSeconds;
                std::this_thread::sleep_for(std::chrono::seconds(HiddenSeconds));
                run.hiddenCPU = usageOf(child.pid).cpuSeconds - before;
            }
            if (program.traces)
                run.trace = readStartupTrace(traceFile);
            std::cerr << (round == 0 ? "warm-up " : "round " + std::to_string(round) + " ") << program.name << ": first frame "
                      << (run.firstFrame ? std::to_string(int(*run.firstFrame * 1000)) + " ms" : "never") << ", "
                      << int(run.atFive.residentMiB) << " MiB";
            if (auto layout = run.cpuBetween(FirstPageBuilt, FirstLayoutDone))
                std::cerr << ", first layout " << int(*layout) << " ms CPU (" << int(*run.millisecondsBetween(FirstPageBuilt, FirstLayoutDone)) << " ms real)";
            if (auto drawn = run.trace.find(FirstFrameDrawn); drawn != run.trace.end())
                std::cerr << ", traced first frame " << int(drawn->second.milliseconds) << " ms (CPU " << int(drawn->second.cpuMilliseconds) << " ms)";
            std::cerr << "\n";
            if (round > 0)
                program.runs.push_back(run);
            // The next run starts on a quiet display server: the one ending is still being taken
            // down (its window, its shared memory) for a while after it has exited.
            child.stop();
            // What the warm-up launch left (the cloud store written, the answers cached) is where
            // the counted launches start from.
            if (round == 0 && program.savedHome) {
                std::filesystem::remove_all(*program.savedHome);
                std::filesystem::copy(*program.home, *program.savedHome, std::filesystem::copy_options::recursive);
            }
            std::this_thread::sleep_for(500ms);
        }
    }
    auto screens = sceneIdleOnly ? std::nullopt : playScreenRounds(*display, screensEnvironment, scratch, screenRuns, ScreenRounds);
    removeScratch();

    auto medianOf = [](const std::vector<Run>& runs, auto pick) {
        std::vector<double> values;
        for (auto& run : runs)
            values.push_back(pick(run));
        return bench::median(values);
    };
    auto frameOf = [](const Run& run) { return run.firstFrame.value_or(30.0); };
    std::printf("\n%-30s %12s %12s %14s %14s %14s\n", "program (median of runs)", "first frame", "RSS at 5 s", "CPU first 5 s",
        "CPU idle s", "CPU hidden s");
    for (auto& program : programs) {
        std::printf("%-30s %9.0f ms %8.1f MiB %12.2f s", program.name.c_str(), medianOf(program.runs, frameOf) * 1000,
            medianOf(program.runs, [](const Run& run) { return run.atFive.residentMiB; }),
            medianOf(program.runs, [](const Run& run) { return run.atFive.cpuSeconds; }));
        if (program.idles)
            std::printf(" %12.2f s", medianOf(program.runs, [](const Run& run) { return run.idleCPU; }));
        else
            std::printf(" %14s", "-");
        if (program.hides)
            std::printf(" %12.2f s", medianOf(program.runs, [](const Run& run) { return run.hiddenCPU; }));
        std::printf("\n");
    }
    // What the app's trace tells, of the runs that traced it: none where no run did.
    auto tracedMedian = [](const Program& program, auto pick) -> std::optional<double> {
        std::vector<double> values;
        for (auto& run : program.runs) {
            if (std::optional<double> value = pick(run))
                values.push_back(*value);
        }
        return values.empty() ? std::nullopt : std::optional(bench::median(values));
    };
    auto firstLayoutOf = [&](const Program& program) {
        return tracedMedian(program, [](const Run& run) { return run.cpuBetween(FirstPageBuilt, FirstLayoutDone); });
    };
    auto printTraced = [](std::optional<double> value, const char* unit) {
        if (value)
            std::printf(" %11.0f %s", *value, unit);
        else
            std::printf(" %14s", "-");
    };
    std::printf("\n%-30s %14s %14s %14s %14s\n", "app's trace (median of runs)", "first layout", "in real time", "first frame", "CPU by then");
    for (auto& program : programs) {
        if (!program.traces)
            continue;
        std::printf("%-30s", program.name.c_str());
        printTraced(firstLayoutOf(program), "ms");
        printTraced(tracedMedian(program, [](const Run& run) { return run.millisecondsBetween(FirstPageBuilt, FirstLayoutDone); }), "ms");
        auto frameStep = [&program, &tracedMedian](auto field) {
            return tracedMedian(program, [field](const Run& run) -> std::optional<double> {
                auto step = run.trace.find(FirstFrameDrawn);
                return step == run.trace.end() ? std::nullopt : std::optional(step->second.*field);
            });
        };
        printTraced(frameStep(&TracedStep::milliseconds), "ms");
        printTraced(frameStep(&TracedStep::cpuMilliseconds), "ms");
        std::printf("\n");
    }
    std::printf("  (first layout: the CPU from the first page built to the first layout done, and the real time between them; first frame: "
                "from the start of the process, in the kernel's 10 ms ticks, to the first frame drawn, and the process's CPU by then)\n");
    auto idleOver30 = [&](const Program& program) { return medianOf(program.runs, [](const Run& run) { return run.idleCPU; }) * 30.0 / idleSeconds; };
    std::string sceneNames;
    for (auto& scene : scenes)
        sceneNames += (sceneNames.empty() ? "" : "; ") + scene;
    auto printSceneIdle = [&](double idleScene) {
        std::printf("  CPU over 30 idle seconds with the weather scene animating behind the ten pages, at most 1.0 s: %.2f s  %s\n", idleScene,
            idleScene <= 1.0 ? "met" : "NOT MET");
        const std::string pin = pinnedWeather ? ", every place pinned to " + *pinnedWeather : std::string();
        std::printf("    (the first page's weather%s: %s)\n", pin.c_str(), sceneNames.empty() ? "not answered" : sceneNames.c_str());
    };
    if (sceneIdleOnly) {
        std::printf("\nGoal (%d rounds after a warm-up, idle over %d s):\n", rounds, idleSeconds);
        printSceneIdle(idleOver30(programs[0]));
        plat::WorkerThread::stopAll();
        return 0;
    }
    double bare = medianOf(programs[0].runs, frameOf);
    double one = medianOf(programs[1].runs, frameOf);
    double ten = medianOf(programs[2].runs, frameOf);
    double residentTen = medianOf(programs[2].runs, [](const Run& run) { return run.atFive.residentMiB; });
    double idleStill = idleOver30(programs[3]);
    double idleScene = idleOver30(programs[2]);
    double hidden = medianOf(programs[2].runs, [](const Run& run) { return run.hiddenCPU; }) * 10.0 / HiddenSeconds;
    auto verdict = [](bool met) { return met ? "met" : "NOT MET"; };
    std::printf("\nGoals (%d rounds after a warm-up, idle over %d s; %s; %s):\n", rounds, idleSeconds,
        managed ? "under a window manager (openbox)" : "no window manager", busAddress ? "a session bus named" : "no session bus");
    std::printf("  first frame within 1.5x the bare program's%s: 1 location %.2fx, 10 locations %.2fx  %s\n",
        busAddress ? ", with a session bus" : "", one / bare, ten / bare, verdict(one <= 1.5 * bare && ten <= 1.5 * bare));
    if (programs.size() > firstWithoutBus) {
        double bareWithout = medianOf(programs[firstWithoutBus].runs, frameOf);
        double oneWithout = medianOf(programs[firstWithoutBus + 1].runs, frameOf);
        std::printf("  (without a session bus, where SDL in the bare program launches one: 1 location %.2fx)\n", oneWithout / bareWithout);
    }
    if (auto layoutOne = firstLayoutOf(programs[1]), layoutTen = firstLayoutOf(programs[2]); layoutOne && layoutTen) {
        std::printf("  first layout (CPU) with 10 locations within %.1fx the one with 1: %.0f ms against %.0f ms, %.2fx  %s\n", FirstLayoutRatio,
            *layoutTen, *layoutOne, *layoutTen / *layoutOne, verdict(*layoutTen <= FirstLayoutRatio * *layoutOne));
    } else {
        std::printf("  first layout (CPU) with 10 locations: not traced  NOT MET\n");
    }
    std::printf("  RSS at 5 s with 10 locations under 60 MiB: %.1f MiB  %s\n", residentTen, verdict(residentTen <= 60));
    std::printf("  CPU over 30 idle seconds with nothing moving, 10 locations, at most 0.3 s: %.2f s  %s\n", idleStill, verdict(idleStill <= 0.3));
    printSceneIdle(idleScene);
    printScreenRounds(screens.value_or(std::vector<ScreenRoundsRun> {}), ScreenRounds);
    std::printf("  CPU over 10 s with the window %s, under 0.1 s: %.2f s  %s\n",
        hiding == FrameWatcher::Hiding::Unmapped ? "unmapped (no window manager to iconify it)" : "iconified", hidden, verdict(hidden < 0.1));
    plat::WorkerThread::stopAll();
    return 0;
}
