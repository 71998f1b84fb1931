/*
 * Drives the onboarding video tour on a hand-moved clock and checks what the user would see:
 * cover, phone zoom, captions, page, arrows and button title. The fixture presents the tour from a
 * plain host screen; a test then moves time with advance, taps through real window coordinates or
 * sends control events, and drains the main run loop where a seek has to complete. Screen views
 * land in a recording analytics object and the finish call in a recording delegate, so both are
 * compared as plain lists. Positions in the video are exact frame numbers at 30 per second, while
 * delays of the screen itself are seconds on the clock.
 */
#include "ViewControllers/Onboarding/NBVideoTutorialViewController.h"

#include "Platform/Foundation/Resources.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Media/PlayerLayer.h"
#include "Platform/Media/VideoPlayer.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Device.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/LayerRenderer.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/PageControl.h"
#include "Platform/UI/TouchScript.h"
#include "Platform/UI/Window.h"
#include "UIToolkit/NBColor.h"
#include "ViewControllers/Onboarding/NBVideoTutorialViewControllerDelegate.h"
#include "tests/Support/ManualClockTest.h"
#include "tests/Support/TemporaryDirectory.h"
#include "tests/Support/TextContrast.h"
#include "tests/ViewControllers/Onboarding/RecordingAnalytics.h"

#include <filesystem>

using namespace veldrin::test;
using plat::MediaTime;

namespace {

// Notes the page and does nothing else. It doesn't dismiss the tour, and the leaving test relies
// on that when it finds the tour still presented after the button was tapped.
class RecordingTourDelegate final : public NBVideoTutorialViewControllerDelegate {
public:
    void videoTutorialViewControllerDidFinish(NBVideoTutorialViewController&, int page) override { pages.push_back(page); }
    std::vector<int> pages;
};

// A time of value/30 seconds, so frame(43) is about 1.43 s. Holds and seek targets can thus be
// compared exactly, without a tolerance.
MediaTime frame(std::int64_t value) { return { value, 30 }; }

// A button without a title gives "", so a missing title fails the comparison instead of reading an
// empty optional.
std::string tourTitle(const NBVideoTutorialViewController& tour) { return tour.skipTutorialButton()->titleForState(plat::ControlStateNormal).value_or(""); }

}

// Until open() has run, tour, window and host are null, so player(), tapVideo() and playToHold()
// may be called only after it.
class NBVideoTutorialViewControllerTest : public ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        plat::Application::shared().resetForTesting();
        analytics = std::make_shared<RecordingAnalytics>();
    }
    void TearDown() override
    {
        // The fixture lets go of its screens before the shared application is reset, and the base,
        // set up first, is torn down last.
        tour.reset();
        host.reset();
        window.reset();
        plat::Application::shared().resetForTesting();
        // The device configuration and the search folders are process-wide and single tests change
        // them. Restoring them here rather than in those tests also covers a test that an ASSERT
        // ends early.
        plat::Device::configure(plat::Device::Configuration::phone());
        plat::resources::setSearchFolders({});
        ManualClockTest::TearDown();
    }

    /// Presents the tour from a plain screen in a window of the main screen's size.
    void open(bool withDelegate = true)
    {
        // The window takes its size from the current device, so a test that wants another screen
        // has to configure the device before calling open().
        window = plat::Window::create();
        window->setTintColor(NBColor::appTintColor());
        host = plat::ViewController::create();
        window->setRootViewController(host);
        window->makeKeyAndVisible();
        tour = NBVideoTutorialViewController::create(analytics);
        if (withDelegate)
            tour->setDelegate(delegate);
        host->presentViewController(tour, false);
        // Runs what the presentation queued without moving the clock, so tests can count the 3.0 s
        // of the opening from the return of open().
        plat::RunLoop::main().runUntilIdle();
    }
    /// Through the opening animation: the video plays from here.
    void openAndStartPlaying(bool withDelegate = true)
    {
        open(withDelegate);
        // Exactly the length of the opening; a test that needs a moment inside it calls open() and
        // advances by itself.
        advance(3.0);
    }
    plat::VideoPlayer& player() { return *tour->videoPlayer(); }
    void tapVideo()
    {
        auto container = tour->videoContainer();
        // The centre is converted to window coordinates and the touch goes in through the window,
        // so the tap also shows that no other view covers the video there.
        plat::TouchScript::tap(window, container->convertPointTo(container->bounds().center(), nullptr));
        // Gives the tap time to be recognised. If the video plays, these 0.1 s also move it on by
        // 3 frames, which exact position checks after a tap must allow for.
        advance(0.1);
    }
    /// Plays (with the clock) until the player stops at its next hold.
    void playToHold()
    {
        // Returns at once if the player already stands still, so playback must be running for it
        // to reach a new hold. The cap of 2000 steps is 100 s, far beyond the last hold at frame
        // 680 (22.7 s); it ends the loop if the player never stops. A step is 1.5 frames, so an
        // exact hold position can't come from the stepping and must come from the player.
        for (int step = 0; step < 2000 && player().rate() != 0; ++step)
            advance(0.05);
    }
    // A seek reports its completion through the main run loop. As the clock stays put, the
    // position afterwards is exactly the seek target, not a few frames later.
    void seekSettles() { plat::RunLoop::main().runUntilIdle(); }

    std::shared_ptr<RecordingAnalytics> analytics;
    // Made once per test, so pages from a second opening in the same test are added to the same
    // list.
    std::shared_ptr<RecordingTourDelegate> delegate = std::make_shared<RecordingTourDelegate>();
    std::shared_ptr<plat::Window> window;
    std::shared_ptr<plat::ViewController> host;
    std::shared_ptr<NBVideoTutorialViewController> tour;
};

