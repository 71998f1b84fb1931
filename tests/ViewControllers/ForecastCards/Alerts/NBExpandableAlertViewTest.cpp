/*
 * Checks the alert banner alone and then as part of the main screen. The first fixture puts it in
 * a plain view, feeds it drag steps by hand and lets time pass so its width animation can finish.
 * The second builds the whole navigation screen on a local weather service, with a recording
 * presenter and pager factory, and compares the banner's offset from the right edge with the
 * screen's constants. The third adds the location list and the pull-to-refresh handler through the
 * prepare() hook, which runs before the window shows the screen, and follows the banner's top edge
 * as list and pages move.
 */
#include "ViewControllers/ForecastCards/Alerts/NBExpandableAlertView.h"

#include "AppShell/Launch/NBFactoryProtocols.h"
#include "AppShell/Navigation/NBExpandableAlertViewDelegate.h"
#include "AppShell/Navigation/NBMainScreenLocationBarDelegate.h"
#include "AppShell/Navigation/NBNavigationViewController.h"
#include "AppShell/Navigation/NBPageStripViewControllerDataSource.h"
#include "AppShell/Refresh/NBPullToRefreshGestureHandler.h"
#include "AppShell/Refresh/NBRefreshControlView.h"
#include "AppShell/Refresh/NBRefreshController.h"
#include "Platform/Foundation/UserDefaults.h"
#include "UIToolkit/NBPresentationController.h"
#include "Locations/LocationList/NBLocationListViewController.h"
#include "Locations/Preferences/NBUserPreferences.h"
#include "NBKit/Services/NBNetworkManager.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/Window.h"
#include "tests/AppShell/Navigation/NBPageStripTestSupport.h"
#include "tests/Locations/FakeWeatherLocations.h"
#include "tests/ViewControllers/ForecastCards/Alerts/NBAlertsTestSupport.h"

using namespace veldrin::test;

namespace {

using State = plat::GestureRecognizer::State;

// Writes each callback down as a word in order of arrival, so one comparison checks both which
// calls came and how many.
class RecordingBannerDelegate : public NBExpandableAlertViewDelegate {
public:
    void expandableAlertViewWasPressed(NBExpandableAlertView&) override { events.push_back("pressed"); }
    void expandableAlertViewWasExpanded(NBExpandableAlertView&, bool expanded) override
    {
        events.push_back(expanded ? "expanded" : "collapsed");
    }
    std::vector<std::string> events;
};

class NBExpandableAlertViewTest : public AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        screen = plat::View::create({ 0, 0, 320, 568 });
        banner = NBExpandableAlertView::create();
        ASSERT_TRUE(banner);
        // The right edge lies at 300 + 20 = 320, flush with the screen, and is the edge that stays
        // put while the banner widens.
        banner->setFrame({ 300, 63, 20, 30 });
        screen->addSubview(banner);
        // Connected before the alert is set, so a callback caused by setAlert would be on record
        // as well.
        banner->setDelegate(delegate);
        // The banner is given a pointer, so the alert is a member of the fixture; declared before
        // the banner, it is also destroyed after it.
        banner->setAlert(&alert);
        // Gives an animation started by the new alert time to end, so the tests begin from a
        // resting banner.
        advance(0.5);
    }
    // The open banner is as wide as its title plus this constant. It runs from minus the title's
    // width when collapsed up to 25 when expanded.
    double constant() const { return banner->viewWidth()->constant(); }
    double rightEdge() const { return banner->frame().maxX(); }

    NBAlert alert = alertTitled("High Wind Warning");
    std::shared_ptr<plat::View> screen;
    std::shared_ptr<NBExpandableAlertView> banner;
    std::shared_ptr<RecordingBannerDelegate> delegate = std::make_shared<RecordingBannerDelegate>();
};

// The decision is a static function of speed, finger position and middle, so it can be tested
// without a banner. Negative speed points left, the way the banner grows.
TEST_F(NBExpandableAlertViewTest, AReleasedDragDecidesByFlickThenBySideOfTheMiddle)
{
    struct Case {
        double vx, x;
        bool expands;
    };
    // A flick needs more than 400 in either direction. At -401 the banner expands even with the
    // finger at 300, whereas at -400 the position counts, and 300 lies right of the middle at 160,
    // so it collapses.
    const Case cases[] = {
        { -401, 300, true }, // a flick left, wherever the finger is
        { 401, 10, false }, // a flick right
        { -400, 300, false }, // not faster than 400: the finger's side decides
        { 400, 100, true },
        { 0, 159.9, true },
        { 0, 160, false }, // exactly on the middle collapses
        { 0, 160.1, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "vx " << c.vx << " at x " << c.x);
        EXPECT_EQ(NBExpandableAlertView::expandsAfterDrag(c.vx, c.x, 160), c.expands);
    }
}

