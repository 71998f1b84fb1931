#include "tests/Targets/ExecutableRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <sstream>

using veldrin::test::ExecutableRun;

namespace {

struct TracedStep {
    double milliseconds;
    double cpuMilliseconds;
    std::string step;
};

// The "startup:" lines of a run's output, in the order they came.
std::vector<TracedStep> tracedSteps(const std::string& output)
{
    static const std::regex line(R"(^startup: +(\d+) ms \(CPU +(\d+) ms\) (.+)$)");
    std::vector<TracedStep> steps;
    std::istringstream lines(output);
    for (std::string text; std::getline(lines, text);) {
        std::smatch match;
        if (std::regex_match(text, match, line))
            steps.push_back({ std::stod(match[1]), std::stod(match[2]), match[3] });
    }
    return steps;
}

// The screen scripts play the app as after the first-launch flow, and so does this launch: a fresh
// home would otherwise show the flow instead of the first page.
struct PastFirstLaunch {
    PastFirstLaunch() { ::setenv("VELDRIN_FIRST_LAUNCH", "seen", 1); }
    ~PastFirstLaunch() { ::unsetenv("VELDRIN_FIRST_LAUNCH"); }
};

// The launch as the screen scripts play it: Boulder's page from the GPS position, two seconds on the
// clock, then the screenshot (headless, the first frame drawn).
std::vector<std::string> launchArguments(const ExecutableRun& run)
{
    return { "--clock", "1418086400", "--location", "40.015,-105.27", "--script", run.writeFile("launch.script", "wait 2\n"),
        "--screenshot", (run.folder() / "screen.png").string() };
}

}

// --trace-startup prints each step of the launch once, as it happens, timed from the start of the
// process, and ends with the first frame drawn.
TEST(ExecutableStartupTraceTest, StepsComeInOrderEndingWithTheFirstFrame)
{
    PastFirstLaunch past;
    ExecutableRun run;
    auto arguments = launchArguments(run);
    arguments.insert(arguments.begin(), "--trace-startup");
    auto result = run.run("veldrin", arguments);
    ASSERT_FALSE(result.timedOut);
    ASSERT_EQ(result.exitStatus, 0) << result.output;
    EXPECT_TRUE(std::filesystem::exists(run.folder() / "screen.png"));
    EXPECT_EQ(ExecutableRun::sanitizerReport(result.output), "");

    auto steps = tracedSteps(result.output);
    ASSERT_FALSE(steps.empty()) << result.output;
    EXPECT_EQ(steps.back().step, "first frame drawn") << result.output;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(steps[i].step);
        // Counted from the process's start, which the kernel keeps in 10 ms ticks.
        EXPECT_GE(steps[i].milliseconds, 0);
        EXPECT_LE(steps[i].milliseconds, result.seconds * 1000 + 20);
        EXPECT_GT(steps[i].cpuMilliseconds, 0);
        if (i > 0) {
            EXPECT_GE(steps[i].milliseconds, steps[i - 1].milliseconds);
            EXPECT_GE(steps[i].cpuMilliseconds, steps[i - 1].cpuMilliseconds);
        }
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(steps[j].step, steps[i].step) << "printed twice";
    }
    // The main steps, in the order a launch goes through them; others may come between.
    const char* expected[] = { "options parsed", "container opened", "composition root built", "app delegate launched",
        "first page built", "first frame rendered", "first frame drawn" };
    std::size_t next = 0;
    for (auto& step : steps) {
        if (next < std::size(expected) && step.step == expected[next])
            ++next;
    }
    EXPECT_EQ(next, std::size(expected)) << "missing or out of order: " << expected[std::min(next, std::size(expected) - 1)] << "\n"
                                         << result.output;
}

// Without the option the run prints no step.
TEST(ExecutableStartupTraceTest, SilentWithoutTheOption)
{
    PastFirstLaunch past;
    ExecutableRun run;
    auto result = run.run("veldrin", launchArguments(run));
    ASSERT_FALSE(result.timedOut);
    ASSERT_EQ(result.exitStatus, 0) << result.output;
    EXPECT_TRUE(tracedSteps(result.output).empty()) << result.output;
}