TEST_F(NBVideoTutorialViewControllerTest, OpensUnderADarkCoverZoomsThePhoneInAndPlaysThreeSecondsLater)
{
    open();
    ASSERT_TRUE(tour->initialBlueMaskView());
    EXPECT_EQ(tour->initialBlueMaskView()->backgroundColor(), plat::Color::fromRGB(19 / 255.0, 19 / 255.0, 51 / 255.0));
    EXPECT_EQ(tourTitle(*tour), "SKIP TUTORIAL");
    EXPECT_EQ(tour->pageControl()->numberOfPages(), 5);
    EXPECT_EQ(tour->currentVideoPhase(), 0);
    EXPECT_TRUE(tour->leftArrowButton()->isHidden());
    EXPECT_FALSE(tour->rightArrowButton()->isHidden());
    EXPECT_EQ(analytics->reports, std::vector<std::string> { "Tutorial Pane 1" }) << "the load sets phase 0";
    EXPECT_EQ(tour->phoneFrameImageView()->image(), plat::Image::named("Tutorial_Phone_Large"));
    // Reads the value being drawn rather than the layer's own, since during an animation the two
    // differ and only the drawn one shows the zoom's progress.
    auto drawnTransform = [&] {
        return std::get<plat::AffineTransform>(*tour->phoneContainerView()->layer()->presentationValueForKeyPath("transform"));
    };
    EXPECT_NEAR(drawnTransform().a, 3, 0.01) << "the phone starts three times its size";

    advance(0.25);
    EXPECT_FALSE(tour->initialBlueMaskView()) << "the cover is gone after 0.2 s";
    // 0.25 + 2.7 = 2.95 s, just short of the 3.0 s: the zoom has ended but playback must not have
    // begun. The next 0.1 s crosses the limit.
    advance(2.7);
    EXPECT_EQ(drawnTransform(), plat::AffineTransform::identity());
    EXPECT_EQ(player().rate(), 0);
    EXPECT_TRUE(tour->playerLayer()->isHidden());
    advance(0.1);
    EXPECT_EQ(player().rate(), 1) << "playback starts 3.0 s after the tour came on screen";
    EXPECT_FALSE(tour->playerLayer()->isHidden());
}