// Only the user's own actions may reach the delegate, since the main screen stores what it hears
// as the user's preference. Expanding from code therefore has to stay silent.
TEST_F(NBExpandableAlertViewTest, EveryDragEndTellsTheDelegateOnceAndSetExpandedTellsNoOne)
{
    banner->setExpanded(true);
    // Repeating the state that is already set must not produce a callback either.
    banner->setExpanded(true);
    banner->setExpanded(false);
    EXPECT_TRUE(delegate->events.empty());

    struct Case {
        State end;
        double vx;
        const char* told;
    };
    // A cancelled or failed gesture is decided like one that ended. The finger rests at 245, right
    // of 160, so without a flick each would collapse; the two "expanded" results come from the
    // speed of -500.
    const Case cases[] = {
        { State::Ended, -500, "expanded" },
        { State::Cancelled, 500, "collapsed" },
        { State::Failed, -500, "expanded" },
    };
    for (const auto& c : cases) {
        delegate->events.clear();
        banner->dragStep(State::Began, -5, 0, 250, 160);
        banner->dragStep(State::Changed, -5, 0, 245, 160);
        // Possible is neither a step nor an end of the drag and must pass without a callback.
        banner->dragStep(State::Possible, -5, 0, 245, 160);
        EXPECT_TRUE(delegate->events.empty());
        banner->dragStep(c.end, 0, c.vx, 245, 160);
        // Compares the whole list, so a second callback for the same drag would fail here too.
        EXPECT_EQ(delegate->events, std::vector<std::string> { c.told });
        EXPECT_EQ(banner->isExpanded(), std::string(c.told) == "expanded");
        // Lets the width animation end before the next case begins its drag.
        advance(0.4);
    }
    delegate->events.clear();
    // A press is reported as such and does not count as expanding or collapsing.
    banner->alertButtonPressed();
    EXPECT_EQ(delegate->events, std::vector<std::string> { "pressed" });
}

TEST_F(NBExpandableAlertViewTest, ExpandingTweensTheWidthAndDraggingStopsAtBothEnds)
{
    const double label = banner->labelWidth();
    // The title has to be wide enough to leave a clear distance between the collapsed and the
    // expanded width.
    ASSERT_GT(label, 50);
    // The banner shows the title "High Wind Warning" in capitals.
    EXPECT_EQ(banner->alertTextLabel()->text(), "HIGH WIND WARNING");
    EXPECT_FALSE(banner->isExpanded()) << "an alert leaves the banner collapsed";
    EXPECT_EQ(banner->frame().size.width, NBExpandableAlertView::MinimumWidth);

    const double right = rightEdge();
    banner->setExpanded(true);
    // Part of the way through the animation, where the constant must lie strictly between its two
    // ends; a jump straight to the end would fail the next two checks.
    advance(0.15);
    EXPECT_GT(constant(), -label);
    EXPECT_LT(constant(), NBExpandableAlertView::ExpandedConstant);
    // Now 0.35 seconds after the start, by which time the animation has to be over.
    advance(0.2);
    EXPECT_EQ(constant(), NBExpandableAlertView::ExpandedConstant);
    // The 25 is the expanded constant, added to the width of the title.
    EXPECT_EQ(banner->frame().size.width, label + 25);
    EXPECT_EQ(banner->frame().size.height, NBExpandableAlertView::Height);
    // The left edge is worked out from the width, so the right edge is compared with a small
    // tolerance instead of exactly.
    EXPECT_NEAR(rightEdge(), right, 1e-9) << "the banner grows to the left";
    EXPECT_EQ(banner->alertTextLabel()->alpha(), 1);

    // Wider than expanded stops at 25; narrower than collapsed stops at minus the title.
    banner->dragStep(State::Began, -80, 0, 200, 160);
    EXPECT_EQ(constant(), NBExpandableAlertView::ExpandedConstant);
    // A positive offset moves the finger right and narrows the banner: 25 - 30 = -5.
    banner->dragStep(State::Changed, 30, 0, 230, 160);
    EXPECT_EQ(constant(), NBExpandableAlertView::ExpandedConstant - 30);
    // An offset of 1000 would go far below the collapsed end, so the constant is held at minus the
    // title's width and the frame at its minimum.
    banner->dragStep(State::Changed, 1000, 0, 310, 160);
    EXPECT_EQ(constant(), -label);
    EXPECT_EQ(banner->frame().size.width, NBExpandableAlertView::MinimumWidth);
    // No speed, and the finger at 310 is right of 160, so the release collapses the banner.
    banner->dragStep(State::Ended, 0, 0, 310, 160);
    advance(0.4);
    EXPECT_FALSE(banner->isExpanded());
    // The collapsed title is faded out by its alpha; the text itself is cleared only when the
    // alert goes.
    EXPECT_EQ(banner->alertTextLabel()->alpha(), 0);

    // No alert while expanded: empty and collapsed.
    banner->setExpanded(true);
    advance(0.4);
    // Null means that there is no alert. It collapses the banner by itself, without a call to
    // setExpanded(false).
    banner->setAlert(nullptr);
    advance(0.4);
    EXPECT_FALSE(banner->isExpanded());
    EXPECT_EQ(banner->alertTextLabel()->text(), "");
    EXPECT_EQ(banner->frame().size.width, NBExpandableAlertView::MinimumWidth);
}

