/*
 * Launches the three executables as child processes and judges each launch by its exit status, its
 * captured output and, where one was asked for, the screenshot it left or didn't leave. Bad input
 * is driven by a table whose placeholders become real paths in the run's folder before the program
 * starts. The bad and the healthy launches go through `run`, which supplies a home and a service,
 * while the help test uses `runBare` so that nothing but its own arguments reaches the program.
 * Each case makes its own `ExecutableRun`, so a file left by one case can't decide the next.
 */
#include "tests/Targets/ExecutableRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string_view>

using veldrin::test::ExecutableRun;

namespace {

// Bad input on the command line ends a run at once, with one line that says what is wrong and a
// status that is not 0: a script that can't be read or asks for too much (1), an option whose
// value can't be used (2).
struct BadCommandLine {
    const char* what;
    std::vector<std::string> arguments; // "{file}" is a plain file, "{folder}" a folder of the run's
    int status;
    // A piece of the message, not the whole: the path in front of it differs from run to run, so
    // rows about generated files begin at the colon that follows the path.
    const char* says;
    const char* onlyFor = nullptr; // the one executable that takes the option; else all three
};

const BadCommandLine badCommandLines[] = {
    { "a script that is a folder", { "--script", "{folder}" }, 1, ": a folder, not a script" },
    { "a script that never ends", { "--script", "/dev/zero" }, 1, "/dev/zero: line 1: longer than 4096 bytes" },
    { "a wait for ever", { "--script", "{forever}" }, 1, ": line 2: a time longer than 3600 seconds" },
    { "a location script that never ends", { "--location-script", "/dev/zero" }, 2, "/dev/zero: line 1: longer than 4096 bytes" },
    { "a home that is a file", { "--home", "{file}" }, 2, " is not a folder" },
    { "a home that is a device", { "--home", "/dev/null" }, 2, "/dev/null is not a folder" },
    { "a home that cannot be made", { "--home", "/proc/veldrin-home" }, 2, "cannot make the folder /proc/veldrin-home/" },
    { "a device that is neither phone nor pad", { "--idiom", "watch" }, 2, "--idiom is phone or pad, not \"watch\"" },
    { "a tilt beyond the sensor", { "--script", "{tilted}" }, 1, ": line 2: a tilt is two numbers from -1 to 1" },
    // Options and lines that would start a run that cannot work.
    { "an empty home", { "--home", "" }, 2, ": an empty name is not a folder" },
    { "a service that is no URL", { "--service", "notaurl" }, 2, "--service is an http or https URL with a host, not \"notaurl\"" },
    { "a service over ftp", { "--service", "ftp://127.0.0.1/" }, 2, "--service is an http or https URL with a host, not \"ftp://127.0.0.1/\"" },
    { "a service whose host is cut", { "--service", "http://[::1" }, 2, "--service is an http or https URL with a host, not \"http://[::1\"" },
    { "a service past the last port", { "--service", "http://127.0.0.1:99999" }, 2, "not \"http://127.0.0.1:99999\"" },
    { "tiles of no scheme we speak", { "--tiles", "garbage://" }, 2, "--tiles is an http or https URL with a host, not \"garbage://\"", "veldrin" },
    { "a clock past the year 9999", { "--clock", "1e18" }, 2, "--clock needs a time from 1970 to the end of 9999, not \"1e18\"" },
    { "a clock further still", { "--clock", "1e300" }, 2, "--clock needs a time from 1970 to the end of 9999, not \"1e300\"" },
    { "a position off the globe", { "--script", "{offTheGlobe}" }, 1,
        ": line 2: a location is a latitude from -90 to 90 and a longitude from -180 to 180" },
    { "a push that is no JSON", { "--script", "{badPush}" }, 1, ": line 2: a push payload is a JSON object", "veldrin" },
    { "a NUL byte in a line", { "--script", "{nul}" }, 1, ": line 2: unknown command \"ta\\x00p\"" },
};

// The log's lines at the levels that ask for someone's attention.
std::vector<std::string> logLinesNeedingAttention(const std::string& output)
{
    // A match needs the time with milliseconds, then the level, then " [": "12:34:56.789 warning
    // [" counts, the same line with "info" doesn't, and neither does the bare word "error" inside
    // a message. It is static so that the pattern is compiled once.
    static const std::regex attention(R"(\d\d:\d\d:\d\d\.\d{3} (warning|error|critical) \[)");
    std::vector<std::string> found;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (std::regex_search(line, attention))
            found.push_back(line);
    }
    return found;
}

}

