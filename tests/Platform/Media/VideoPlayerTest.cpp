/*
 * Exercises a video player and its layer against small JSON descriptions written to a temporary
 * folder. Tests build a player with playerFor, move time with advance from the manual clock
 * fixture, then compare frame numbers at 30 frames per second. Boundary blocks report through the
 * shared events list, so its order is the order of delivery. An observer lasts only as long as its
 * token, so tests hold the token in a local while they need the callbacks. Seek completions arrive
 * later and are waited for with runUntil.
 */
#include "Platform/Foundation/Log.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Media/FrameDescription.h"
#include "Platform/Media/PlayerLayer.h"
#include "Platform/Media/VideoPlayer.h"
#include "Platform/UI/LayerRenderer.h"
#include "tests/Support/ManualClockTest.h"
#include "tests/Support/TemporaryDirectory.h"

#include <fstream>
#include <mutex>

using namespace veldrin::test;
using plat::MediaTime;
using plat::VideoPlayer;

namespace {

// Two seconds of video: a dark blue first second with a finger at the top left, a red second one.
constexpr const char* TinyVideo = R"({
  "framesPerSecond": 30, "size": { "width": 40, "height": 20 }, "background": "#000033",
  "segments": [
    { "from": 0, "to": 30, "finger": { "x": 10, "y": 10, "alpha": 1 } },
    { "from": 30, "to": 60, "pictures": [] }
  ] })";

// A value counted in thirtieths of a second, matching the frame rate of TinyVideo: frames(15) is
// half a second and frames(60) is its end.
MediaTime frames(std::int64_t value) { return { value, 30 }; }

}

class VideoPlayerTest : public ManualClockTest {
protected:
    std::shared_ptr<VideoPlayer> playerFor(const std::string& text)
    {
        // The name is fixed, so a second call within one test overwrites the description written
        // by the first.
        auto file = folder.path() / "Video.json";
        // The stream is a temporary that closes at the end of this statement, so the whole text is
        // on disk before the player is created from it.
        std::ofstream(file) << text;
        return VideoPlayer::createWithFile(file);
    }

    /// Records "<name>@<frame>" for each boundary reached.
    plat::ObserverToken record(VideoPlayer& player, const std::string& name, std::vector<std::int64_t> at)
    {
        std::vector<MediaTime> times;
        for (auto value : at)
            times.push_back(frames(value));
        // The time is read inside the block, so each event shows where the player stands during
        // delivery, not where the clock step finally ends. The block holds a plain reference to
        // the player, so it must not run once the player is gone. The caller has to keep the
        // returned token.
        return player.addBoundaryTimeObserverForTimes(times, [this, name, &player] {
            events.push_back(name + "@" + std::to_string(player.currentTime().value));
        });
    }

    TemporaryDirectory folder;
    std::vector<std::string> events;
};

// Follows one player through rate changes, with each expected frame being the old frame plus
// seconds times 30 times the rate.
TEST_F(VideoPlayerTest, TimeMovesWithTheClockAtTheRateAndStopsAtTheEnd)
{
    auto player = playerFor(TinyVideo);
    ASSERT_EQ(player->status(), VideoPlayer::Status::ReadyToPlay);
    EXPECT_EQ(player->duration(), frames(60));
    EXPECT_EQ(player->presentationSize(), (plat::Size { 40, 20 }));

    advance(1);
    EXPECT_EQ(player->currentTime(), frames(0)) << "a player starts paused";
    player->play();
    advance(0.5);
    EXPECT_EQ(player->currentTime(), frames(15));
    player->setRate(0.5);
    // At half rate one second adds 15 frames: 15 + 1 * 30 * 0.5 = 30.
    advance(1);
    EXPECT_EQ(player->currentTime(), frames(30));
    player->pause();
    advance(3);
    EXPECT_EQ(player->currentTime(), frames(30));
    player->setRate(-1);
    EXPECT_EQ(player->rate(), 0) << "no reverse playback";
    player->play();
    // Five seconds would add 150 frames to the 30 already played, so this step overshoots the end
    // and time must stop at 60.
    advance(5);
    EXPECT_EQ(player->currentTime(), frames(60));
    EXPECT_EQ(player->rate(), 0) << "the end stops playback";
}

TEST_F(VideoPlayerTest, BoundariesCrossedByOneClockStepFireOnceEachInTimeOrderAndNoneWhilePaused)
{
    auto player = playerFor(TinyVideo);
    // Frame 40 is listed twice on purpose: a duplicate time within one observer still gives a
    // single call.
    auto first = record(*player, "a", { 10, 40, 40 });
    auto second = record(*player, "b", { 20 });
    advance(5);
    EXPECT_TRUE(events.empty()) << "nothing fires at rate 0";

    player->play();
    // A single step of 1.5 seconds covers 45 frames and so passes 10, 20 and 40 together. The two
    // observers' times are merged by time, which puts b between the two events of a.
    advance(1.5);
    EXPECT_EQ(events, (std::vector<std::string> { "a@10", "b@20", "a@40" }));
    // The player is still running at frame 45, so the seek goes back over 40, 20 and 10. The next
    // 0.1 second reaches only frame 3, short of the first boundary.
    player->seekToTime(frames(0));
    advance(0.1);
    EXPECT_EQ(events.size(), 3u) << "a seek backwards fires nothing on its way";
}