// The banner on the main screen, with alerts from a loopback stand-in of the weather service.
class NBAlertBannerOnTheMainScreenTest : public NBPagesTest<NBPageStripViewControllerDataSource> {
protected:
    // Stands in for the factory of the alerts overlay. It notes the name of the location it was
    // asked for and returns an empty controller, which is enough for the presenter.
    class Pagers : public NBGenericPagingViewControllerFactory {
    public:
        std::shared_ptr<NBPresentableViewController> genericPagingViewControllerWithUserLocation(const std::shared_ptr<NBUserLocation>& location) override
        {
            opened.push_back(nameOf(location));
            return std::make_shared<NBPresentableViewController>();
        }
        Log opened;
    };
    // Takes overlays without animating or showing them. Their type and options are kept for
    // comparison, and the controllers stay alive in the stack that presentedStack() hands out.
    class Presenter : public NBPresentationController {
    public:
        void overlayViewController(std::shared_ptr<NBPresentableViewController> overlay, int type, unsigned options, std::function<void()>) override
        {
            presented.push_back({ type, options });
            stack.push_back(std::move(overlay));
        }
        void dismissViewController() override { }
        void dismissViewControllerWithManualCleanup() override { }
        void setDelegate(std::weak_ptr<NBPresentationControllerDelegate>) override { }
        void setBrandingView(std::weak_ptr<plat::View>) override { }
        // Turns the weak reference into a strong one, so a test can compare it with the screen's
        // own alert view.
        void setAlertView(std::weak_ptr<plat::View> view) override { alertView = view.lock(); }
        const std::vector<std::shared_ptr<NBPresentableViewController>>& presentedStack() const override { return stack; }
        std::vector<std::pair<int, unsigned>> presented;
        std::vector<std::shared_ptr<NBPresentableViewController>> stack;
        std::shared_ptr<plat::View> alertView;
    };

