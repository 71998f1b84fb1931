/*
 * Drives the tablet navigation through a real window with simulated touches and a stepped clock,
 * checking its swipes and buttons. The fixture registers a storyboard whose initial scene is the
 * navigation, built around a recording root screen and an animator that the tests can also reach.
 * Touch helpers move a finger in timed steps, and the results are read from the view controller
 * stack, the layers' transforms, the delegate's reports and the offsets the root screen was
 * handed. Two tests skip the touches and check the direction and progress arithmetic directly.
 * Slides take time, so the tests step the clock past a slide's end before they look at the settled
 * state.
 */
#include "ViewControllers/Tablet/NBNavigationController.h"

#include "ViewControllers/Tablet/NBAnimationTransitionController.h"
#include "ViewControllers/Tablet/NBDailyGraphViewController.h"
#include "ViewControllers/Tablet/NBEmptyMockupViewController.h"
#include "ViewControllers/Tablet/NBHourlyForecastGraphViewController.h"
#include "ViewControllers/Tablet/NBSwipeDirection.h"

#include "Platform/UI/Device.h"
#include "Platform/UI/LongPressGestureRecognizer.h"
#include "Platform/UI/PanGestureRecognizer.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/Storyboard.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewControllerTransitioning.h"
#include "Platform/UI/Window.h"
#include "tests/AppShell/AppShellTest.h"

#include <gtest/gtest.h>

#include <functional>

using namespace veldrin::test;

namespace {

// The stack's root in these tests: it hears the offsets a swipe hands to the screens in transition.
class NBNavTestRootScreen : public plat::ViewController, public NBViewControllerTransitioning {
public:
    // Appends rather than overwrites, so a test can tell that nothing arrived (empty) from the
    // latest value (back()).
    void transitioningToContentOffset(plat::Point offset) override { offsets.push_back(offset); }
    std::vector<plat::Point> offsets;
};

// Keeps the delegate's calls in order. The buttons test needs the exact count, while the swipe
// tests look mainly at the last report, which is the one made on release.
class NBNavTestReports : public NBNavigationControllerDelegate {
public:
    struct Report {
        float percentage;
        // A strong reference, so a reported screen stays alive until the reports are cleared or
        // the fixture dies. The reports outlive the navigation in TearDown, so a recorded screen
        // that owned the navigation would fail the expiry check there.
        std::shared_ptr<plat::ViewController> target;
    };
    void navigationControllerAnimationPercentageDidChange(NBNavigationController&, float percentage,
        const std::shared_ptr<plat::ViewController>& target) override
    {
        reports.push_back({ percentage, target });
    }
    std::vector<Report> reports;
};

// A scroll view of its own kind (a pager, say), which keeps its pans to itself.
class NBNavTestPager : public plat::ScrollView {
public:
    using plat::ScrollView::ScrollView;
};

// SetUp registers the board and looks it up again under this one name.
constexpr const char* NBNavTestBoard = "NBNavigationControllerTest";

}