TEST_F(VideoPlayerTest, ABlockThatPausesHoldsThePlayerThereAndStopsLaterBoundaries)
{
    auto player = playerFor(TinyVideo);
    // Pausing inside the block cuts the running clock step short. The two second step would
    // otherwise end at frame 60, but time stays at 15 and the boundary at 16 is not delivered.
    auto hold = player->addBoundaryTimeObserverForTimes({ frames(15) }, [&] {
        events.push_back("hold");
        player->pause();
    });
    auto later = record(*player, "later", { 16 });
    player->play();
    advance(2);
    EXPECT_EQ(events, (std::vector<std::string> { "hold" }));
    EXPECT_EQ(player->currentTime(), frames(15));
    EXPECT_EQ(player->rate(), 0);

    player->play();
    // Three more frames lead from 15 to 18, past the boundary at 16. The one at 15 was already
    // delivered, so it is not repeated.
    advance(0.1);
    EXPECT_EQ(events, (std::vector<std::string> { "hold", "later@16" })) << "resuming does not reach the hold again";
}

TEST_F(VideoPlayerTest, ASeekLandsAtOnceCompletesLaterOnTheMainQueueAndItsBoundaryFiresWhenPlaybackStarts)
{
    auto player = playerFor(TinyVideo);
    // Frame 30 is where the seek lands, and frame 0 is where the player stands beforehand, so a
    // stray event for the starting position would show up too.
    auto start = record(*player, "start", { 0, 30 });
    std::vector<bool> completions;
    player->seekToTime(frames(30), [&](bool finished) { completions.push_back(finished); });
    EXPECT_EQ(player->currentTime(), frames(30));
    EXPECT_TRUE(completions.empty()) << "the completion never runs inside the call";
    runUntil([&] { return !completions.empty(); });
    EXPECT_EQ(completions, std::vector<bool> { true });
    advance(1);
    EXPECT_TRUE(events.empty()) << "landing on a boundary at rate 0 fires nothing";

    player->play();
    // A third of a frame is enough. A boundary reached by a seek stays due until playback moves,
    // unlike one reached by playing, which is used up on arrival.
    advance(0.01);
    EXPECT_EQ(events, std::vector<std::string> { "start@30" });
    advance(2);
    EXPECT_EQ(events.size(), 1u);

    // A newer seek replaces a pending one, which then reports that it did not finish.
    completions.clear();
    player->seekToTime(frames(5), [&](bool finished) { completions.push_back(finished); });
    // Issued before the first completion could run, so the earlier seek reports false and this one
    // true, in that order. The target of 70 is cut to the duration of 60.
    player->seekToTime(frames(70), [&](bool finished) { completions.push_back(finished); });
    runUntil([&] { return completions.size() == 2; });
    EXPECT_EQ(completions, (std::vector<bool> { false, true }));
    EXPECT_EQ(player->currentTime(), frames(60)) << "a seek past the end lands on it";
}

