/*
 * Takes the first-launch flow through its stages in a real window: load, intro, the choice between
 * GPS and search, the finish slide and the tour. Time moves only as far as each test advances it,
 * so checks sit just before and just after a stage is due. Answers are fed in by hand: a GPS
 * result through the locations controller, a picked city through the flow's own delegate method.
 * Recording objects keep what the flow reports, and they outlive a relaunch within a test. Window
 * and flow must be released before the next launch.
 */
#include "ViewControllers/Onboarding/NBFirstLaunchExperienceViewController.h"

#include "AppShell/Launch/NBControllerAssembly.h"
#include "AppShell/Launch/NBFirstLaunchExperienceControllerDelegate.h"
#include "AppShell/Launch/NBViewControllerAssembly.h"
#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "Locations/Search/NBLocationSearchController.h"
#include "Locations/Search/NBSearchViewController.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Location/LocationSimulator.h"
#include "Platform/UI/ActivityIndicatorView.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ConicGradientLayer.h"
#include "Platform/UI/Device.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Window.h"
#include "ViewControllers/Onboarding/NBFirstLaunchProgressRing.h"
#include "ViewControllers/Onboarding/NBVideoTutorialViewController.h"
#include "tests/AppShell/AppShellTest.h"
#include "tests/ViewControllers/Onboarding/RecordingAnalytics.h"

#include <cmath>

using namespace veldrin::test;
using plat::Color;

namespace {

// Counts the finish calls and notes what was on screen during the call itself. Asking afterwards
// would be too late, since the flow takes the tour down once the delegate has been told.
class RecordingFlowDelegate final : public NBFirstLaunchExperienceControllerDelegate {
public:
    void firstLaunchExperienceControllerDidFinish(plat::ViewController& flow) override
    {
        ++finished;
        tourShownWhenTold = flow.presentedViewController() != nullptr;
    }
    int finished { 0 };
    bool tourShownWhenTold { false };
};

Color hex(std::uint32_t rgb) { return Color::fromHex(rgb); }

// Order matters: the first colour must be the start and the second the end. The tolerance of 1e-6
// absorbs floating-point noise and is far below one step of a colour channel, 1/255 or about
// 0.004. Alpha is not compared.
bool sameColors(const std::vector<Color>& colors, std::uint32_t start, std::uint32_t end)
{
    auto near = [](const Color& a, const Color& b) {
        return std::abs(a.red - b.red) < 1e-6 && std::abs(a.green - b.green) < 1e-6 && std::abs(a.blue - b.blue) < 1e-6;
    };
    return colors.size() == 2 && near(colors[0], hex(start)) && near(colors[1], hex(end));
}

// How far a view is shifted up at this moment of its animation, in points. The presentation value
// is read because the model value may already hold the end of the slide. The sign is turned, so a
// translation of -975 reads as 975; without a transform the offset is 0.
double shownOffset(const plat::View& view)
{
    auto value = view.layer()->presentationValueForKeyPath("transform");
    return value ? -std::get<plat::AffineTransform>(*value).ty : 0;
}

}

