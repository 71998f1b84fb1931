#include "tests/EndToEnd/EndToEndSupport.h"
#include "tests/Targets/ExecutableRun.h"
#include "tests/Targets/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

using veldrin::test::ExecutableRun;
using veldrin::test::VirtualDisplay;
using veldrin::test::WeatherServiceProcess;

namespace {

// Boulder: the stand-in's home place, where every executable fetches at once.
constexpr const char* BoulderPosition = "40.015,-105.27";

class ExecutableExitTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (auto* service = WeatherServiceProcess::shared()) {
            EXPECT_TRUE(service->clearFailures());
        }
    }
};

}

// Quitting while answers are still on their way: the threads that parse and store them must be
// done before the process lets its static objects go, in the app and in both widgets.
TEST_F(ExecutableExitTest, QuittingWithAnswersInFlightEndsCleanly)
{
    ASSERT_TRUE(WeatherServiceProcess::shared()) << WeatherServiceProcess::failure();
    ASSERT_TRUE(WeatherServiceProcess::shared()->injectFailure(R"({"path":"/","delayMs":2000})"));
    for (const char* program : { "veldrin", "nimbrix-widget", "precipio-widget" }) {
        SCOPED_TRACE(program);
        ExecutableRun run;
        auto script = run.writeFile("quit.script", "wait 4\nquit\n");
        auto result = run.run(program, { "--location", BoulderPosition, "--script", script });
        EXPECT_FALSE(result.timedOut) << result.output;
        EXPECT_EQ(result.exitStatus, 0) << result.output;
        EXPECT_EQ(ExecutableRun::sanitizerReport(result.output), "") << result.output;
    }
}

// An empty script quits at once, while the alert banner's first tween still runs: the objects
// that stop it when they go must find the platform whole.
TEST_F(ExecutableExitTest, QuittingAtOnceEndsCleanly)
{
    for (const char* program : { "veldrin", "nimbrix-widget", "precipio-widget" }) {
        SCOPED_TRACE(program);
        ExecutableRun run;
        auto result = run.run(program, { "--script", "/dev/null" });
        EXPECT_FALSE(result.timedOut) << result.output;
        EXPECT_EQ(result.exitStatus, 0) << result.output;
        EXPECT_EQ(ExecutableRun::sanitizerReport(result.output), "") << result.output;
    }
}

// A run in a window ends as cleanly as a headless one, whether its script quits it or the session
// ends it (SIGTERM, as a desktop's logout does): the window library lets go of what it holds.
TEST_F(ExecutableExitTest, AWindowedRunEndsCleanly)
{
    if (::access(VirtualDisplay::Server, X_OK) != 0)
        GTEST_SKIP() << "Xvfb (Debian's xvfb) is not installed";
    VirtualDisplay display;
    ASSERT_TRUE(display.isRunning());
    struct Case {
        const char* name;
        bool bySignal;
    };
    for (const Case& c : { Case { "quit by its script", false }, Case { "ended by SIGTERM", true } }) {
        SCOPED_TRACE(c.name);
        ExecutableRun run;
        auto script = run.writeFile("quit.script", "wait 3\nquit\n");
        veldrin::test::ChildResult result;
        if (c.bySignal) {
            // The signal comes once the window is up and drawing, long before the run's end.
            ::setenv("VELDRIN_CLOUD_DIR", (run.folder() / "cloud").c_str(), 1);
            result = veldrin::test::runChild({ "/usr/bin/timeout", "--preserve-status", "--signal=TERM", "10", ExecutableRun::path("veldrin"),
                                                 "--home", run.home().string(), "--service", ExecutableRun::serviceURL(), "--window" },
                ExecutableRun::DefaultTimeout);
        } else {
            result = run.run("veldrin", { "--window", "--script", script });
        }
        EXPECT_FALSE(result.timedOut) << result.output;
        EXPECT_EQ(result.exitStatus, 0) << result.output;
        EXPECT_EQ(ExecutableRun::sanitizerReport(result.output), "") << result.output;
    }
}