TEST_F(VideoPlayerTest, AnObserverEndsWithItsTokenAndATokenOutlivingItsPlayerIsHarmless)
{
    auto player = playerFor(TinyVideo);
    auto kept = record(*player, "kept", { 10, 20 });
    {
        // The token dies with this scope, before playback starts, so frames 5 and 15 pass without
        // an event.
        auto dropped = record(*player, "dropped", { 5, 15 });
    }
    // Declared ahead of the observer so that its block can reset the very token that keeps it
    // registered. The removal happens in the middle of a clock step, and the boundary at 20 must
    // still be delivered after it.
    std::optional<plat::ObserverToken> removedInside;
    removedInside = player->addBoundaryTimeObserverForTimes({ frames(12) }, [&] { removedInside.reset(); });
    player->play();
    advance(1);
    EXPECT_EQ(events, (std::vector<std::string> { "kept@10", "kept@20" }));
    // The block adds no event, so the emptied optional is the proof that it ran.
    EXPECT_FALSE(removedInside);

    auto outliving = record(*player, "gone", { 50 });
    // The player is at frame 30 and running, so two more seconds would have passed the boundary at
    // 50. Dropping it must silence the observer, and releasing the token afterwards must still
    // work.
    player.reset();
    advance(2);
    outliving.reset();
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(VideoPlayerTest, AMissingOrBadDescriptionFailsWithOneLogLineAndNeverPlays)
{
    struct Case {
        const char* name;
        const char* text; // none: no file at all
        int code;
    };
    // Each entry pairs one broken description with the error code it must give. Text that is no
    // JSON and JSON that breaks the format's rules share Malformed, while a file that is not there
    // and an unknown picture have codes of their own.
    const Case cases[] = {
        { "missing file", nullptr, plat::FrameDescription::Unreadable },
        { "not JSON", "{ frames", plat::FrameDescription::Malformed },
        { "no frame rate", R"({ "size": { "width": 4, "height": 4 }, "segments": [ { "from": 0, "to": 3 } ] })", plat::FrameDescription::Malformed },
        { "backward segment", R"({ "framesPerSecond": 30, "size": { "width": 4, "height": 4 }, "segments": [ { "from": 9, "to": 3 } ] })", plat::FrameDescription::Malformed },
        { "no segments", R"({ "framesPerSecond": 30, "size": { "width": 4, "height": 4 }, "segments": [] })", plat::FrameDescription::Malformed },
        { "picture not drawn by the app", R"({ "framesPerSecond": 30, "size": { "width": 4, "height": 4 },
            "segments": [ { "from": 0, "to": 3, "pictures": [ { "image": "No_Such_Picture" } ] } ] })", plat::FrameDescription::MissingImage },
        { "bad ramp", R"({ "framesPerSecond": 30, "size": { "width": 4, "height": 4 },
            "segments": [ { "from": 0, "to": 3, "finger": { "x": [1, 2, 3], "y": 1 } } ] })", plat::FrameDescription::Malformed },
    };
    std::mutex mutex;
    std::vector<std::string> warnings;
    plat::log::setListener([&](plat::log::Level level, const std::string& line) {
        std::lock_guard lock(mutex);
        if (level == plat::log::Level::Warning && line.find("video player") != std::string::npos)
            warnings.push_back(line);
    });
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        warnings.clear();
        auto player = item.text ? playerFor(item.text) : VideoPlayer::createWithFile(folder.path() / "None.json");
        // Flushing first lets pending log lines reach the listener before the warnings are
        // counted.
        plat::log::flush();
        EXPECT_EQ(player->status(), VideoPlayer::Status::Failed);
        ASSERT_TRUE(player->error());
        EXPECT_EQ(player->error()->code, item.code);
        {
            std::lock_guard lock(mutex);
            EXPECT_EQ(warnings.size(), 1u);
        }
        bool fired = false;
        // A failed player still accepts observers, seeks and play. The one second step would pass
        // frame 1 if it could run, so fired staying false shows that time does not move.
        auto token = player->addBoundaryTimeObserverForTimes({ frames(1) }, [&] { fired = true; });
        bool sought = false;
        player->seekToTime(frames(2), [&](bool) { sought = true; });
        player->play();
        advance(1);
        runUntil([&] { return sought; });
        EXPECT_TRUE(sought) << "a seek on a failed player still completes";
        EXPECT_EQ(player->rate(), 0);
        EXPECT_EQ(player->currentTime(), frames(0));
        EXPECT_FALSE(fired);
    }
    // The listener refers to the local mutex and list, so it has to be removed before they go out
    // of scope.
    plat::log::setListener({});
}

TEST_F(VideoPlayerTest, TheLayerDrawsTheCurrentFrameAspectFilledOverItsBackground)
{
    auto player = playerFor(TinyVideo);
    auto layer = plat::PlayerLayer::create(player);
    // Video of 40 by 20 goes into a 20 by 20 square. Filling uses the larger scale, 1, and leaves
    // 10 points over on each side. Fitting uses the smaller one, 0.5, giving 20 by 10 with 5
    // points free above and below.
    layer->setBounds({ { 0, 0 }, { 20, 20 } });
    layer->setBackgroundColor(plat::Color::fromHex(0xFF0000));
    EXPECT_EQ(layer->videoRect(), (plat::Rect { { -10, 0 }, { 40, 20 } })) << "aspect fill crops the sides";
    layer->setVideoGravity(plat::ContentMode::ScaleAspectFit);
    EXPECT_EQ(layer->videoRect(), (plat::Rect { { 0, 5 }, { 20, 10 } }));

    auto draw = [&] {
        // At scale 2 the image has 40 by 40 pixels, and the fitted video covers pixel rows 10 to
        // 30. Pixel (20, 2) therefore lies above it, and pixel (10, 20) is point (5, 10), which
        // maps back to the finger at (10, 10) in the video.
        auto context = plat::GraphicsContext::create({ 20, 20 }, 2);
        plat::LayerRenderer::renderInContext(*layer, *context);
        return context->takeImage();
    };
    auto first = draw();
    EXPECT_EQ(first->pixelColor(20, 2).red, 1.0) << "the background shows beside a fitted video";
    EXPECT_NEAR(first->pixelColor(30, 20).blue, 0.2, 0.01) << "the video's own background";
    EXPECT_GT(first->pixelColor(10, 20).red, 0.3) << "the finger mark of the first second";

    auto version = layer->contentVersion();
    player->play();
    // Frame 45 lies in the second segment, which has no finger, and the video's background has no
    // red, so the pixel that showed the mark drops to nearly zero.
    advance(1.5);
    EXPECT_GT(layer->contentVersion(), version) << "a playing video redraws its layers";
    EXPECT_LT(draw()->pixelColor(10, 20).red, 0.01) << "the second second shows no finger";
}