class NBNavigationControllerTest : public AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        // The tablet configuration is set before the navigation is created, so that everything
        // built below already sees a tablet.
        plat::Device::configure(plat::Device::Configuration::tablet());
        plat::StoryboardDefinition board;
        board.initialScene = "navigation";
        // Held weakly: the screens the storyboard makes keep it, and the animator keeps its last screens.
        std::weak_ptr<NBNavTestRootScreen> root = rootScreen;
        std::weak_ptr<NBAnimationTransitionController> animator = animation;
        // The weak pointers are locked when the scene is made, which happens further down in SetUp
        // while the fixture's members still own both objects.
        board.scenes["navigation"] = { .make = [root, animator](plat::StoryboardSceneContext&) -> std::shared_ptr<plat::ViewController> {
            auto navigation = NBNavigationController::create(root.lock());
            navigation->setIpadAnimationController(animator.lock());
            return navigation;
        } };
        board.scenes[NBHourlyForecastGraphViewController::StoryboardIdentifier] = { .make = [](plat::StoryboardSceneContext&)
                                                                                         -> std::shared_ptr<plat::ViewController> { return NBHourlyForecastGraphViewController::create(); } };
        board.scenes[NBDailyGraphViewController::StoryboardIdentifier] = { .make = [](plat::StoryboardSceneContext&)
                                                                                -> std::shared_ptr<plat::ViewController> { return NBDailyGraphViewController::create(); } };
        board.scenes[NBEmptyMockupViewController::StoryboardIdentifier] = { .make = [](plat::StoryboardSceneContext&)
                                                                                 -> std::shared_ptr<plat::ViewController> { return NBEmptyMockupViewController::create(); } };
        // A bare view controller stands in for the settings screen. Its class has no entry in the
        // navigation map, so no swipe may begin on it.
        board.scenes["NBSettingsViewController"] = { .make = [](plat::StoryboardSceneContext&) -> std::shared_ptr<plat::ViewController> {
            return plat::ViewController::create();
        } };
        plat::Storyboard::registerStoryboard(NBNavTestBoard, std::move(board));
        navigation = std::dynamic_pointer_cast<NBNavigationController>(plat::Storyboard::named(NBNavTestBoard)->instantiateInitialViewController());
        // A failed cast gives null, and the fatal assertion leaves SetUp before the pointer is
        // used. TearDown still runs then, and copes: a weak pointer taken from null counts as
        // expired.
        ASSERT_NE(navigation, nullptr);
        navigation->setNavigationDelegate(reports);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        advance(0);
    }
    void TearDown() override
    {
        // The window holds the navigation as its root view controller, so both the window and the
        // fixture's own pointer have to go before the weak pointer can expire. Any owner left
        // after that fails the test, including the root screen, the animator and the reports,
        // which are all still alive here.
        std::weak_ptr<NBNavigationController> gone = navigation;
        window.reset();
        navigation.reset();
        EXPECT_TRUE(gone.expired()) << "the navigation is kept alive by a cycle";
        // The configuration is set through a static call and would outlast this fixture, so the
        // phone is put back for the tests that follow.
        plat::Device::configure(plat::Device::Configuration::phone());
        AppShellTest::TearDown();
    }

    // A drag of `steps` moves of `step` points each, 16 ms apart; the finger stays down.
    void dragBy(plat::Point start, plat::Point step, int steps)
    {
        window->touchDown(start);
        plat::Point at = start;
        for (int i = 0; i < steps; ++i) {
            // The clock moves before each touch, which gives the finger a definite speed: a step
            // of 20 points in 0.016 seconds is 1250 points per second. Without it the moves would
            // share one instant and have no meaningful velocity.
            advance(0.016);
            at = { at.x + step.x, at.y + step.y };
            window->touchMove(at);
        }
        // Remembered so that lift can carry on from here; lift is therefore only meaningful after
        // dragBy.
        finger = at;
    }
    // More moves of the finger that is down, then it lifts.
    void lift(plat::Point step, int steps = 1)
    {
        for (int i = 0; i < steps; ++i) {
            advance(0.016);
            finger = { finger.x + step.x, finger.y + step.y };
            window->touchMove(finger);
        }
        // No time passes between the last move and the release, so the finger leaves the glass
        // still moving in the direction of `step`.
        window->touchUp(finger);
    }

    // The size matters to the expected numbers: a full horizontal slide is 1024 points, and
    // progress is a share of that same width.
    std::shared_ptr<plat::Window> window = plat::Window::create({ 0, 0, 1024, 768 });
    std::shared_ptr<NBNavTestRootScreen> rootScreen = std::make_shared<NBNavTestRootScreen>();
    // Shared with the navigation, so a test can ask whether a slide is being processed and plant
    // or read the initial direction.
    std::shared_ptr<NBAnimationTransitionController> animation = NBAnimationTransitionController::create();
    std::shared_ptr<NBNavTestReports> reports = std::make_shared<NBNavTestReports>();
    std::shared_ptr<NBNavigationController> navigation;
    plat::Point finger;
};