    // The order matters: locations and pages come first, then the screen with all its partners,
    // then the subclass's additions, and only then the window, so the screen first appears fully
    // connected.
    void SetUp() override
    {
        NBPagesTest::SetUp();
        NBExpandableAlertView::registerNib();
        service = std::make_unique<FakeWeatherLocations>();
        // Two saved locations, so that a test can make another one active and see how the first
        // one's banner fares.
        save(0);
        save(1);
        strip = NBStripViewController::create();
        strip->setLayoutDirectionType(NBStripViewController::LayoutDirectionHorizontal);
        pager = NBPageStripViewControllerDataSource::create();
        wire();
        screen = NBNavigationViewController::create();
        screen->setPageStripViewController(strip);
        screen->setLocationBarTransitionViewController(transition);
        screen->setUserLocationsController(locations);
        screen->setPageStripViewControllerDataSource(pager);
        screen->setPresentationController(presenter);
        screen->setAlertsPagingViewControllerFactory(pagers);
        // Runs late enough for a subclass to use the strip, the pager and the screen, and early
        // enough for its parts to be in place when the window shows them.
        prepare();
        window = plat::Window::create({ 0, 0, Width, 568 });
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        // Frames are only meaningful after a layout pass, and the tests compare them to the point.
        plat::Window::layoutVisibleWindows();
        advance(0.1);
    }
    void TearDown() override
    {
        // Takes the screen out of the window before the fixture lets go of it. The check covers a
        // set-up that ended before the window existed.
        if (window)
            window->setRootViewController(nullptr);
        screen.reset();
        NBPagesTest::TearDown();
        // The service goes last, after the base has taken down the parts that may still talk to
        // it.
        service.reset();
    }
    // Gets one answer to the screen, either by waiting out the delay of the automatic fetch or by
    // an immediate refresh. An assertion that fails in here ends this helper, not the test that
    // called it.
    void fetch(bool refresh = false)
    {
        if (refresh) {
            // As the refresh coordinator's start does: a URL that failed is asked again.
            NBNetworkManager::sharedInstance()->forgetFailedRequests();
            screen->refreshImmediately();
        }
        else
            advance(NBNavigationViewController::AlertsFetchDelay);
        // The request counts as answered once its completion handler is gone; a request that
        // merely exists may still be under way.
        ASSERT_TRUE(runUntil([&] { return screen->alertService() && !screen->alertService()->hasCompletionHandler(); }));
        // Leaves time for the banner to slide and to change its width before positions are read.
        advance(0.5);
    }
    /// Joins more of the main screen before it is shown.
    virtual void prepare() { }
    // The cast is to a reference, so a view of another type throws instead of giving a null
    // pointer.
    NBExpandableAlertView& banner() const { return dynamic_cast<NBExpandableAlertView&>(*screen->alertView()); }
    /// How far the banner's right edge lies beyond the screen's.
    double offEdge() const { return screen->alertView()->frame().maxX() - Width; }

    std::unique_ptr<FakeWeatherLocations> service;
    std::shared_ptr<NBNavigationViewController> screen;
    std::shared_ptr<Presenter> presenter = std::make_shared<Presenter>();
    std::shared_ptr<Pagers> pagers = std::make_shared<Pagers>();
};

// Runs one long story, each stage building on the banner and the preference that the stage before
// left behind.
TEST_F(NBAlertBannerOnTheMainScreenTest, ShowsTheFirstAlertAsTheUserLastLeftItAndAFailureChangesNothing)
{
    ASSERT_TRUE(screen->alertView());
    EXPECT_EQ(screen->alertView()->superview(), screen->view());
    EXPECT_EQ(presenter->alertView, screen->alertView());
    // Before any answer has come, the banner waits at its start offset, already at its final
    // height on the screen.
    EXPECT_EQ(offEdge(), NBNavigationViewController::AlertViewStartOffset);
    EXPECT_EQ(screen->alertView()->frame().minY(), NBNavigationViewController::AlertViewTopMargin);

    // Two alerts are served, but the banner has room for one title and shows the first.
    service->setAlertCount("1000", 2);
    fetch();
    EXPECT_EQ(banner().alertTextLabel()->text(), "STORM WARNING");
    EXPECT_TRUE(banner().isExpanded()) << "expanded by default";
    EXPECT_EQ(offEdge(), NBNavigationViewController::AlertViewShownOffset);

    // The user closes it: remembered, and the next answer opens it closed.
    banner().dragStep(State::Began, 100, 0, 300, 160);
    // A speed of 500 to the right is above 400, so the banner collapses and its delegate stores
    // that choice.
    banner().dragStep(State::Ended, 0, 500, 300, 160);
    EXPECT_FALSE(NBUserPreferences::sharedUserPreferences()->alertsViewExpanded());
    fetch(true);
    EXPECT_FALSE(banner().isExpanded());
    EXPECT_EQ(offEdge(), NBNavigationViewController::AlertViewShownOffset);

    // Another location's alerts fail: the banner stays as it was, not taken away as if the alert
    // had ended.
    NBUserPreferences::sharedUserPreferences()->setAlertsViewExpanded(true);
    // setExpanded does not tell the delegate, so the preference and the banner each have to be
    // set.
    banner().setExpanded(true);
    advance(0.5);
    service->setFailing("/alerts/v1/", 503);
    // The new location's request will fail, so the banner is still showing the alert of the first
    // location.
    locations->setActiveUserLocation(locations->userLocations().at(1));
    fetch(true);
    EXPECT_TRUE(banner().isExpanded());
    EXPECT_EQ(banner().alertTextLabel()->text(), "STORM WARNING");
    EXPECT_EQ(offEdge(), NBNavigationViewController::AlertViewShownOffset);

    // A tap opens the alerts overlay at the active location, up from the bottom, the scene stopped.
    banner().alertButtonPressed();
    EXPECT_EQ(pagers->opened, Log { "City 1" });
    // Ends the test when nothing was presented, as the next line reads the first entry.
    ASSERT_EQ(presenter->presented.size(), 1u);
    EXPECT_EQ(presenter->presented[0], std::make_pair(2, 8u));

    // Without alerts it slides out, collapsed.
    service->setFailing("/alerts/v1/", 0);
    // With the failure lifted, the refreshing fetch first forgets failed requests; otherwise the
    // URL that failed would not be asked again. The second location is still active, and no alerts
    // were set up for it.
    fetch(true);
    EXPECT_FALSE(banner().isExpanded());
    EXPECT_EQ(offEdge(), NBNavigationViewController::AlertViewHiddenOffset);
}