TEST(ExecutableCommandLineTest, BadInputEndsTheRunWithOneLine)
{
    for (const char* program : { "veldrin", "nimbrix-widget", "precipio-widget" }) {
        for (const auto& bad : badCommandLines) {
            // The `string_view` makes this a comparison of text; two plain `const char*` would be
            // compared by address.
            if (bad.onlyFor && std::string_view(bad.onlyFor) != program)
                continue;
            SCOPED_TRACE(std::string(program) + ": " + bad.what);
            ExecutableRun run;
            // The screenshot is the witness: every bad launch asks for one, so finding the file
            // afterwards would mean that the program got as far as drawing.
            std::vector<std::string> arguments = { "--screenshot", (run.folder() / "screen.png").string() };
            // Taken by value because a placeholder is overwritten with its path, while the row
            // itself serves all three programs.
            for (std::string argument : bad.arguments) {
                // The NUL script passes its length, 16 (7 bytes for the first line, 9 for the
                // second), because a string built from the literal alone would end at the NUL,
                // right after `ta`.
                if (argument == "{file}")
                    argument = run.writeFile("file", "not a folder");
                else if (argument == "{folder}")
                    argument = run.folder().string();
                else if (argument == "{forever}")
                    argument = run.writeFile("forever.script", "wait 1\nwait 1e308\n");
                else if (argument == "{tilted}")
                    argument = run.writeFile("tilted.script", "wait 1\ntilt 2 0\n");
                else if (argument == "{offTheGlobe}")
                    argument = run.writeFile("off.script", "wait 1\nlocation 1000 1000\n");
                else if (argument == "{badPush}")
                    argument = run.writeFile("push.script", "wait 1\npush {garbage\n");
                else if (argument == "{nul}")
                    argument = run.writeFile("nul.script", std::string("wait 1\nta\0p 1 2\n", 16));
                arguments.push_back(argument);
            }
            // The run's own --home comes first; a second one replaces it.
            auto result = run.run(program, arguments, 60);
            EXPECT_FALSE(result.timedOut);
            EXPECT_EQ(result.exitStatus, bad.status) << result.output;
            EXPECT_NE(result.output.find(bad.says), std::string::npos) << result.output;
            // Counting line ends catches both a second line, such as a stray log entry, and a
            // message that lacks its own line end.
            EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1) << result.output;
            EXPECT_EQ(result.output.find('\0'), std::string::npos) << "a raw NUL in the message";
            EXPECT_FALSE(std::filesystem::exists(run.folder() / "screen.png")) << "it ran";
        }
    }
}

// A launch where nothing goes wrong warns of nothing; the calls the stand-ins of the outside
// analytics clients record are information that `--verbose` shows. The widgets take `--verbose`
// as the app does.
TEST(ExecutableCommandLineTest, ACleanLaunchWarnsOfNothingAndVerboseShowsTheStandInsCalls)
{
    // Stops at the opening parenthesis, so the match doesn't depend on the call's arguments.
    constexpr const char* standInCall = "usage-analytics client (stand-in, nothing sent): startSession(";
    struct Launch {
        const char* program;
        bool verbose;
        bool showsStandInCalls;
    };
    // The app runs both ways, so the call must appear with the option and stay hidden without it.
    // The widgets run with it to show that they accept it, and their output must not contain the
    // call.
    const Launch launches[] = {
        { "veldrin", false, false },
        { "veldrin", true, true },
        { "nimbrix-widget", true, false },
        { "precipio-widget", true, false },
    };
    for (const auto& launch : launches) {
        SCOPED_TRACE(std::string(launch.program) + (launch.verbose ? " --verbose" : ""));
        ExecutableRun run;
        std::vector<std::string> arguments = { "--location", "40.015,-105.27", "--screenshot", (run.folder() / "screen.png").string() };
        if (launch.verbose)
            arguments.push_back("--verbose");
        auto result = run.run(launch.program, arguments);
        EXPECT_FALSE(result.timedOut) << result.output;
        EXPECT_EQ(result.exitStatus, 0) << result.output;
        // Compared with an empty vector instead of tested for emptiness, so that a failure prints
        // the offending lines themselves.
        EXPECT_EQ(logLinesNeedingAttention(result.output), std::vector<std::string> {}) << result.output;
        EXPECT_EQ(result.output.find(standInCall) != std::string::npos, launch.showsStandInCalls) << result.output;
        // The counterpart of the bad input test: here the file must exist, or a program that exits
        // with 0 without drawing would pass.
        EXPECT_TRUE(std::filesystem::exists(run.folder() / "screen.png")) << result.output;
    }
}

// `--help` and `-h` print the program's usage, every option it takes, and end the run with 0
// before anything starts, also beside other options.
TEST(ExecutableCommandLineTest, HelpPrintsEveryOptionAndExitsZero)
{
    const std::vector<std::string> everyProgramsOptions = { "--home", "--service", "--location", "--location-script", "--window",
        "--script", "--screenshot", "--clock", "--verbose", "--help" };
    const std::vector<std::string> appOptions = { "--tiles", "--open-url", "--idiom", "--orientation", "--model", "--trace-startup" };
    for (const char* program : { "veldrin", "nimbrix-widget", "precipio-widget" }) {
        for (const std::vector<std::string>& arguments : { std::vector<std::string> { "--help" }, { "-h" }, { "--verbose", "--help" } }) {
            SCOPED_TRACE(std::string(program) + " " + arguments.back());
            ExecutableRun run;
            // `run` would add a home and a service; without them this also shows that help needs
            // neither.
            auto result = run.runBare(program, arguments, 60);
            EXPECT_FALSE(result.timedOut);
            EXPECT_EQ(result.exitStatus, 0) << result.output;
            // `rfind` from position 0 can match only at the very start, so anything printed before
            // the usage line fails.
            EXPECT_EQ(result.output.rfind(std::string("usage: ") + program + " ", 0), 0u) << result.output;
            // The spaces on both sides keep one option from passing for another: " --location "
            // isn't found in " --location-script ", nor " --script " in it.
            for (const auto& option : everyProgramsOptions)
                EXPECT_NE(result.output.find(" " + option + " "), std::string::npos) << option << " missing from\n" << result.output;
            const bool isApp = std::string_view(program) == "veldrin";
            // Comparing with `isApp` checks both directions: the app must list these options and
            // the widgets must leave them out.
            for (const auto& option : appOptions)
                EXPECT_EQ(result.output.find(" " + option + " ") != std::string::npos, isApp) << option << " in\n" << result.output;
        }
    }
}