class NBFirstLaunchExperienceViewControllerTest : public AppCompositionTest {
protected:
    void TearDown() override
    {
        // A test that stopped early may leave an alert up, and the GPS tests expect exactly one.
        // The alerts are dismissed without animation, so they are gone at once.
        for (auto& alert : plat::AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(-1, false);
        flow.reset();
        window.reset();
        // The device configuration is global, and the tablet test changes it.
        plat::Device::configure(plat::Device::Configuration::phone());
        AppCompositionTest::TearDown();
    }

    NBUserLocationsController& locations() { return *factory->assembly<NBControllerAssembly>().userLocationsController(); }

    // The default is the taller of the two phone screens; 480 is the short one, on which the flow
    // starts with a shift.
    void launch(double screenHeight = 568)
    {
        auto configuration = plat::Device::Configuration::phone();
        configuration.screenSize = { 320, screenHeight };
        launchOn(configuration);
    }
    void launchOn(const plat::Device::Configuration& configuration)
    {
        // The device comes first, so the flow is built and laid out for the intended screen size.
        plat::Device::configure(configuration);
        flow = NBFirstLaunchExperienceViewController::create();
        // The collaborators must be in place before the window loads the flow's view: saved
        // locations are looked at during loading and can start the finish right away.
        flow->setUserLocationsController(factory->assembly<NBControllerAssembly>().userLocationsController());
        flow->setGoogleAnalyticsController(analytics);
        flow->setDelegate(delegate);
        // The maker keeps its own copy of the factory handle, so it depends on neither the fixture
        // nor this call's locals when the search screen is made later.
        auto assemblies = factory;
        flow->setSearchScreenMaker([assemblies] { return assemblies->assembly<NBViewControllerAssembly>().locationSearchViewController(); });
        window = plat::Window::create();
        window->setRootViewController(flow);
        window->makeKeyAndVisible();
        // Lets the work queued while loading run, so that tests see the flow in its settled first
        // stage.
        plat::RunLoop::main().runUntilIdle();
    }

    // Null while nothing is presented or something else is, so the tests use it as the answer to
    // whether the tour is up.
    std::shared_ptr<NBVideoTutorialViewController> tour() const
    {
        return std::dynamic_pointer_cast<NBVideoTutorialViewController>(flow->presentedViewController());
    }
    // Delivers either a place without an error or an error without a place, straight to the
    // locations controller and not through the location simulator. The small advance gives the
    // flow time to react.
    void gpsAnswers(bool found)
    {
        auto place = found ? std::make_shared<NBUserLocation>(userLocation("K1", 40.0, -105.3, true)) : nullptr;
        locations().notifyGeoCompletionHandlerWithLocation(place, found ? std::nullopt : std::optional(plat::Error::make("kCLErrorDomain", 0)));
        advance(0.01);
    }
    // Works only while the search is open, as it reaches the search controller through the
    // embedded screen. The wiring back to the flow is checked first; then the choice is handed to
    // the flow directly, without typing or results.
    void pickCity()
    {
        auto behaviour = std::dynamic_pointer_cast<NBLocationSearchController>(flow->locationSearchViewController()->delegate());
        ASSERT_TRUE(behaviour);
        ASSERT_EQ(behaviour->delegate().get(), flow.get()) << "the flow listens to the embedded search";
        flow->locationSearchViewControllerSelectedLocation(*behaviour, makeLocation("K2"));
    }

    // Made once per test and kept across relaunches, so a test that runs the flow several times
    // has to clear the records itself.
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    std::shared_ptr<RecordingFlowDelegate> delegate = std::make_shared<RecordingFlowDelegate>();
    std::shared_ptr<plat::Window> window;
    std::shared_ptr<NBFirstLaunchExperienceViewController> flow;
};

TEST_F(NBFirstLaunchExperienceViewControllerTest, TheStagesRunInOrderWithTheirOffsetsAndTimingsOnBothScreenHeights)
{
    // The whole flow runs once per height, each time with a new window and flow.
    for (double height : { 568.0, 480.0 }) {
        SCOPED_TRACE(height);
        launch(height);
        auto& content = *flow->contentContainerView();
        auto& background = *flow->backgroundContainerView();
        auto& ring = *flow->progressRingView();
        // Only the short screen starts shifted, and sky and content share the same start.
        const double shift = height < 568 ? 46 : 0;

        // Load: the sky from the launch picture, the ring dark and empty, the choice hidden.
        EXPECT_EQ(shownOffset(content), shift);
        EXPECT_EQ(shownOffset(background), shift);
        EXPECT_EQ(flow->backgroundTopImageView()->image(), plat::Image::named("FLE_background_top"));
        EXPECT_TRUE(flow->view()->layer()->animation("transition")) << "the launch picture dissolves into the sky";
        // At an offset of 1610 the screen still needs its own height of sky below: 2178 points on
        // the tall screen, 2090 on the short one.
        EXPECT_GE(background.bounds().height(), 1610 + height) << "the sky is tall enough for the largest offset";
        EXPECT_TRUE(sameColors(ring.angleGradientLayer()->colors(), 0x202244, 0x4545A3));
        EXPECT_EQ(ring.progress(), 0);
        EXPECT_TRUE(flow->locationsModeChoiceView()->isHidden());
        EXPECT_EQ(flow->locationsModeCurrentButton()->titleForState(plat::ControlStateNormal), plat::resources::localizedString("Current_Abbr10"));
        EXPECT_EQ(flow->locationsModeInstructionLabel()->attributedText()->string(),
            plat::resources::localizedString("RequiresYourToSetYourFavoriteLocation"));

        // Intro, 1.0 s later: the ring's centre to the middle of the screen over 2.0 s.
        advance(0.99);
        EXPECT_TRUE(flow->locationsModeChoiceView()->isHidden());
        advance(0.02);
        // The distance that brings the ring's centre to the middle of the screen, cut to whole
        // points. A centre at 700.5 on the 568 screen would give 416.
        const double introOffset = std::floor(ring.frame().midY() - height / 2);
        EXPECT_EQ(ring.progress(), 0.5f);
        EXPECT_TRUE(sameColors(ring.angleGradientLayer()->colors(), 0x4545A3, 0xF5C073));
        EXPECT_FALSE(flow->locationsModeChoiceView()->isHidden());
        // 2.11 s after loading. The choice starts to fade in at 1 + 7/6, about 2.17 s, so it is no
        // longer hidden but still transparent.
        advance(1.1);
        EXPECT_LT(flow->locationsModeChoiceView()->layer()->presentationLayer()->opacity(), 0.01) << "the choice waits 7/6 s";
        // 3.11 s after loading: the slide that began at 1.0 s and lasts 2.0 s is over, and the
        // choice is fully opaque.
        advance(1.0);
        EXPECT_EQ(shownOffset(content), introOffset);
        EXPECT_EQ(shownOffset(background), 975);
        EXPECT_EQ(flow->locationsModeChoiceView()->layer()->presentationLayer()->opacity(), 1);
        // Converted to window coordinates, so the shift of the content is included and the result
        // can be compared with the screen.
        const plat::Rect choice = flow->locationsModeChoiceView()->convertRectTo(flow->locationsModeChoiceView()->bounds(), nullptr);
        EXPECT_NEAR(choice.midY(), height / 2, 1) << "the choice stands in the middle of the screen";

        // Search: the Search button up to the top, the search screen under the ring, down to the bottom.
        flow->locationsModeSearchButton()->sendActionsForControlEvents(plat::ControlEventTouchUpInside);
        ASSERT_TRUE(flow->locationSearchViewController());
        EXPECT_FALSE(flow->locationSearchViewController()->shouldShowCancelButton());
        // Once the search is chosen, the other choice is switched off.
        EXPECT_FALSE(flow->locationsModeCurrentButton()->isEnabled());
        EXPECT_TRUE(sameColors(ring.angleGradientLayer()->colors(), 0xFBBC67, 0x89C8F8));
        EXPECT_EQ(ring.progress(), 1.0f);
        advance(0.8);
        EXPECT_EQ(shownOffset(background), 1610);
        const plat::Rect button = flow->locationsModeSearchButton()->convertRectTo(flow->locationsModeSearchButton()->bounds(), nullptr);
        EXPECT_NEAR(button.minY(), 6, 1) << "the Search button ends at the top of the screen";
        auto searchView = flow->locationSearchViewController()->view();
        const plat::Rect search = searchView->convertRectTo(searchView->bounds(), nullptr);
        // The ring is converted to the window as well, since it moves with the content while the
        // search screen has to stand 32 points below it.
        EXPECT_NEAR(search.minY(), ring.convertRectTo(ring.bounds(), nullptr).maxY() + 32, 1);
        EXPECT_NEAR(search.maxY(), height, 1);

        // A city: the search slides away, and 0.2 s later the finish takes everything up.
        pickCity();
        // 0.19 and then 0.21 s after the pick, on either side of the 0.2 s wait.
        advance(0.19);
        EXPECT_FALSE(flow->hasStartedFinish());
        advance(0.02);
        EXPECT_TRUE(flow->hasStartedFinish());
        // 1.91 s into the finish slide, which lasts 2.0 s, so the tour must not be there yet. The
        // next step reaches 2.01 s.
        advance(1.9);
        EXPECT_FALSE(tour());
        advance(0.1);
        // An offset of the ring's bottom edge plus 100 leaves that edge 100 points above the top
        // of the screen, so the ring is completely gone.
        EXPECT_EQ(shownOffset(content), ring.frame().maxY() + 100);
        // Five points less than during the search: the sky settles back slightly while the content
        // goes up.
        EXPECT_EQ(shownOffset(background), 1605);
        ASSERT_TRUE(tour()) << "the tour comes when the finish slide ends";
        EXPECT_EQ(tour()->delegate().get(), flow.get());

        // The tour left at its third page: one event with that page, then the delegate.
        tour()->playFromStartOfVideoPhase(2);
        tour()->skipTutorialButton()->sendActionsForControlEvents(plat::ControlEventTouchUpInside);
        EXPECT_EQ(analytics->reports.back(), "Tutorial Pane: 3");
        EXPECT_EQ(delegate->finished, 1);
        EXPECT_TRUE(delegate->tourShownWhenTold) << "the delegate's snapshot shows the tour";
        plat::RunLoop::main().runUntilIdle();
        EXPECT_FALSE(tour()) << "then the tour leaves the window to the delegate's screen";
        // The recorders are shared by both heights; without this the second round would count two
        // finishes.
        delegate->finished = 0;
        analytics->reports.clear();
        window.reset();
        flow.reset();
        // Gives anything still scheduled by the old flow time to run out before the next one
        // starts.
        advance(5);
    }
}

// The sky's pictures are drawn for a phone's 320 points. A tablet's screen, lying or standing, is
// wider: the sky is shown scaled to its width, and every offset with it, so that at each stage the
// two pictures, unstretched, cover the whole screen between them.
// The choices' white titles read by themselves on the violet dusk and wear nothing there; the
// Search title, which stays over the pale sunset of the search, takes a soft wide shade for it,
// and the faded choice not taken reads there by its grey alone.
TEST_F(NBFirstLaunchExperienceViewControllerTest, OnlyTheTitleOverThePaleSunsetWearsAShade)
{
    launch(568);
    // Well past the end of the intro at 3.0 s and the fade of the choice, so both titles are
    // judged in their resting state.
    advance(4.2);
    auto current = flow->locationsModeCurrentButton()->titleLabel()->layer();
    auto search = flow->locationsModeSearchButton()->titleLabel()->layer();
    EXPECT_EQ(current->shadowOpacity(), 0) << "on the dusk";
    EXPECT_EQ(search->shadowOpacity(), 0) << "on the dusk";

    // The shades are checked straight after the press, without advancing, so they must change with
    // the stage and not at the end of its slide.
    flow->locationsModeSearchButton()->sendActionsForControlEvents(plat::ControlEventTouchUpInside);
    EXPECT_EQ(current->shadowOpacity(), 0) << "the faded grey over the sunset";
    EXPECT_GT(search->shadowOpacity(), 0) << "white over the sunset";
    EXPECT_GE(search->shadowRadius(), 3) << "a soft shade, not an outline";
}

TEST_F(NBFirstLaunchExperienceViewControllerTest, OnATabletTheSkyFillsTheScreenAtEveryStageLyingAndStanding)
{
    for (plat::Size screen : { plat::Size { 1024, 768 }, plat::Size { 768, 1024 } }) {
        SCOPED_TRACE(screen.width);
        auto configuration = plat::Device::Configuration::tablet();
        configuration.screenSize = screen;
        launchOn(configuration);
        // The factor from the 320-point drawing to the screen: 1024 gives 3.2 and turns the offset
        // 975 into 3120; 768 gives 2.4 and turns it into 2340.
        const double scale = screen.width / 320;
        auto& background = *flow->backgroundContainerView();
        // The two pictures are taken by index below, so their number is settled first.
        ASSERT_EQ(background.subviews().size(), 2u);
        // Takes the offset in phone points and scales it itself, so the calls below use the same
        // figures as the phone test. A failed assertion inside leaves only this check, not the
        // test.
        const auto expectFilled = [&](const char* stage, double offset) {
            SCOPED_TRACE(stage);
            EXPECT_NEAR(shownOffset(background), offset * scale, 1) << "the offset scaled with the sky";
            const auto top = background.subviews()[0];
            const auto bottom = background.subviews()[1];
            // In window coordinates, so the current shift of the sky is part of both rectangles.
            const plat::Rect t = top->convertRectTo(top->bounds(), nullptr);
            const plat::Rect b = bottom->convertRectTo(bottom->bounds(), nullptr);
            for (const plat::Rect& picture : { t, b }) {
                EXPECT_LE(picture.minX(), 0);
                EXPECT_GE(picture.maxX(), screen.width);
            }
            // Together these leave no uncovered strip: the top picture starts at or above the
            // screen's top, the bottom one continues where it ends, and that one reaches at least
            // the lower edge.
            EXPECT_LE(t.minY(), 0);
            EXPECT_NEAR(t.maxY(), b.minY(), 0.5) << "the bottom picture follows the top one";
            EXPECT_GE(b.maxY(), screen.height);
            auto picture = plat::Image::named("FLE_background_top");
            ASSERT_TRUE(picture);
            // The proportions of the shown picture must match the file's own; filling the width by
            // stretching sideways alone would fail here.
            EXPECT_NEAR(t.width() / t.height(), picture->size().width / picture->size().height, 0.001) << "not stretched";
        };
        // Before the intro starts at 1.0 s.
        advance(0.3);
        expectFilled("load", 0);
        // 3.8 s in all, past the end of the intro's slide at 3.0 s.
        advance(3.5);
        expectFilled("the choice", 975);
        flow->locationsModeSearchButton()->sendActionsForControlEvents(plat::ControlEventTouchUpInside);
        advance(0.8);
        expectFilled("the search", 1610);
        const plat::Rect ring = flow->progressRingView()->convertRectTo(flow->progressRingView()->bounds(), nullptr);
        EXPECT_NEAR(ring.midX(), screen.width / 2, 1) << "the ring across the middle";
        pickCity();
        // Covers the 0.2 s wait after the pick and the 2.0 s slide, with a little to spare.
        advance(2.3);
        expectFilled("the finish", 1605);

        ASSERT_TRUE(tour());
        // The tour is left properly before the flow is released, so that the second orientation
        // starts with nothing presented.
        tour()->skipTutorialButton()->sendActionsForControlEvents(plat::ControlEventTouchUpInside);
        plat::RunLoop::main().runUntilIdle();
        delegate->finished = 0;
        window.reset();
        flow.reset();
        advance(5);
    }
}

TEST_F(NBFirstLaunchExperienceViewControllerTest, SavedLocationsAtLoadGoStraightToTheFinishWhileTheIntroStillRunsUnderneath)
{
    // Saved before launching, because the flow decides at load whether there is still something to
    // ask.
    locations().saveLocation(std::make_shared<NBUserLocation>(userLocation("K9")));
    launch();
    EXPECT_TRUE(flow->hasStartedFinish());
    // Just over the 2.0 s of the finish slide, counted from loading: no search has to slide away
    // first, so there is no 0.2 s wait.
    advance(2.1);
    ASSERT_TRUE(tour()) << "the tour follows the finish slide, whole or cut short by the intro";
    EXPECT_FALSE(flow->locationsModeChoiceView()->isHidden()) << "the intro ran underneath";
    auto first = tour();
    advance(3);
    // The same object as before: the intro, which ends in the meantime, has not led to another
    // presentation.
    EXPECT_EQ(tour(), first) << "one tour";
}

TEST_F(NBFirstLaunchExperienceViewControllerTest, AGPSFixFinishesAndAFailureAlertsAndLeadsToTheSearch)
{
    launch();
    // Past the intro, so the choice is up when its button is pressed. The tests below use the same
    // wait.
    advance(3.2);
    flow->locationsModeCurrentButton()->sendActionsForControlEvents(plat::ControlEventTouchUpInside);
    EXPECT_TRUE(flow->currentLocationActivityIndicator()->isAnimating());
    gpsAnswers(true);
    EXPECT_FALSE(flow->currentLocationActivityIndicator()->isAnimating());
    // True right after the answer. Unlike a picked city, a fix has no search screen to wait for.
    EXPECT_TRUE(flow->hasStartedFinish());
    EXPECT_FALSE(flow->locationSearchViewController());

    // The message depends on whether the user can do something about the failure. Refused
    // permission or switched-off services point to the settings, while a failure with access
    // granted says only that no position was found. The last row keeps an authorised status to
    // show that the services switch alone decides.
    const struct {
        const char* name;
        bool servicesOn;
        plat::AuthorizationStatus status;
        const char* message;
    } failures[] = {
        { "allowed", true, plat::AuthorizationStatus::AuthorizedWhenInUse, "CannontDetermineYourCurrentLocation" },
        { "allowed always", true, plat::AuthorizationStatus::AuthorizedAlways, "CannontDetermineYourCurrentLocation" },
        { "denied", true, plat::AuthorizationStatus::Denied, "TurnOnLocationServices_phrase" },
        { "services off", false, plat::AuthorizationStatus::AuthorizedWhenInUse, "TurnOnLocationServices_phrase" },
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.name);
        // The old window and flow go before the new launch, so that only one flow is there to
        // react to the answer.
        window.reset();
        flow.reset();
        launch();
        advance(3.2);
        // Each row sets both values, since the simulator is shared and would otherwise carry over
        // those of the row before. They are in place before the button is pressed.
        plat::LocationSimulator::shared().setServicesEnabled(failure.servicesOn);
        plat::LocationSimulator::shared().setAuthorizationStatus(failure.status);
        flow->locationsModeCurrentButton()->sendActionsForControlEvents(plat::ControlEventTouchUpInside);
        gpsAnswers(false);
        auto alerts = plat::AlertView::visibleAlerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0]->tag(), NBFirstLaunchExperienceViewController::GPSErrorAlertTag);
        EXPECT_EQ(alerts[0]->title(), plat::resources::localizedString("GPSError"));
        EXPECT_EQ(alerts[0]->message(), plat::resources::localizedString(failure.message));
        EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), plat::resources::localizedString("OK"));
        // The search must wait for the alert: it opens on dismissal, not on the failure.
        EXPECT_FALSE(flow->locationSearchViewController());
        alerts[0]->pressButtonAtIndex(0);
        ASSERT_TRUE(flow->locationSearchViewController()) << "dismissing the alert opens the search";
        auto search = flow->locationSearchViewController();
        flow->locationsModeSearchButton()->sendActionsForControlEvents(plat::ControlEventTouchUpInside);
        // Compared by identity, so a second search screen of the same kind would be noticed.
        EXPECT_EQ(flow->locationSearchViewController(), search) << "a later Search changes nothing";
        EXPECT_FALSE(flow->hasStartedFinish());
    }
}