// The same screen with its location list over the pages and the bar's delegate that slides it.
class NBAlertBannerUnderTheLocationListTest : public NBAlertBannerOnTheMainScreenTest {
protected:
    // Called from the base's set-up, so the pages, locations and screen exist but the window does
    // not. Whatever is connected here takes part in the first layout.
    void prepare() override
    {
        // Before the list's own first refresh asks for (and stores) the alerts.
        service->setAlertCount("1000", 1);
        list = NBLocationListViewController::create();
        list->setSupportsAddLocationCells(true);
        list->setUserLocationsController(locations);
        // Slides the list and the pages together, so it is given both before the screen receives
        // it.
        barDelegate = NBMainScreenLocationBarDelegate::create();
        barDelegate->setPageStripViewController(strip);
        barDelegate->setLocationListViewController(list);
        screen->setLocationListViewController(list);
        screen->setLocationBarDelegate(barDelegate);

        // The pull-to-refresh handler and its control, which move the list and the pages down
        // while a refresh shows and back when it ends.
        refreshController = NBRefreshController::create(plat::UserDefaults::standard());
        refreshController->setUserLocationsController(locations);
        // Starts just out of sight: 64 points high from -64, it ends at the screen's top edge. The
        // status bar mask does the same with 20 points.
        refreshControl = NBRefreshControlView::create({ 0, -64, Width, 64 });
        statusBarMask = plat::View::create({ 0, -20, Width, 20 });
        refreshController->setRefreshControl(refreshControl);
        refreshController->setStatusBarMask(statusBarMask);
        // Needs the controller with its control and mask, and each view it moves, before the
        // screen takes it over.
        pullHandler = NBPullToRefreshGestureHandler::create();
        pullHandler->setRefreshController(refreshController);
        pullHandler->setLocationBarTransitionViewController(transition);
        pullHandler->setLocationBarDelegate(barDelegate);
        pullHandler->setLocationListViewController(list);
        pullHandler->setPageStripViewController(strip);
        screen->setPullToRefreshGestureHandler(pullHandler);
    }
    void TearDown() override
    {
        // Handler and controller are let go here before the base releases the screen they are
        // connected to.
        pullHandler.reset();
        refreshController.reset();
        NBAlertBannerOnTheMainScreenTest::TearDown();
    }
    double bannerTop() const { return screen->alertView()->frame().minY(); }

    std::shared_ptr<NBLocationListViewController> list;
    std::shared_ptr<NBMainScreenLocationBarDelegate> barDelegate;
    std::shared_ptr<NBRefreshController> refreshController;
    std::shared_ptr<NBRefreshControlView> refreshControl;
    std::shared_ptr<plat::View> statusBarMask;
    std::shared_ptr<NBPullToRefreshGestureHandler> pullHandler;
};

