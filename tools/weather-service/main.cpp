// weather-service: the local stand-in of the weather REST service and the map-tile service.

#include "tools/weather-service/WeatherService.h"

#include "Platform/Location/Gazetteer.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace {

// Takes the stream so that --help can print to stdout and exit 0, while an unknown option prints
// the same text to stderr and exits 2. The text is a printf format whose one conversion is the
// default gazetteer path, so a literal percent sign added to it must be doubled.
void usage(FILE* out)
{
    std::fprintf(out,
        "usage: weather-service [--port N] [--seed N] [--apikey KEY] [--time SECONDS] [--scenario FILE] [--failures FILE]\n"
        "                       [--gazetteer FILE]\n"
        "  --port N        listen on 127.0.0.1:N (default: a free port)\n"
        "  --seed N        which synthetic weather to serve (default 1)\n"
        "  --apikey KEY    the service key requests must carry (default: the client's built-in key)\n"
        "  --time SECONDS  answer as if it were this time (seconds since 1970) instead of now\n"
        "  --scenario FILE pin the weather states in FILE (JSON, as POST /__control/scenario takes)\n"
        "  --failures FILE fail requests as the rules in FILE say (JSON, as POST /__control/failures takes)\n"
        "  --gazetteer F   the places file (default %s)\n",
        plat::Gazetteer::defaultPath().c_str());
}

// True only when the whole text is one decimal number that fits: "80x" fails because `end` stops
// at the x, and "" fails because `end` never leaves `text`. `value` is overwritten even on
// failure, so callers use it only after true.
bool parseNumber(const char* text, long long& value)
{
    char* end = nullptr;
    // strtoll sets errno on overflow but doesn't reset it on success, so a stale error would make
    // a good number fail.
    errno = 0;
    value = std::strtoll(text, &end, 10);
    return errno == 0 && end != text && *end == '\0';
}

}

// Exit status: 0 after --help or a stop signal, 2 for a bad command line or a start-up file that
// is not taken, 1 when the gazetteer, the port or the URL output fails.
int main(int argc, char** argv)
{
    weather::ServiceOptions options;
    std::string gazetteerPath = plat::Gazetteer::defaultPath();
    std::string scenarioPath;
    std::string failuresPath;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Fetches the current option's value and moves `i` past it, so call it once per option.
        // With "--port 8080" at 1 and 2, `i` becomes 2 here and the loop goes on at 3. The next
        // argument is taken even if it begins with dashes.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "weather-service: %s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        long long number = 0;
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        } else if (arg == "--port") {
            // The range is checked on the long long, before the cast to int.
            if (!parseNumber(value(), number) || number < 0 || number > 65535) {
                std::fprintf(stderr, "weather-service: --port takes 0 to 65535\n");
                return 2;
            }
            options.port = static_cast<int>(number);
        } else if (arg == "--seed") {
            if (!parseNumber(value(), number)) {
                std::fprintf(stderr, "weather-service: --seed takes a whole number\n");
                return 2;
            }
            // A negative seed is accepted and wraps around: -1 becomes 18446744073709551615.
            options.seed = static_cast<std::uint64_t>(number);
        } else if (arg == "--apikey") {
            options.apiKey = value();
            if (options.apiKey.empty()) {
                std::fprintf(stderr, "weather-service: --apikey must not be empty\n");
                return 2;
            }
        } else if (arg == "--time") {
            if (!parseNumber(value(), number)) {
                std::fprintf(stderr, "weather-service: --time takes seconds since 1970\n");
                return 2;
            }
            // Setting the optional is what stops the clock, so 0 is a usable time and not the same
            // as leaving the option out.
            options.fixedNow = number;
        } else if (arg == "--scenario") {
            scenarioPath = value();
        } else if (arg == "--failures") {
            failuresPath = value();
        } else if (arg == "--gazetteer") {
            gazetteerPath = value();
        } else {
            std::fprintf(stderr, "weather-service: unknown option %s\n", arg.c_str());
            usage(stderr);
            return 2;
        }
    }

    auto gazetteer = plat::Gazetteer::load(gazetteerPath);
    if (!gazetteer) {
        std::fprintf(stderr, "weather-service: cannot read the gazetteer %s (Debian package libgweather-4-common)\n",
            gazetteerPath.c_str());
        return 1;
    }

    // Block the stop signals before any thread starts, so only the wait below receives them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Threads created later inherit this mask. A signal that comes during start-up stays pending
    // until sigwait picks it up.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    // `options` is passed as a copy and stays readable for the port message below.
    auto service = weather::WeatherService::create(options, gazetteer);
    // A start-up file takes what its control path takes; nothing is served unless all of it is.
    auto take = [](const std::string& path, const char* what, const std::function<std::optional<std::string>(std::string_view)>& apply) {
        if (path.empty())
            return true;
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        // Tests `file`, not `text`: inserting an empty file's buffer sets the fail bit on `text`
        // only, so an empty file still reaches `apply`, as empty text.
        if (!file) {
            std::fprintf(stderr, "weather-service: cannot read the %s %s\n", what, path.c_str());
            return false;
        }
        // A returned string is the error; nullopt means the text was taken.
        if (auto error = apply(text.str())) {
            std::fprintf(stderr, "weather-service: %s: %s\n", path.c_str(), error->c_str());
            return false;
        }
        return true;
    };
    // Runs before `start`, so the first request already meets the pins and rules. If the scenario
    // is refused, the failures file isn't read.
    if (!take(scenarioPath, "scenario", [&](std::string_view text) { return service->pinScenario(text); })
        || !take(failuresPath, "failures", [&](std::string_view text) { return service->addFailures(text); }))
        return 2;
    if (!service->start()) {
        std::fprintf(stderr, "weather-service: cannot listen on 127.0.0.1:%d\n", options.port);
        return 1;
    }
    // Whoever started the service learns its port from this line alone: a line that could not be
    // written (a closed pipe, a full disk) ends the service with a message, never a silent
    // service nobody can find nor a silent death by SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    // `url` is asked after `start`, since port 0 gets its real number only on binding. The flush
    // is needed because stdout to a pipe is buffered: without it the line would sit unsent while
    // the process waits below, and a write error would go unseen.
    if (std::printf("%s\n", service->url().c_str()) < 0 || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "weather-service: cannot print the URL it listens on: %s\n", std::strerror(errno));
        service->stop();
        return 1;
    }

    int received = 0;
    // Consumes the signal instead of letting it kill the process, so `stop` gets to run. SIGINT
    // and SIGTERM are treated alike.
    sigwait(&signals, &received);
    service->stop();
    return 0;
}
