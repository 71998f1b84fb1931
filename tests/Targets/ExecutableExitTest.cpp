#include "tests/EndToEnd/EndToEndSupport.h"
#include "tests/Targets/ExecutableRun.h"

#include <gtest/gtest.h>

using veldrin::test::ExecutableRun;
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