// The rule behind the table: both parts are cut to whole numbers, and the swipe is horizontal only
// if the x part is then strictly larger in size. For (-301.1, 300.9) that compares 301 with 300,
// so it is horizontal, and the negative x makes it leftward. The sign comes from the uncut value,
// which is why (0.4, -0.9) can still point up.
TEST_F(NBNavigationControllerTest, SwipeDirectionTruncatesTheVelocityButTakesSignsFromIt)
{
    const struct {
        plat::Point velocity;
        std::int32_t direction;
    } cases[] = {
        { { 500, 20 }, NBSwipeDirectionRight },
        { { -500, 20 }, NBSwipeDirectionLeft },
        { { 20, -500 }, NBSwipeDirectionUp },
        { { 20, 500 }, NBSwipeDirectionDown },
        { { 0, 0 }, NBSwipeDirectionDown }, // a standstill reads as downward
        { { 300, 300 }, NBSwipeDirectionDown }, // equal magnitudes are vertical
        { { -300, -300 }, NBSwipeDirectionUp },
        { { 300.9, -300.2 }, NBSwipeDirectionUp }, // whole parts equal: vertical, however the fractions lie
        { { -301.1, 300.9 }, NBSwipeDirectionLeft },
        { { 0.4, -0.9 }, NBSwipeDirectionUp }, // truncated to (0, 0), the sign still says upward
        { { -0.9, 0.4 }, NBSwipeDirectionDown },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(testing::Message() << item.velocity.x << "," << item.velocity.y);
        EXPECT_EQ(nb_swipeDirectionForVelocity(item.velocity), item.direction);
    }
}

TEST_F(NBNavigationControllerTest, TheMapOpensThreeScreensFromTheRootAndEachGoesBackOnlyTheWayItCame)
{
    const std::string hourly = "NBHourlyForecastGraphViewController";
    const std::string daily = "NBDailyGraphViewController";
    const std::string empty = "NBEmptyMockupViewController";
    // Outer keys are screen class names; each inner map leads from a swipe direction to a
    // storyboard identifier to open, or to "pop" to go back. The whole map is compared, so a route
    // added or dropped in the navigation has to be changed here too.
    const NBNavigationController::NavigationMap expected = {
        { "NBNowViewController", { { NBSwipeDirectionRight, hourly }, { NBSwipeDirectionUp, daily }, { NBSwipeDirectionLeft, empty } } },
        { hourly, { { NBSwipeDirectionLeft, "pop" } } },
        { daily, { { NBSwipeDirectionDown, "pop" } } },
        { empty, { { NBSwipeDirectionRight, "pop" } } },
    };
    EXPECT_EQ(navigation->navMap(), expected);
    EXPECT_FALSE(navigation->navMap().contains("NBSettingsViewController"));
}

TEST_F(NBNavigationControllerTest, ASwipeBeginsOnlyWhereTheMapHasAnAnswerAndNotWhileTheAnimatorRuns)
{
    const struct {
        const char* name;
        // A std::function, because the rows hold both member function pointers and a lambda. The
        // rows run in order on one navigation, each starting from the screen the previous row
        // left.
        std::function<void(NBNavigationController&)> show;
        plat::Point step;
        bool begins;
    } cases[] = {
        { "hourly, leftward", &NBNavigationController::navigateToHourlyGraphViewController, { -20, 0 }, true },
        { "hourly, rightward", &NBNavigationController::navigateToHourlyGraphViewController, { 20, 0 }, false },
        { "hourly, downward", &NBNavigationController::navigateToHourlyGraphViewController, { 0, 20 }, false },
        { "daily, downward", &NBNavigationController::navigateToDailyGraphViewController, { 0, 20 }, true },
        { "daily, upward", &NBNavigationController::navigateToDailyGraphViewController, { 0, -20 }, false },
        { "placeholder, rightward", &NBNavigationController::navigateToEmptyMockupViewController, { 20, 0 }, true },
        { "placeholder, leftward", &NBNavigationController::navigateToEmptyMockupViewController, { -20, 0 }, false },
        { "settings, any way", &NBNavigationController::navigateToSettingsViewController, { 20, 0 }, false },
        { "root of another class", [](NBNavigationController& n) { n.popToRootViewController(false); }, { 20, 0 }, false },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        item.show(*navigation);
        advance(0.31);
        // With no slide running, a swipe that fails to begin can only be blamed on the map, not on
        // a busy animator.
        ASSERT_EQ(navigation->runningTransition(), nullptr);
        // Four moves of 20 points make 80 points, starting at the middle of the window so that
        // there is room in each direction.
        dragBy({ 512, 384 }, item.step, 4);
        EXPECT_EQ(navigation->interactionController() != nullptr, item.begins);
        EXPECT_EQ(navigation->runningTransition() != nullptr, item.begins);
        // Cancelling ends the swipe without completing it, and the wait that follows lets the
        // screens settle before the next row navigates.
        window->touchCancel();
        advance(0.31);
    }

    navigation->navigateToHourlyGraphViewController(); // animated: the animator is processing
    ASSERT_TRUE(animation->isProcessing());
    // Leftward is the direction the hourly screen accepted in the first row, so the refusal here
    // comes from the animator. The drag takes 4 times 0.016, or 0.064 seconds, well inside the
    // slide.
    dragBy({ 512, 384 }, { -20, 0 }, 4);
    EXPECT_EQ(navigation->interactionController(), nullptr);
    window->touchCancel();
    advance(0.31); // a running slide holds both screens until it ends
}

