#include "Platform/UI/Presenter.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Net/CurlTransport.h"
#include "Platform/Net/JSONRequestOperation.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Window.h"
#include "tests/Support/LoopbackServer.h"
#include "tests/Support/ManualClockTest.h"
#include "tests/Support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

using namespace plat;
using veldrin::test::LoopbackServer;

namespace {

constexpr double Epoch = 1418000000.25;

// Virtual seconds since the run's epoch.
double elapsed() { return Date::now().timeIntervalSince1970() - Epoch; }

std::string fileContents(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// A JSON GET over real HTTP whose outcome lands on the main queue; shared, since a request the
// run gave up on may still land after the test's locals are gone.
struct Reply {
    bool landed { false };
    int status { 0 };
    double at { -1 }; // virtual seconds
};

std::shared_ptr<Reply> fetch(const std::string& url)
{
    auto reply = std::make_shared<Reply>();
    HTTPRequest request;
    request.url = url;
    auto operation = JSONRequestOperation::create(request, CurlTransport::create());
    auto land = [reply](const std::shared_ptr<JSONRequestOperation>& done) {
        reply->landed = true;
        reply->status = done->statusCode();
        reply->at = elapsed();
    };
    operation->setCompletionBlocks(land, land);
    operation->start();
    return reply;
}

class PresenterTest : public veldrin::test::ManualClockTest {
protected:
    void TearDown() override
    {
        Application::shared().resetForTesting();
        ManualClockTest::TearDown();
    }

    // A headless run on a clock started at `Epoch`, playing `script`.
    Presenter::Options clockedRun(const std::string& script, const std::string& name = "script.txt")
    {
        std::ofstream(folder.path() / name) << script;
        Presenter::Options options;
        options.clockEpoch = Epoch;
        options.script = folder.path() / name;
        return options;
    }

    // The app of each run: a key window.
    std::function<void()> withWindow(std::function<void()> more = {})
    {
        return [this, more = std::move(more)] {
            window = Window::create({ 0, 0, 320, 568 });
            window->setBackgroundColor(Color::white());
            window->makeKeyAndVisible();
            if (more)
                more();
        };
    }

    veldrin::test::TemporaryDirectory folder;
    std::shared_ptr<Window> window;
};

TEST_F(PresenterTest, ParsesTheClockOption)
{
    struct Case {
        std::vector<std::string> arguments;
        std::optional<double> epoch;
        std::string error; // empty: parses
        std::vector<std::string> rest;
    };
    const Case cases[] = {
        { { "--clock", "1418000000.5", "--home", "h" }, 1418000000.5, "", { "--home", "h" } },
        { { "--window", "--clock", "0" }, 0.0, "", {} },
        { { "--home", "h" }, std::nullopt, "", { "--home", "h" } },
        { { "--verbose", "--home", "h" }, std::nullopt, "", { "--home", "h" } },
        { { "--clock" }, std::nullopt, "--clock needs a value", {} },
        { { "--clock", "soon" }, std::nullopt, "--clock needs seconds since 1970, not \"soon\"", {} },
        { { "--clock", "12s" }, std::nullopt, "--clock needs seconds since 1970, not \"12s\"", {} },
        { { "--clock", "inf" }, std::nullopt, "--clock needs seconds since 1970, not \"inf\"", {} },
        { { "--clock", "" }, std::nullopt, "--clock needs seconds since 1970, not \"\"", {} },
        // Within the years a date is written in.
        { { "--clock", "253402300799" }, 253402300799.0, "", {} },
        { { "--clock", "253402300800" }, std::nullopt, "--clock needs a time from 1970 to the end of 9999, not \"253402300800\"", {} },
        { { "--clock", "1e18" }, std::nullopt, "--clock needs a time from 1970 to the end of 9999, not \"1e18\"", {} },
        { { "--clock", "1e300" }, std::nullopt, "--clock needs a time from 1970 to the end of 9999, not \"1e300\"", {} },
        { { "--clock", "-1" }, std::nullopt, "--clock needs a time from 1970 to the end of 9999, not \"-1\"", {} },
        { { "--clock", "1\x1b[2J" }, std::nullopt, "--clock needs seconds since 1970, not \"1\\x1b[2J\"", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        auto arguments = c.arguments;
        std::string error;
        auto options = Presenter::parseArguments(arguments, &error);
        if (!c.error.empty()) {
            EXPECT_FALSE(options);
            EXPECT_EQ(error, c.error);
            continue;
        }
        ASSERT_TRUE(options) << error;
        EXPECT_EQ(options->clockEpoch, c.epoch);
        EXPECT_EQ(options->verbose, std::ranges::count(c.arguments, "--verbose") == 1);
        EXPECT_EQ(arguments, c.rest);
    }
}

TEST_F(PresenterTest, ScriptWaitsMoveTheManualClockFromTheEpoch)
{
    auto options = clockedRun("wait 0.5\npush first\nwait 0.25\npush second\n");
    std::vector<std::pair<std::string, double>> pushes;
    options.handlers["push"] = [&](const ScriptRunner::Command& c) { pushes.emplace_back(c.arguments[0], elapsed()); };
    double timerFired = -1;
    double started = -1;
    auto setup = withWindow([&] {
        started = elapsed();
        RunLoop::main().scheduleAfter(0.3, [&] { timerFired = elapsed(); });
    });

    ASSERT_EQ(Presenter::run(options, setup), 0);
    EXPECT_NEAR(started, 0, 1e-6);
    EXPECT_NEAR(timerFired, 0.3, 1e-6);
    ASSERT_EQ(pushes.size(), 2u);
    EXPECT_EQ(pushes[0].first, "first");
    EXPECT_NEAR(pushes[0].second, 0.5, 1e-6);
    EXPECT_NEAR(pushes[1].second, 0.75, 1e-6);
    // The run ends with the frame the script ended in: 0.75 s is a frame boundary.
    EXPECT_NEAR(elapsed(), 0.75, 1e-6);
}

TEST_F(PresenterTest, WithoutAScriptTheClockRunsTheSettleTime)
{
    Presenter::Options options;
    options.clockEpoch = Epoch;
    options.settleSeconds = 0.2;
    std::vector<std::string> fired;
    RunLoop::TimerId late = 0;
    auto setup = withWindow([&] {
        RunLoop::main().scheduleAfter(0.1, [&] { fired.push_back("0.1"); });
        late = RunLoop::main().scheduleAfter(0.3, [&] { fired.push_back("0.3"); });
    });

    ASSERT_EQ(Presenter::run(options, setup), 0);
    RunLoop::main().cancel(late); // the next test's clock would reach it
    EXPECT_EQ(fired, std::vector<std::string> { "0.1" });
    EXPECT_NEAR(elapsed(), 0.2, 1e-6);
}

TEST_F(PresenterTest, OutsideWorkLandsBeforeTheNextFrameInTheOrderItBegan)
{
    auto options = clockedRun("wait 0.5\n");
    // Launch work hops global → main → serial → main; each landing happens before any time passes.
    std::vector<double> launchLandings;
    auto serial = DispatchQueue::createSerial("com.nimbrix.presenter-test");
    // Started by a timer inside a frame: A begins first but posts last (it waits for B).
    std::vector<std::pair<std::string, double>> frameLandings;
    std::size_t landedBeforeNextTimer = 99;
    std::mutex mutex;
    std::condition_variable changed;
    bool bPosted = false;
    auto setup = withWindow([&] {
        DispatchQueue::global()->async([&] {
            dispatchAsyncMain([&] {
                launchLandings.push_back(elapsed());
                serial->async([&] { dispatchAsyncMain([&] { launchLandings.push_back(elapsed()); }); });
            });
        });
        RunLoop::main().scheduleAfter(0.31, [&] {
            DispatchQueue::global()->async([&] {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return bPosted; });
                dispatchAsyncMain([&] { frameLandings.emplace_back("A", elapsed()); });
            });
            DispatchQueue::global()->async([&] {
                dispatchAsyncMain([&] { frameLandings.emplace_back("B", elapsed()); });
                std::lock_guard lock(mutex);
                bPosted = true;
                changed.notify_all();
            });
        });
        RunLoop::main().scheduleAfter(0.315, [&] { landedBeforeNextTimer = frameLandings.size(); });
    });

    ASSERT_EQ(Presenter::run(options, setup), 0);
    ASSERT_EQ(launchLandings.size(), 2u);
    EXPECT_NEAR(launchLandings[0], 0, 1e-6);
    EXPECT_NEAR(launchLandings[1], 0, 1e-6);
    // Nothing lands in the middle of a frame, whatever the threads managed meanwhile.
    EXPECT_EQ(landedBeforeNextTimer, 0u);
    ASSERT_EQ(frameLandings.size(), 2u);
    EXPECT_EQ(frameLandings[0].first, "A");
    EXPECT_EQ(frameLandings[1].first, "B");
    EXPECT_NEAR(frameLandings[0].second, 19.0 / 60, 1e-6); // the end of the frame 0.31 s fell in
    EXPECT_NEAR(frameLandings[1].second, 19.0 / 60, 1e-6);
}

TEST_F(PresenterTest, ASlowReplyLandsBeforeAShortWaitEnds)
{
    LoopbackServer server;
    server.setHandler("/slow", [](const LoopbackServer::Request&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the service taking its time
        return LoopbackServer::Response { .body = "{\"ok\": true}" };
    });
    auto options = clockedRun("wait 0.05\npush check\n");
    std::shared_ptr<Reply> reply;
    bool landedAtCheck = false;
    options.handlers["push"] = [&](const ScriptRunner::Command&) { landedAtCheck = reply->landed; };

    ASSERT_EQ(Presenter::run(options, withWindow([&] { reply = fetch(server.baseURL() + "/slow"); })), 0);
    EXPECT_TRUE(landedAtCheck);
    EXPECT_EQ(reply->status, 200);
    EXPECT_NEAR(reply->at, 0, 1e-6);
}

TEST_F(PresenterTest, AServerThatNeverAnswersIsWaitedForOnlyOnce)
{
    LoopbackServer server;
    server.setHoldsRequests(true); // accepts, and answers only when released
    auto options = clockedRun("wait 5\n"); // 300 frames
    options.outsideWorkPatience = 0.2;
    std::shared_ptr<Reply> reply;

    ::testing::internal::CaptureStderr();
    int status = Presenter::run(options, withWindow([&] { reply = fetch(server.baseURL() + "/never"); }));
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(reply->landed);
    const std::string notice = "clock: 1 piece(s) of outside work still running after 0.2 s are no longer waited for\n";
    EXPECT_EQ(said, notice);

    // The abandoned transfer still ends properly once the server lets it go (under load the
    // request may not even have reached it yet).
    server.setHoldsRequests(false);
    server.releaseAll();
    EXPECT_TRUE(runUntil([&] { return reply->landed; }));
    EXPECT_EQ(reply->status, 404);
}

// On the real clock the settling time may end before the launch's answers are in (a slow machine,
// a debug build): the screenshot waits for them rather than showing half-filled cards.
TEST_F(PresenterTest, AScreenshotOnTheRealClockWaitsForTheLaunchsAnswers)
{
    RunLoop::main().setClock(systemClock());
    LoopbackServer server;
    server.setHandler("/slow", [](const LoopbackServer::Request&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // longer than the settling time
        return LoopbackServer::Response { .body = "{\"ok\": true}" };
    });
    Presenter::Options options;
    options.screenshot = folder.path() / "shot.png";
    options.settleSeconds = 0.05;
    std::shared_ptr<Reply> reply;
    // The shot is written just before the run ends: a reply in by then was in for the shot.
    ASSERT_EQ(Presenter::run(options, withWindow([&] { reply = fetch(server.baseURL() + "/slow"); })), 0);
    EXPECT_TRUE(reply->landed);
    EXPECT_EQ(reply->status, 200);
    EXPECT_TRUE(std::filesystem::exists(*options.screenshot));
}

TEST_F(PresenterTest, TwoRunsWriteTheSameBytes)
{
    LoopbackServer server;
    server.setHandler("/colour", [](const LoopbackServer::Request&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        return LoopbackServer::Response { .body = "{\"red\": 1}" };
    });
    std::shared_ptr<View> square;
    // The reply paints the square and sets it moving, so where and how it is drawn depends on
    // when the reply lands; a timer moves a second view on the clock alone.
    auto setup = withWindow([&] {
        square = View::create({ 0, 100, 100, 100 });
        square->setBackgroundColor(Color::gray());
        window->addSubview(square);
        auto marker = View::create({ 0, 300, 20, 20 });
        marker->setBackgroundColor(Color::black());
        window->addSubview(marker);
        RunLoop::main().scheduleAfter(0.2, [marker] { View::animate(0.5, [&] { marker->setFrame({ 200, 300, 20, 20 }); }); });
        auto operation = JSONRequestOperation::create({ .url = server.baseURL() + "/colour" }, CurlTransport::create());
        operation->setCompletionBlocks([sq = square](const std::shared_ptr<JSONRequestOperation>&) {
            sq->setBackgroundColor(Color::fromRGB(1, 0, 0));
            View::animate(1.0, [&] { sq->setFrame({ 200, 100, 100, 100 }); });
        }, {});
        operation->start();
    });

    std::vector<std::string> pictures;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        auto middle = folder.path() / ("middle" + std::to_string(run) + ".png");
        // Long enough for every animation to end: none is left for the next run's clock.
        auto options = clockedRun("wait 0.3\nscreenshot " + middle.string() + "\nwait 0.8\n");
        options.screenshot = folder.path() / ("end" + std::to_string(run) + ".png");
        ASSERT_EQ(Presenter::run(options, setup), 0);
        pictures.push_back(fileContents(middle));
        pictures.push_back(fileContents(*options.screenshot));
        Application::shared().resetForTesting();
    }
    ASSERT_FALSE(pictures[0].empty());
    EXPECT_TRUE(pictures[0] == pictures[2]) << "the middle screenshots differ";
    EXPECT_TRUE(pictures[1] == pictures[3]) << "the end screenshots differ";
    EXPECT_FALSE(pictures[0] == pictures[1]); // time did move between them

    // The reply had landed and the square was on its way at 0.3 s.
    auto middle = Image::fromPNGFile(folder.path() / "middle0.png");
    ASSERT_TRUE(middle);
    EXPECT_EQ(middle->pixel(2 * 90, 2 * 150), 0xFFFF0000u);
    EXPECT_EQ(middle->pixel(2 * 5, 2 * 150), 0xFFFFFFFFu);
}

}