TEST_F(NBVideoTutorialViewControllerTest, EachPhasePlaysToItsHoldWithItsCaptionAndTheTitleTurnsAtTheLastHold)
{
    openAndStartPlaying();
    // hold is the frame where playback stops, position the constant expected on the caption's
    // vertical constraint. The first caption is the text itself; the other four are keys that are
    // looked up in the string tables below.
    const struct {
        std::int64_t hold;
        const char* caption;
        double position;
    } phases[] = {
        { 43, "You can tap any item in the app that is this color", 133 },
        { 139, "PressHoldLocationInListToReorderOrDelete", 133 },
        { 335, "SwipeHorizontallyToSwitchLocations", 60 },
        { 451, "PressAndHoldToCustomizeYourWeatherApp", 133 },
        { 680, "DragArrowToShowYour2HourPrecipio", 150 },
    };
    for (int phase = 0; phase < 5; ++phase) {
        SCOPED_TRACE(phase);
        const auto& expected = phases[phase];
        const std::string caption = phase == 0 ? expected.caption : plat::resources::localizedString(expected.caption);
        // The caption fades in 3 frames before the hold.
        auto& label = *tour->tutorialTextLabel();
        // Steps of a quarter frame catch the caption within one frame of its appearance. In later
        // rounds the tap that ended the previous round has already begun to take the old caption
        // away, so the loop waits for the new one instead of stopping at once. The cap is 25 s.
        for (int step = 0; step < 3000 && (label.isHidden() || label.alpha() < 1); ++step)
            advance(1.0 / 120);
        // A window one frame wide: for the hold at 139 the caption must be complete from frame 136
        // on and before frame 137.
        EXPECT_GE(player().currentTime(), frame(expected.hold - 3));
        EXPECT_LT(player().currentTime(), frame(expected.hold - 2));
        ASSERT_TRUE(tour->tutorialTextLabel()->attributedText());
        EXPECT_EQ(tour->tutorialTextLabel()->attributedText()->string(), caption);
        EXPECT_EQ(tour->tutorialTextLabelVerticalConstraint()->constant(), expected.position);
        EXPECT_EQ(tourTitle(*tour), "SKIP TUTORIAL");
        playToHold();
        EXPECT_EQ(player().currentTime(), frame(expected.hold));
        EXPECT_EQ(tour->currentVideoPhase(), phase);
        EXPECT_EQ(tour->pageControl()->currentPage(), phase);
        EXPECT_EQ(tour->leftArrowButton()->isHidden(), phase == 0);
        EXPECT_EQ(tour->rightArrowButton()->isHidden(), phase == 4);
        EXPECT_EQ(tour->tutorialTextLabel()->alpha(), 1);
        // Two seconds would be 60 frames if the player were still running.
        advance(2);
        EXPECT_EQ(player().currentTime(), frame(expected.hold)) << "it holds until the user goes on";
        // No tap after the last phase, so the title below is read while the video stands at its
        // final hold.
        if (phase < 4)
            tapVideo();
    }
    EXPECT_EQ(tourTitle(*tour), "LAUNCH APP");
    // The first phase's start point sets phase 0 once more; then one view per phase.
    EXPECT_EQ(analytics->reports, (std::vector<std::string> { "Tutorial Pane 1", "Tutorial Pane 1", "Tutorial Pane 2", "Tutorial Pane 3",
                                      "Tutorial Pane 4", "Tutorial Pane 5" }));
    // "this color" in the tint.
    const auto& first = tour->tutorialTextStrings()[0];
    const auto at = first.string().find("this color");
    EXPECT_EQ(first.attributesAt(at).foregroundColor, NBColor::appTintColor());
    // Offset 0 lies in "You can tap", outside the tinted words, so this shows that the tint is
    // limited to its range.
    EXPECT_EQ(first.attributesAt(0).foregroundColor, plat::Color::white());

    // Over the light blue screen of the playing tour, in the caption's backdrop, the tinted words
    // and the white ones read at 3:1 or better.
    auto screen = plat::View::create({ 0, 0, 240, 120 });
    screen->setBackgroundColor(plat::Color::fromRGB(0.36, 0.62, 0.85));
    auto caption = plat::Label::create({ 10, 10, 220, 100 });
    // Zero means no limit on lines: the sentence wraps inside the 220 points instead of being cut
    // off, so the tinted words are in the picture.
    caption->setNumberOfLines(0);
    // Taken from the tour's own label, so a change to the real backdrop is measured here too.
    caption->setBackgroundColor(tour->tutorialTextLabel()->backgroundColor());
    caption->setAttributedText(first);
    screen->addSubview(caption);
    auto picture = plat::LayerRenderer({ 240, 120 }, 2).render(*screen->layer());
    ASSERT_TRUE(picture);
    EXPECT_GE(veldrin::test::textContrast(*picture, caption->frame(), NBColor::appTintColor(), 0.08), 3.0) << "this color";
    EXPECT_GE(veldrin::test::textContrast(*picture, caption->frame(), plat::Color::white(), 0.08), 3.0) << "the rest";
}