// The banner hangs below the location list: when the list slides out, the banner goes down with
// the pages instead of staying over a tile of the list, and comes back up when the list closes.
TEST_F(NBAlertBannerUnderTheLocationListTest, TheBannerMovesWithThePagesAsTheListOpensAndCloses)
{
    fetch();
    ASSERT_EQ(offEdge(), NBNavigationViewController::AlertViewShownOffset);
    const double listHeight = list->view()->frame().height();
    // With a list of no height the banner would be right without moving, and the test would prove
    // nothing.
    ASSERT_GT(listHeight, 0);
    EXPECT_EQ(screen->alertView()->frame().minY(), NBNavigationViewController::AlertViewTopMargin);

    // The same call opens and closes the list, so the order of the two toggles in this test
    // decides which one is which.
    barDelegate->toggleLocationListPosition(true);
    // A tenth of a second beyond the animation's own length, so the frames are final.
    advance(NBMainScreenLocationBarDelegate::ListAnimationDuration + 0.1);
    // The next two checks make sure that the list really covers the top and the pages start below
    // it; only then does the banner's position say anything.
    ASSERT_EQ(list->view()->frame().minY(), 0);
    ASSERT_EQ(strip->view()->frame().minY(), listHeight);
    // The top margin is counted from the top of the pages, which now lies at the list's height
    // instead of 0.
    EXPECT_EQ(screen->alertView()->frame().minY(), listHeight + NBNavigationViewController::AlertViewTopMargin);
    EXPECT_FALSE(screen->alertView()->frame().intersects(list->view()->frame())) << "clear of the list's tiles";
    EXPECT_EQ(offEdge(), NBNavigationViewController::AlertViewShownOffset);

    barDelegate->toggleLocationListPosition(true);
    advance(NBMainScreenLocationBarDelegate::ListAnimationDuration + 0.1);
    EXPECT_EQ(screen->alertView()->frame().minY(), NBNavigationViewController::AlertViewTopMargin);
}

// A refresh started while the list is open (a pull, or the refresh a unit switch starts) moves
// the list and the pages down by the control and back: the banner goes with them both ways, and
// stays under the list afterwards, open or closed.
TEST_F(NBAlertBannerUnderTheLocationListTest, TheBannerFollowsTheListThroughARefreshStartedWhileTheListIsOpen)
{
    fetch();
    // While the list is open, the banner's top should be the list's bottom edge plus this margin,
    // wherever a refresh moves that edge.
    const double margin = NBNavigationViewController::AlertViewTopMargin;
    const double listHeight = list->view()->frame().height();
    barDelegate->toggleLocationListPosition(true);
    advance(NBMainScreenLocationBarDelegate::ListAnimationDuration + 0.1);
    ASSERT_EQ(bannerTop(), listHeight + margin);

    // The fixture creates the control and the mask but gives them no parent, so the test places
    // them in the screen before they are revealed.
    screen->view()->addSubview(refreshControl);
    screen->view()->addSubview(statusBarMask);
    // Called directly in place of a pull, which also stands for a refresh that no finger started.
    pullHandler->revealRefreshControl();
    advance(NBPullToRefreshGestureHandler::AnimationDuration + 0.1);
    // The list's bottom edge, measured during the refresh. It has to lie below the height of the
    // resting list, or nothing was pushed.
    const double pulled = list->view()->frame().maxY();
    ASSERT_GT(pulled, listHeight) << "the control pushed the list down";
    EXPECT_EQ(bannerTop(), pulled + margin) << "down with the list and the pages";

    pullHandler->hideRefreshControlWithCompletion({});
    // Hiding takes two animations with a pause between them, so the wait covers both, the pause
    // and a small reserve.
    advance(2 * NBPullToRefreshGestureHandler::AnimationDuration + NBPullToRefreshGestureHandler::UpdatedBandPause + 0.2);
    ASSERT_EQ(list->view()->frame().maxY(), listHeight);
    EXPECT_EQ(bannerTop(), listHeight + margin) << "back up under the open list";

    // Closing the list after the refresh shows whether the push left an offset behind: the banner
    // must be back at exactly its margin.
    barDelegate->toggleLocationListPosition(true);
    advance(NBMainScreenLocationBarDelegate::ListAnimationDuration + 0.1);
    EXPECT_EQ(bannerTop(), margin);
    EXPECT_EQ(offEdge(), NBNavigationViewController::AlertViewShownOffset);
}

}
