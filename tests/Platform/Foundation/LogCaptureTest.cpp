// The tests' log capture: what a test reads back is what was logged while it lived, however late
// the log's writer thread gets to it.

#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace plat;
using veldrin::test::LogCapture;

TEST(LogCaptureTest, ReadsEveryLineLoggedBeforeTheReadAndNothingFromBeforeItBegan)
{
    log::warning("capture: from before");
    LogCapture capture(log::Level::Info);
    EXPECT_EQ(log::threshold(), log::Level::Info);
    // Many lines at once, so that the writer thread is still busy with them when the read comes.
    for (int i = 0; i < 200; ++i)
        log::info("capture: line " + std::to_string(i));
    log::error("capture: an error");
    std::thread([] { log::warning("capture: from another thread"); }).join();

    auto all = capture.lines();
    ASSERT_EQ(all.size(), 202u);
    EXPECT_EQ(all.front(), "capture: line 0");
    EXPECT_EQ(all[199], "capture: line 199");
    EXPECT_EQ(all[200], "capture: an error");
    EXPECT_EQ(all[201], "capture: from another thread");
    EXPECT_EQ(capture.lines(log::Level::Warning), (std::vector<std::string> { "capture: an error", "capture: from another thread" }));
    EXPECT_EQ(capture.count("line 1"), 111u) << "1, 10 to 19, 100 to 199";
    EXPECT_EQ(capture.count("capture:", log::Level::Error), 1u);

    log::info("capture: after the read");
    capture.clear();
    EXPECT_TRUE(capture.lines().empty()) << "a line logged before the clear goes with it";
}

TEST(LogCaptureTest, PutsTheThresholdBackAndStopsListeningWhenItGoes)
{
    const auto before = log::threshold();
    {
        LogCapture outer(log::Level::Debug);
        log::debug("capture: kept");
        EXPECT_EQ(outer.lines(), std::vector<std::string> { "capture: kept" });
    }
    EXPECT_EQ(log::threshold(), before);
    LogCapture later;
    EXPECT_EQ(log::threshold(), before) << "without a threshold it leaves the log's";
    log::debug("capture: below the threshold");
    log::warning("capture: written");
    EXPECT_EQ(later.lines(), std::vector<std::string> { "capture: written" });
}