TEST_F(NBVideoTutorialViewControllerTest, ATapGoesOnOnlyWhilePausedAndDuringTheOpeningStartsPlaybackAtOnce)
{
    open();
    advance(0.5);
    tapVideo();
    EXPECT_EQ(player().rate(), 1) << "a tap before playback has begun starts it";
    EXPECT_TRUE(tour->playerLayer()->isHidden()) << "the video shows only when the opening ends";
    // 0.5 + 0.1 (inside tapVideo) + 2.5 = 3.1 s since the opening began, just past its end at 3.0
    // s.
    advance(2.5);
    EXPECT_FALSE(tour->playerLayer()->isHidden());

    playToHold();
    const auto held = player().currentTime();
    tapVideo();
    EXPECT_EQ(player().rate(), 1);
    advance(0.3);
    EXPECT_EQ(tour->tutorialTextLabel()->alpha(), 0) << "the caption fades out in 0.3 s";
    // Going on to another phase would add a screen view, so an unchanged count shows that the
    // second tap was not taken as one.
    const auto reports = analytics->reports.size();
    tapVideo();
    EXPECT_EQ(player().rate(), 1) << "while playing a tap does nothing";
    EXPECT_GT(player().currentTime(), held);
    EXPECT_EQ(analytics->reports.size(), reports);
}

TEST_F(NBVideoTutorialViewControllerTest, ArrowsAndPageControlSeekToAPhasesStartAndPlayFromThere)
{
    openAndStartPlaying();
    playToHold();
    tour->rightArrowButton()->sendActionsForControlEvents(plat::ControlEventTouchUpInside);
    EXPECT_EQ(tour->currentVideoPhase(), 1);
    EXPECT_EQ(player().rate(), 0) << "playback waits for the seek";
    seekSettles();
    EXPECT_EQ(player().rate(), 1);
    EXPECT_TRUE(tour->tutorialTextLabel()->isHidden());
    // Phase 1 starts at frame 70, after the first hold at 43 and before its own at 139.
    EXPECT_EQ(player().currentTime(), frame(70));

    // The current page changes nothing; another one seeks there.
    const auto reports = analytics->reports;
    // Setting the page from code is followed by an explicit event, which stands for the user's
    // touch; the tour reacts to the event and compares the page with its current phase.
    tour->pageControl()->setCurrentPage(1);
    tour->pageControl()->sendActionsForControlEvents(plat::ControlEventValueChanged);
    EXPECT_EQ(analytics->reports, reports);
    tour->pageControl()->setCurrentPage(4);
    tour->pageControl()->sendActionsForControlEvents(plat::ControlEventValueChanged);
    seekSettles();
    EXPECT_EQ(tour->currentVideoPhase(), 4);
    EXPECT_TRUE(tour->rightArrowButton()->isHidden());
    playToHold();
    EXPECT_EQ(tourTitle(*tour), "LAUNCH APP");

    tour->leftArrowButton()->sendActionsForControlEvents(plat::ControlEventTouchUpInside);
    seekSettles();
    EXPECT_EQ(tour->currentVideoPhase(), 3);
    EXPECT_EQ(player().currentTime(), frame(350));
    EXPECT_EQ(tourTitle(*tour), "SKIP TUTORIAL") << "back before the last hold";
    // Playback has to move on a little for the start point to be passed; right after the seek the
    // video still stands on frame 350.
    advance(0.1);
    EXPECT_EQ(analytics->reports.back(), "Tutorial Pane 4") << "the start point reached reports again";
}

