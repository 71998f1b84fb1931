#include "Platform/Foundation/PropertyList.h"
#include "tests/EndToEnd/EndToEndSupport.h"
#include "tests/Targets/ExecutableRun.h"
#include "tests/Targets/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using veldrin::test::ChildResult;
using veldrin::test::ExecutableRun;
using veldrin::test::VirtualDisplay;

namespace {

constexpr const char* XdoTool = "/usr/bin/xdotool";
constexpr const char* SetXkbMap = "/usr/bin/setxkbmap";

// The city search's first result row, in the window's points (as the screen scripts tap it).
constexpr const char* FirstResultX = "160";
constexpr const char* FirstResultY = "94";

// A real user at the keyboard: X key events made by the X server's test extension, as the
// keyboard makes them, for the window that has the focus.
ChildResult xdotool(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), XdoTool);
    return veldrin::test::runChild(arguments, 30);
}

// Waits (in real time: the app runs on its own) until `done` holds, at most `seconds`.
bool waitFor(const std::function<bool()>& done, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

// The localized names of the places the app has saved, as its cloud store holds them.
std::vector<std::string> savedPlaceNames(const std::filesystem::path& cloudFolder)
{
    std::vector<std::string> names;
    auto store = plat::PropertyList::readFile(cloudFolder / "CloudKeyValueStore.plist");
    const auto* values = store ? store->asDictionary() : nullptr;
    auto locations = values ? values->find("NBLocations") : decltype(values->end()) {};
    if (!values || locations == values->end() || !locations->second.asArray())
        return names;
    for (const auto& location : *locations->second.asArray()) {
        const auto* fields = location.asDictionary();
        auto name = fields ? fields->find("locationLocalizedName") : decltype(fields->end()) {};
        if (fields && name != fields->end() && name->second.asString())
            names.push_back(*name->second.asString());
    }
    return names;
}

// Sets an environment variable for the test's life.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value)
        : m_name(name)
    {
        if (const char* before = std::getenv(name))
            m_before = before;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment()
    {
        if (m_before)
            ::setenv(m_name, m_before->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_before;
};

}

// A new user with no position, in a real window: the city search asks for a first place with its
// field editing, and what they type goes into it, the keys the window keeps for itself too ("q"
// would quit, "b" send the app away); a city with a non-ASCII letter is found with Return, picked,
// and saved, and the search gone, "q" quits.
TEST(WindowTypingTest, ACityTypedInTheWindowIsFoundPickedAndSaved)
{
    if (::access(VirtualDisplay::Server, X_OK) != 0 || ::access(XdoTool, X_OK) != 0 || ::access(SetXkbMap, X_OK) != 0)
        GTEST_SKIP() << "Xvfb, xdotool and setxkbmap (Debian's xvfb, xdotool and x11-xkb-utils) are needed";
    VirtualDisplay display;
    ASSERT_TRUE(display.isRunning());
    ExecutableRun run;
    const auto cloud = run.folder() / "cloud";
    const auto searchOpen = run.folder() / "search-open.png";
    const auto picked = run.folder() / "picked.png";
    // The search opens by itself 1.5 s after a launch without a position, a wait that begins
    // before the script does: the script's screenshot says the search is up, however slowly the
    // app starts, and leaves the rest to the keyboard.
    auto script = run.writeFile("search.script", "wait 3\nscreenshot " + searchOpen.string() + "\n");
    ScopedEnvironment firstLaunch("VELDRIN_FIRST_LAUNCH", "seen");
    ScopedEnvironment cloudStore("VELDRIN_CLOUD_DIR", cloud.string());
    std::filesystem::create_directories(run.home());

    std::atomic<bool> ended { false };
    ChildResult app;
    std::thread running([&] {
        app = veldrin::test::runChild({ ExecutableRun::path("veldrin"), "--home", run.home().string(), "--service", ExecutableRun::serviceURL(),
                                          "--tiles", ExecutableRun::serviceURL(), "--window", "--script", script, "--screenshot", picked.string() },
            ExecutableRun::DefaultTimeout);
        ended = true;
    });
    // Whatever fails below, the app is made to end (its window closed under it) and waited for.
    struct Ending {
        std::thread& running;
        std::atomic<bool>& ended;
        ~Ending()
        {
            if (!ended)
                xdotool({ "search", "--name", "^Veldrin$", "windowkill" });
            if (running.joinable())
                running.join();
        }
    } ending { running, ended };

    // A keyboard of the international US layout, whose dead keys compose letters as many
    // European layouts' do.
    ASSERT_EQ(veldrin::test::runChild({ SetXkbMap, "-layout", "us", "-variant", "intl" }, 30).exitStatus, 0);
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(searchOpen) || ended; }, 90)) << "the search did not open";
    ASSERT_FALSE(ended) << app.output;
    auto found = xdotool({ "search", "--name", "^Veldrin$" });
    const std::string window = found.output.substr(0, found.output.find('\n'));
    ASSERT_FALSE(window.empty()) << found.output;
    ASSERT_EQ(xdotool({ "windowfocus", "--sync", window }).exitStatus, 0);

    // "q" and "b" typed and taken back, then the city, its "ü" made with a dead key, and the
    // return key searches.
    auto typing = xdotool({ "type", "--delay", "60", "qb" });
    ASSERT_EQ(typing.exitStatus, 0) << typing.output;
    ASSERT_EQ(xdotool({ "key", "--delay", "60", "BackSpace", "BackSpace", "Z", "dead_diaeresis", "u", "r", "i", "c", "h", "Return" }).exitStatus, 0);
    ASSERT_FALSE(ended) << "the app ended while its search field was typed into\n" << app.output;

    // The first result is picked once the answer shows it (a click on the loading row does
    // nothing): the city is saved, and its page replaces the search.
    auto isSaved = [&] {
        for (const auto& name : savedPlaceNames(cloud)) {
            if (name == "Zürich")
                return true;
        }
        return false;
    };
    bool saved = false;
    for (int attempt = 0; attempt < 15 && !saved && !ended; ++attempt) {
        xdotool({ "mousemove", "--window", window, FirstResultX, FirstResultY, "click", "1" });
        saved = waitFor(isSaved, 2);
    }
    ASSERT_FALSE(ended) << "the app ended with its search open: a key typed into the field reached the window\n" << app.output;
    EXPECT_TRUE(saved) << "saved: " << ::testing::PrintToString(savedPlaceNames(cloud));

    // No field edits now: "q" is the window's again, and quits.
    ASSERT_EQ(xdotool({ "key", "q" }).exitStatus, 0);
    EXPECT_TRUE(waitFor([&] { return bool(ended); }, 60)) << "q did not quit";
    running.join();
    EXPECT_EQ(app.exitStatus, 0) << app.output;
    EXPECT_EQ(ExecutableRun::sanitizerReport(app.output), "") << app.output;
    EXPECT_TRUE(std::filesystem::exists(picked));
}