// The offset is the distance still to go, signed by direction, and the percentage is the distance
// covered over the width. Down by 256 gives 768 - 256 = 512 and 256 / 1024 = 0.25; left by 768
// gives -1024 + 768 = -256 and 0.75. Movement across the swipe's axis, the 7s and 9s, changes
// nothing. Turning back past the start is not clamped: left with +102.4 gives -1126.4 and -0.1.
TEST_F(NBNavigationControllerTest, PercentagesAndOffsetsFollowTheTranslationInEachDirection)
{
    const plat::Size size { 1024, 768 };
    const struct {
        std::int32_t direction;
        plat::Point translation;
        plat::Point offset;
        float percentage;
    } cases[] = {
        { NBSwipeDirectionDown, { 7, 256 }, { 0, 512 }, 0.25f },
        { NBSwipeDirectionDown, { 0, 768 }, { 0, 0 }, 0.75f }, // vertical swipes are measured by the width
        { NBSwipeDirectionUp, { 7, -512 }, { 0, -256 }, 0.5f },
        { NBSwipeDirectionRight, { 256, 9 }, { 768, 0 }, 0.25f },
        { NBSwipeDirectionLeft, { -768, 9 }, { -256, 0 }, 0.75f },
        { NBSwipeDirectionLeft, { 102.4, 0 }, { -1126.4, 0 }, -0.1f }, // turned back past the start
        { NBSwipeDirectionUp, { 0, 51.2 }, { 0, -819.2 }, -0.05f },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(testing::Message() << item.direction << " by " << item.translation.x << "," << item.translation.y);
        const auto progress = NBNavigationController::swipeProgress(item.direction, item.translation, size);
        EXPECT_NEAR(progress.offset.x, item.offset.x, 1e-6);
        EXPECT_NEAR(progress.offset.y, item.offset.y, 1e-6);
        EXPECT_NEAR(progress.percentage, item.percentage, 1e-6);
    }
}

TEST_F(NBNavigationControllerTest, ASwipeReleasedTheWayItBeganFinishesAndReportsEveryStep)
{
    navigation->navigateToHourlyGraphViewController();
    advance(0.31);
    auto hourly = navigation->topViewController();
    // The button press above made a report of its own; dropping it leaves only what the swipe
    // reports.
    reports->reports.clear();

    dragBy({ 800, 384 }, { -32, 0 }, 8); // 256 points leftward
    ASSERT_NE(navigation->interactionController(), nullptr);
    EXPECT_EQ(navigation->targetViewController(), rootScreen);
    EXPECT_EQ(navigation->viewControllers().size(), 2u); // the stack changes only when the swipe completes
    ASSERT_FALSE(reports->reports.empty());
    const auto last = reports->reports.back();
    const double translation = -256;
    EXPECT_NEAR(last.percentage, -translation / 1024, 1e-4);
    EXPECT_EQ(last.target, rootScreen);
    ASSERT_FALSE(rootScreen->offsets.empty());
    // -1024 + 256 = -768: the root screen still has three quarters of the width to travel.
    EXPECT_NEAR(rootScreen->offsets.back().x, -1024 - translation, 1e-3);
    // The screens are held where the finger put them.
    advance(1.0);
    // At 0.25 the root screen sits at 1024 * 0.75 = 768 points to the right. The second that has
    // just passed is longer than a whole slide, so a transition driven by the clock would have
    // finished by now.
    EXPECT_NEAR(rootScreen->view()->layer()->presentationLayer()->transform().tx, 1024 * (1 - last.percentage), 1);

    // The three moves bring the total to 352 points, about a third of the width. The swipe
    // finishes because it is released in the direction it began, not because it passed a halfway
    // mark.
    lift({ -32, 0 }, 3); // moving on after the pause, so the release has a velocity
    // The release itself reports the end values, before the clock moves; the stack and the views
    // are checked only after the remaining slide has run.
    EXPECT_EQ(reports->reports.back().percentage, 1.0f);
    EXPECT_EQ(rootScreen->offsets.back().x, 0);
    EXPECT_EQ(navigation->interactionController(), nullptr);
    advance(0.31);
    EXPECT_EQ(navigation->viewControllers(), std::vector<std::shared_ptr<plat::ViewController>> { rootScreen });
    EXPECT_EQ(hourly->view()->superview(), nullptr);
    EXPECT_FALSE(animation->isProcessing());
}