TEST_F(NBVideoTutorialViewControllerTest, LeavingTellsTheDelegateThePageOrWithoutOneClosesTheTour)
{
    openAndStartPlaying();
    // Phases count from 0 and reported pages from 1, hence page 3 below.
    tour->playFromStartOfVideoPhase(2);
    seekSettles();
    auto button = tour->skipTutorialButton();
    plat::TouchScript::tap(window, button->convertPointTo(button->bounds().center(), nullptr));
    advance(0.1);
    EXPECT_EQ(delegate->pages, std::vector<int> { 3 });
    EXPECT_EQ(host->presentedViewController(), tour) << "the delegate removes the tour";

    // Without a delegate the tour closes itself; its observers go with it.
    host->dismissViewController(false);
    // Keeps the first tour's player alive beyond its tour, so that it can be played at the end
    // when nobody should be listening any more.
    auto player = tour->videoPlayer();
    tour.reset();
    openAndStartPlaying(false);
    tour->skipTutorialButton()->sendActionsForControlEvents(plat::ControlEventTouchUpInside);
    // Time for the tour's own dismissal to finish before the host is asked what it presents.
    advance(1);
    EXPECT_FALSE(host->presentedViewController());
    // The fixture's pointer is the last expected owner. Were the host, a timer or an observer
    // still holding the tour, the weak pointer would not expire after the reset.
    std::weak_ptr<NBVideoTutorialViewController> gone = tour;
    tour.reset();
    EXPECT_TRUE(gone.expired());
    player->play();
    advance(5); // boundaries of a tour that is gone reach nothing
}

TEST_F(NBVideoTutorialViewControllerTest, AShortScreenShowsTheShortPhoneFrameHigherUp)
{
    auto configuration = plat::Device::Configuration::phone();
    configuration.screenSize = { 320, 480 };
    plat::Device::configure(configuration);
    open();
    EXPECT_EQ(tour->phoneFrameImageView()->image(), plat::Image::named("Tutorial_Phone"));
    EXPECT_EQ(tour->phoneContainerTopSpacingConstraint()->constant(), -5);
    // Measured after the opening, when the phone is back at its normal size; during the zoom,
    // converted rectangles would be enlarged too.
    advance(3);
    EXPECT_LE(tour->skipTutorialButton()->frame().maxY(), 480);
    // One side is in the page control's superview coordinates, the other in window coordinates;
    // they can be compared as long as that superview starts at the window's origin.
    EXPECT_GE(tour->pageControl()->frame().minY(), tour->videoContainer()->convertRectTo(tour->videoContainer()->bounds(), nullptr).maxY());
}

TEST_F(NBVideoTutorialViewControllerTest, WithoutItsVideoTheTourStillShowsEveryCaptionAndLetsTheUserLeave)
{
    // The string tables without the video's frame description.
    TemporaryDirectory folder;
    // Links just the Strings folder, from the first search folder that has one. Captions are still
    // found while the video is not.
    for (const auto& resources : plat::resources::searchFolders()) {
        if (std::filesystem::exists(resources / "Strings")) {
            std::filesystem::create_directory_symlink(resources / "Strings", folder.path() / "Strings");
            break;
        }
    }
    // Must come before the tour is opened, because the video is looked up from these folders.
    plat::resources::setSearchFolders({ folder.path() });
    openAndStartPlaying();
    ASSERT_EQ(player().status(), plat::VideoPlayer::Status::Failed);
    advance(0.6);
    EXPECT_FALSE(tour->tutorialTextLabel()->isHidden()) << "the first caption shows when the video would have started";
    EXPECT_EQ(tour->tutorialTextLabel()->alpha(), 1);
    EXPECT_TRUE(tour->playerLayer()->isHidden()) << "no empty red video";

    tapVideo();
    seekSettles();
    EXPECT_EQ(tour->currentVideoPhase(), 1) << "a tap moves on to the next caption";
    EXPECT_EQ(tour->tutorialTextLabel()->attributedText()->string(), plat::resources::localizedString("PressHoldLocationInListToReorderOrDelete"));
    tour->pageControl()->setCurrentPage(4);
    tour->pageControl()->sendActionsForControlEvents(plat::ControlEventValueChanged);
    seekSettles();
    EXPECT_EQ(tour->tutorialTextLabel()->attributedText()->string(), plat::resources::localizedString("DragArrowToShowYour2HourPrecipio"));
    EXPECT_EQ(tourTitle(*tour), "LAUNCH APP") << "the last caption ends the tour";
    tour->leftArrowButton()->sendActionsForControlEvents(plat::ControlEventTouchUpInside);
    seekSettles();
    EXPECT_EQ(tourTitle(*tour), "SKIP TUTORIAL");
    tour->skipTutorialButton()->sendActionsForControlEvents(plat::ControlEventTouchUpInside);
    // The left arrow went from phase 4 back to phase 3, which is page 4. The clock isn't moved
    // first, so the delegate must be told during the button's action itself.
    EXPECT_EQ(delegate->pages, std::vector<int> { 4 });
}
