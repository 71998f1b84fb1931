#include "tests/Targets/ExecutableRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

using veldrin::test::ExecutableRun;

namespace {

// Bad input on the command line ends a run at once, with one line that says what is wrong and a
// status that is not 0: a script that can't be read or asks for too much (1), an option whose
// value can't be used (2).
struct BadCommandLine {
    const char* what;
    std::vector<std::string> arguments; // "{file}" is a plain file, "{folder}" a folder of the run's
    int status;
    const char* says;
};

const BadCommandLine badCommandLines[] = {
    { "a script that is a folder", { "--script", "{folder}" }, 1, ": a folder, not a script" },
    { "a script that never ends", { "--script", "/dev/zero" }, 1, "/dev/zero: line 1: longer than 4096 bytes" },
    { "a wait for ever", { "--script", "{forever}" }, 1, ": line 2: a time longer than 3600 seconds" },
    { "a location script that never ends", { "--location-script", "/dev/zero" }, 2, "/dev/zero: line 1: longer than 4096 bytes" },
    { "a home that is a file", { "--home", "{file}" }, 2, " is not a folder" },
    { "a home that is a device", { "--home", "/dev/null" }, 2, "/dev/null is not a folder" },
    { "a home that cannot be made", { "--home", "/proc/veldrin-home" }, 2, "cannot make the folder /proc/veldrin-home/" },
};

}

TEST(ExecutableCommandLineTest, BadInputEndsTheRunWithOneLine)
{
    for (const char* program : { "veldrin", "nimbrix-widget", "precipio-widget" }) {
        for (const auto& bad : badCommandLines) {
            SCOPED_TRACE(std::string(program) + ": " + bad.what);
            ExecutableRun run;
            std::vector<std::string> arguments = { "--screenshot", (run.folder() / "screen.png").string() };
            for (std::string argument : bad.arguments) {
                if (argument == "{file}")
                    argument = run.writeFile("file", "not a folder");
                else if (argument == "{folder}")
                    argument = run.folder().string();
                else if (argument == "{forever}")
                    argument = run.writeFile("forever.script", "wait 1\nwait 1e308\n");
                arguments.push_back(argument);
            }
            // The run's own --home comes first; a second one replaces it.
            auto result = run.run(program, arguments, 60);
            EXPECT_FALSE(result.timedOut);
            EXPECT_EQ(result.exitStatus, bad.status) << result.output;
            EXPECT_NE(result.output.find(bad.says), std::string::npos) << result.output;
            EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1) << result.output;
            EXPECT_FALSE(std::filesystem::exists(run.folder() / "screen.png")) << "it ran";
        }
    }
}