TEST_F(NBFirstLaunchExperienceViewControllerTest, LateGPSAnswersAreToleratedAndTheFinishRunsOnce)
{
    // A failure after the user chose Search: the alert still shows; its dismissal changes nothing.
    launch();
    advance(3.2);
    // Leaves a GPS request open and then turns to the search. The indicator stops at once,
    // although the answer is still to come.
    flow->locationsModeCurrentButton()->sendActionsForControlEvents(plat::ControlEventTouchUpInside);
    flow->locationsModeSearchButton()->sendActionsForControlEvents(plat::ControlEventTouchUpInside);
    EXPECT_FALSE(flow->currentLocationActivityIndicator()->isAnimating());
    auto search = flow->locationSearchViewController();
    gpsAnswers(false);
    ASSERT_EQ(plat::AlertView::visibleAlerts().size(), 1u);
    plat::AlertView::visibleAlerts()[0]->pressButtonAtIndex(0);
    EXPECT_EQ(flow->locationSearchViewController(), search);

    // A fix after the user picked a city: one finish, one slide, one tour.
    flow->locationsModeCurrentButton()->sendActionsForControlEvents(plat::ControlEventTouchUpInside);
    pickCity();
    // Past the 0.2 s wait, so the finish is under way, 0.1 s into its slide.
    advance(0.3);
    EXPECT_TRUE(flow->hasStartedFinish());
    advance(1.0);
    // Arrives about 1.1 s into the slide. One more second completes the first slide at about 2.1
    // s; a slide started again by this fix would be only half done, and the tour would be missing
    // below.
    gpsAnswers(true);
    advance(1.0);
    auto first = tour();
    ASSERT_TRUE(first);
    // The content rests exactly where one finish leaves it, so the late fix added no further
    // shift.
    EXPECT_EQ(shownOffset(*flow->contentContainerView()), flow->progressRingView()->frame().maxY() + 100);
    advance(3);
    EXPECT_EQ(tour(), first) << "the late fix slides nothing and shows no second tour";

    // A fix while the search is open still finishes over it.
    window.reset();
    flow.reset();
    launch();
    advance(3.2);
    // Pressed twice before the search is opened, so repeated requests are covered too; a single
    // answer has to be enough.
    flow->locationsModeCurrentButton()->sendActionsForControlEvents(plat::ControlEventTouchUpInside);
    flow->locationsModeCurrentButton()->sendActionsForControlEvents(plat::ControlEventTouchUpInside);
    flow->locationsModeSearchButton()->sendActionsForControlEvents(plat::ControlEventTouchUpInside);
    gpsAnswers(true);
    EXPECT_TRUE(flow->hasStartedFinish());
    // Just over the length of the finish slide. The open search does not delay it, as the finish
    // had already started when the fix came.
    advance(2.1);
    EXPECT_TRUE(tour());
}