TEST_F(NBNavigationControllerTest, ASwipeReleasedAnotherWayCancelsAndLeavesBothScreensAsTheyWere)
{
    navigation->navigateToDailyGraphViewController();
    advance(0.31);
    auto daily = navigation->topViewController();
    reports->reports.clear();

    dragBy({ 512, 100 }, { 0, 40 }, 6);
    ASSERT_NE(navigation->interactionController(), nullptr);
    // Down 240 points and back up 210 leaves the finger 30 points below its start. The position
    // alone would still count as downward, so it is the velocity at release that cancels.
    lift({ 0, -30 }, 7); // the finger turns up before it lifts
    EXPECT_EQ(reports->reports.back().percentage, 0.0f);
    EXPECT_EQ(reports->reports.back().target, rootScreen);
    advance(0.31);
    EXPECT_EQ(navigation->topViewController(), daily);
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    EXPECT_EQ(daily->view()->superview(), navigation->view());
    EXPECT_EQ(rootScreen->view()->superview(), nullptr);
    // The swipe moves screens by their transforms, so a cancelled one must put the identity back
    // or the daily screen would stay shifted.
    EXPECT_EQ(daily->view()->transform(), plat::AffineTransform::identity());
    EXPECT_FALSE(animation->isProcessing());

    // A short drag still moving down at release completes.
    dragBy({ 512, 100 }, { 0, 6 }, 3);
    lift({ 0, 6 });
    advance(0.31);
    EXPECT_EQ(navigation->topViewController(), rootScreen);
}

TEST_F(NBNavigationControllerTest, ButtonsMakeANewScreenEachTimeWithTheirDirectionsAndReports)
{
    const struct {
        const char* name;
        void (NBNavigationController::*press)();
        const char* topIdentifier; // empty: the root
        // Screens shown without animation must leave the animator alone, so for them the planted
        // direction has to survive and the row's own direction is not compared.
        bool animated;
        std::int32_t direction;
        float percentage;
        // Tells which screen the report names: the root, or whatever is on top once the slide is
        // over. The placeholder's row expects the root at 0 percent although the placeholder is
        // the screen on top.
        bool reportsRoot;
    } cases[] = {
        { "hourly", &NBNavigationController::navigateToHourlyGraphViewController, "NBHourlyForecastGraphViewController", true, 2, 1.0f, false },
        { "daily", &NBNavigationController::navigateToDailyGraphViewController, "NBDailyGraphViewController", true, 1, 1.0f, false },
        { "now", &NBNavigationController::navigateToNowViewController, "", true, 0, 1.0f, true },
        { "settings", &NBNavigationController::navigateToSettingsViewController, "settings", false, 0, 1.0f, false },
        { "placeholder", &NBNavigationController::navigateToEmptyMockupViewController, "NBEmptyMockupViewController", false, 0, 0.0f, true },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        // Start each press from another screen on top, with the animator's direction at a marker.
        navigation->navigateToHourlyGraphViewController();
        advance(0.31);
        // Holding the old screen keeps its address in use, so the later comparison with the new
        // top screen cannot match by accident.
        auto before = navigation->topViewController();
        // 7 is none of the directions in the table, so an unchanged value proves that the press
        // did not set one.
        animation->setInitialDirection(7);
        reports->reports.clear();

        (navigation.get()->*item.press)();
        EXPECT_EQ(navigation->runningTransition() != nullptr, item.animated);
        EXPECT_EQ(animation->initialDirection(), item.animated ? item.direction : 7);
        // Fatal, because the lines below index the first report.
        ASSERT_EQ(reports->reports.size(), 1u);
        EXPECT_EQ(reports->reports[0].percentage, item.percentage);
        advance(0.31);
        auto top = navigation->topViewController();
        EXPECT_EQ(reports->reports[0].target, item.reportsRoot ? std::shared_ptr<plat::ViewController>(rootScreen) : top);
        // A button replaces the screen above the root instead of piling another on top, so the
        // stack is the root plus at most one.
        EXPECT_LE(navigation->viewControllers().size(), 2u);
        if (std::string(item.topIdentifier).empty()) {
            EXPECT_EQ(top, rootScreen);
        } else {
            EXPECT_NE(top, rootScreen);
            EXPECT_NE(top, before); // a new screen, even for the same button
            EXPECT_EQ(before->view()->superview(), nullptr);
        }
    }
}

TEST_F(NBNavigationControllerTest, TheHourlyButtonOverTheDailyGraphSlidesTheHourlyGraphInFromTheLeftOverTheRoot)
{
    navigation->navigateToDailyGraphViewController();
    advance(0.31);
    navigation->navigateToHourlyGraphViewController();
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    auto hourly = std::dynamic_pointer_cast<NBHourlyForecastGraphViewController>(navigation->topViewController());
    ASSERT_NE(hourly, nullptr);
    // The slide starts from the root, not from the daily graph: the daily screen is already off
    // the stack when the hourly one is pushed.
    EXPECT_EQ(navigation->runningTransition()->fromViewController(), rootScreen);
    advance(0.15);
    // Halfway through the slide, the hourly graph has come from -1024 to -512 while the root has
    // moved 512 points out to the right.
    EXPECT_NEAR(hourly->view()->layer()->presentationLayer()->transform().tx, -512, 1);
    EXPECT_NEAR(rootScreen->view()->layer()->presentationLayer()->transform().tx, 512, 1);
    // Lets the slide run out, since a running one would still hold its screens when TearDown
    // checks that the navigation is gone.
    advance(0.16);
}

TEST_F(NBNavigationControllerTest, SwipesShareTheTouchOnlyWithPlainScrollViewsThatDoNotTakeThePanThemselves)
{
    // The swipe recognizer has seen no touch: its location is the window's origin.
    auto plainAway = std::make_shared<plat::ScrollView>(plat::Rect { 300, 300, 200, 200 });
    // The one scroll view whose frame contains the origin, so it counts as lying under the swipe;
    // the others start at (300, 300).
    auto plainUnder = std::make_shared<plat::ScrollView>(plat::Rect { 0, 0, 200, 200 });
    // Same frame as plainAway, so only its class can explain a different answer. Being derived
    // from ScrollView is not enough to share the touch.
    auto pager = std::make_shared<NBNavTestPager>(plat::Rect { 300, 300, 200, 200 });
    auto plain = plat::View::create({ 300, 300, 200, 200 });
    auto longPress = plat::LongPressGestureRecognizer::create();
    auto otherPan = plat::PanGestureRecognizer::create();
    plain->addGestureRecognizer(otherPan);
    auto awayPan = plat::PanGestureRecognizer::create();
    auto underPan = plat::PanGestureRecognizer::create();
    auto pagerPan = plat::PanGestureRecognizer::create();
    plainAway->addGestureRecognizer(awayPan);
    plainUnder->addGestureRecognizer(underPan);
    pager->addGestureRecognizer(pagerPan);
    // Put on the scroll view whose pan is accepted, so the refusal of the long press is down to
    // the kind of recognizer and not to its view.
    plainAway->addGestureRecognizer(longPress);
    for (auto& scroll : { plainAway, plainUnder }) {
        scroll->setContentSize({ 200, 1000 });
        rootScreen->view()->addSubview(scroll);
    }
    pager->setContentSize({ 200, 1000 });
    rootScreen->view()->addSubview(pager);
    rootScreen->view()->addSubview(plain);

    auto& swipe = *navigation->gestureRecognizer();
    const struct {
        const char* name;
        // References into recognizers owned by the shared pointers above, which must outlive the
        // table.
        plat::GestureRecognizer& first;
        plat::GestureRecognizer& other;
        bool together;
    } cases[] = {
        { "a plain scroll view's pan elsewhere", swipe, *awayPan, true },
        { "a plain scroll view that takes the pan", swipe, *underPan, false },
        { "a scroll view of another kind", swipe, *pagerPan, false },
        { "a pan on a plain view", swipe, *otherPan, false },
        { "a long press", swipe, *longPress, false },
        { "asked for another recognizer", *awayPan, swipe, false },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        // The rule is asked directly, without sending touches, so the swipe recognizer's location
        // stays at the origin for each row. In the last row the arguments are swapped: the
        // navigation agrees only when its own swipe is the one being asked about.
        EXPECT_EQ(navigation->shouldRecognizeSimultaneously(item.first, item.other), item.together);
    }
}
