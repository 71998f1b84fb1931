/*
 * Tests the overlay that stacks the wheel page above the list page in one vertical strip: its
 * refresh key and timer, the location it follows, page changes, and the minute both pages share.
 * One fixture calls the overlay directly with recording collaborators, a second lays it over the
 * refresh user interface and sends it touches, and a third has the app's factory make it. The
 * first two replace the shared HTTP transport with one that fails, so forecasts come in through
 * configureViewForPrecipioForecast, and they put the real transport back last. Animations are
 * stepped with advance or advanceBy, so a check placed before such a call sees the state in
 * mid-flight.
 */
#include "ViewControllers/ForecastCards/Precipio/NBPrecipioStripViewController.h"

#include "AppShell/Launch/NBControllerAssembly.h"
#include "AppShell/Launch/NBNavigationAssembly.h"
#include "AppShell/Launch/NBViewControllerAssembly.h"
#include "AppShell/Refresh/NBRefreshController.h"
#include "AppShell/Strips/NBStripViewController.h"
#include "Locations/NBUserLocationsController.h"
#include "Locations/Search/NBSearchViewController.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/Window.h"
#include "Platform/UI/TableView.h"
#include "ViewControllers/ForecastCards/Precipio/NBPrecipioAnalytics.h"
#include "ViewControllers/NBViewControllersInstallation.h"
#include "Platform/Net/HTTPTransport.h"
#include "tests/AppShell/Refresh/NBRefreshUserInterfaceTestSupport.h"
#include "tests/Support/FakeTransport.h"
#include "tests/ViewControllers/ForecastCards/Precipio/NBPrecipioTestSupport.h"
#include "tests/ViewControllers/ForecastCards/RecordingPresentationController.h"

#include <gtest/gtest.h>

using namespace veldrin::test;

namespace {

// Keeps page addresses in the order they were reported, so a repeated report shows as a repeated
// entry. The pointers are compared, not followed, and do not keep the pages alive.
class RecordingPrecipioAnalytics : public NBPrecipioAnalytics {
public:
    void precipioCircleTapped() override { ++taps; }
    void captureScreenViewForViewController(const plat::ViewController& page) override { screenViews.push_back(&page); }
    int taps { 0 };
    std::vector<const plat::ViewController*> screenViews;
};

// SetUp makes the collaborators but not the overlay; a test calls open() with the location it
// needs, and may call it again to replace the overlay.
class NBPrecipioStripViewControllerTest : public LocationsTest {
protected:
    void SetUp() override
    {
        LocationsTest::SetUp();
        plat::Application::shared().resetForTesting();
        clock->setNow(plat::Date::fromTimeIntervalSince1970(PrecipioStart));
        // The pages fetch as they load: here the network is simply not there.
        realTransport = plat::HTTPTransport::shared();
        auto offline = plat::FakeTransport::create();
        offline->setDefaultAnswer({ .errorCode = -1009 });
        plat::HTTPTransport::setShared(offline);
        refresh = NBRefreshController::create(plat::UserDefaults::standard());
        locations = NBUserLocationsController::create();
    }
    void TearDown() override
    {
        // The overlay goes first, while the clock, the application and the offline transport it
        // worked with are still in place. The real transport comes back last, so nothing still
        // ending here can reach the network.
        overlay.reset();
        plat::Application::shared().resetForTesting();
        LocationsTest::TearDown();
        plat::HTTPTransport::setShared(realTransport);
    }

    // The collaborators are set before view() is first called, because loading the view already
    // starts fetches, sets the refresh timer and reports a screen view. The frame and the layout
    // pass then give the strip the sizes that paging depends on.
    void open(std::shared_ptr<NBUserLocation> location)
    {
        overlay = NBPrecipioStripViewController::create(std::move(location), refresh);
        overlay->setUserLocationsController(locations);
        overlay->setAnalytics(analytics);
        overlay->setPresentationController(presenter);
        overlay->view()->setFrame({ 0, 0, 320, 568 });
        overlay->view()->layoutIfNeeded();
    }
    // The button names the page it leads to, not the one in view. A missing title becomes an empty
    // string, so a comparison fails instead of the access throwing.
    std::string title() const { return overlay->precipioCircleViewController()->minByMinListButton()->titleForState(plat::ControlStateNormal).value_or(""); }

    // The transport found in SetUp, kept so that TearDown can restore it.
    std::shared_ptr<plat::HTTPTransport> realTransport;
    std::shared_ptr<NBRefreshController> refresh;
    std::shared_ptr<NBUserLocationsController> locations;
    std::shared_ptr<RecordingPrecipioAnalytics> analytics = std::make_shared<RecordingPrecipioAnalytics>();
    std::shared_ptr<RecordingPresentationController> presenter = std::make_shared<RecordingPresentationController>();
    std::shared_ptr<NBPrecipioStripViewController> overlay;
};

// One key must be in step in four places: the overlay, the refresh controller and both pages. It
// is built from the location's identifier, with a suffix while the GPS location is shown.
TEST_F(NBPrecipioStripViewControllerTest, RefreshKeyAndTimerFollowLoadRetargetAndDismissal)
{
    open(precipioLocation("12345", true));
    const std::string gpsKey = "NBPrecipioOverlayRefreshKey_12345_GEOLOCATION";
    // Called after each change of location. The ASSERT_EQ on the number of children leaves only
    // this lambda, which is enough to keep the two index accesses below it from running on a short
    // list.
    auto expectKey = [&](const std::string& key) {
        EXPECT_EQ(overlay->precipioOverlayRefreshKeyPrefix(), key);
        EXPECT_EQ(refresh->autoRefreshInterval(), 60);
        EXPECT_EQ(refresh->autoRefreshKey(), key);
        EXPECT_EQ(overlay->precipioCircleViewController()->refreshKey(), key);
        EXPECT_EQ(overlay->precipioListViewController()->refreshKey(), key);
        auto children = overlay->childRefreshables();
        ASSERT_EQ(children.size(), 2u);
        // The order matters to this check: the wheel page first, then the list page.
        EXPECT_EQ(children[0], overlay->precipioCircleViewController());
        EXPECT_EQ(children[1], overlay->precipioListViewController());
    };
    expectKey(gpsKey);
    EXPECT_TRUE(overlay->isFollowingGeoLocation());
    EXPECT_EQ(overlay->searchBarButton()->titleForState(plat::ControlStateNormal), "Enter Your Exact Address");

    // A null location is ignored: key, timer and following all stay as they were.
    overlay->updateForNewUserLocation(nullptr);
    expectKey(gpsKey);
    EXPECT_TRUE(overlay->isFollowingGeoLocation());

    // An address picked in the search: a saved location with its placemark.
    auto address = precipioLocation("999");
    plat::Placemark placemark;
    // The button title joins number and street and capitalises the street's words: "221b" and
    // "baker street" give "221b Baker Street", with the number left as it is.
    placemark.thoroughfare = "baker street";
    placemark.subThoroughfare = "221b";
    address->setPinpointLocation(placemark);
    // Choosing a saved location ends the following of the GPS location, so the key changes its
    // identifier and also loses its suffix.
    overlay->updateForNewUserLocation(address);
    expectKey("NBPrecipioOverlayRefreshKey_999");
    EXPECT_FALSE(overlay->isFollowingGeoLocation());
    EXPECT_EQ(overlay->searchBarButton()->titleForState(plat::ControlStateNormal), "221b Baker Street");

    overlay->viewControllerWillBeDismissed();
    // Dismissal moves the interval from 60 back to 300 and removes the key, so the timer no longer
    // refers to the overlay's pages.
    EXPECT_EQ(refresh->autoRefreshInterval(), 300);
    EXPECT_FALSE(refresh->autoRefreshKey());
}

TEST_F(NBPrecipioStripViewControllerTest, FollowsTheGpsLocationOnlyWhileShowingItAndUntilDismissed)
{
    open(precipioLocation("12345", true));
    auto moved = precipioLocation("12346", true);
    // Nothing is called on the overlay itself: the change reaches it through the locations
    // controller, and the key is renewed with the new identifier.
    locations->setCurrentGeoLocation(moved);
    EXPECT_EQ(overlay->userLocation(), moved);
    EXPECT_EQ(refresh->autoRefreshKey(), "NBPrecipioOverlayRefreshKey_12346_GEOLOCATION");
    EXPECT_TRUE(overlay->isFollowingGeoLocation());

    overlay->viewControllerWillBeDismissed();
    // The overlay object still exists here, so keeping the earlier location shows that dismissal
    // itself ends the following, not destruction.
    locations->setCurrentGeoLocation(precipioLocation("12347", true));
    EXPECT_EQ(overlay->userLocation(), moved);

    // A saved location is never followed.
    open(precipioLocation("328328"));
    EXPECT_FALSE(overlay->isFollowingGeoLocation());
    locations->setCurrentGeoLocation(precipioLocation("12348", true));
    EXPECT_EQ(overlay->userLocation()->identifier(), "328328");
}

TEST_F(NBPrecipioStripViewControllerTest, SettledDragPicksThePageAndReportsEachPageChangeOnce)
{
    open(precipioLocation());
    auto& strip = *overlay->stripViewController();
    // Both pages are converted to the base pointer type that the analytics recorder stores, so the
    // vectors below compare like with like.
    const auto* wheel = static_cast<const plat::ViewController*>(overlay->precipioCircleViewController().get());
    const auto* list = static_cast<const plat::ViewController*>(overlay->precipioListViewController().get());
    // Presented: the wheel page, once, however many layout passes follow.
    overlay->view()->setNeedsLayout();
    overlay->view()->layoutIfNeeded();
    EXPECT_EQ(analytics->screenViews, (std::vector<const plat::ViewController*> { wheel }));

    // One settled or still moving drag: the strip's vertical offset, whether it will decelerate,
    // and the page and button title expected afterwards.
    struct Step {
        double offset;
        bool decelerating;
        bool showingList;
        const char* titleAfter;
    };
    const Step steps[] = {
        { 300, true, false, "View Minute by Minute List" }, // still moving: nothing yet
        { 100, false, false, "View Minute by Minute List" },
        { 101, false, true, "View 2-Hour Summary" },
        { 250, false, true, "View 2-Hour Summary" }, // same page: no second report
        { 0, false, false, "View Minute by Minute List" },
    };
    // Steps build on each other, since the overlay remembers its page. The boundary is strict: 100
    // still means the wheel page, 101 the list. An offset of 300 changes nothing while
    // decelerating, because only a settled strip picks a page.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.offset);
        // The offset is passed as an argument; the strip itself is not scrolled, so the decision
        // is tested apart from any animation.
        overlay->didEndDraggingAt(strip, { 0, step.offset }, step.decelerating);
        EXPECT_EQ(overlay->isShowingPrecipioList(), step.showingList);
        EXPECT_EQ(title(), step.titleAfter);
    }
    // Five drags add only two reports, one for the change at 101 and one for the return at 0,
    // after the one made on opening.
    EXPECT_EQ(analytics->screenViews, (std::vector<const plat::ViewController*> { wheel, list, wheel }));
}

TEST_F(NBPrecipioStripViewControllerTest, ListButtonScrollsOnceWhileAnimatingAndBackAtOnce)
{
    open(precipioLocation());
    auto& scroll = *overlay->stripViewController()->scrollView();
    // Without content taller than the frame, both pages would have offset 0 and the scroll checks
    // could not tell them apart.
    ASSERT_GT(scroll.contentSize().height, scroll.frame().size.height);
    auto& page = *overlay->precipioCircleViewController();
    auto& button = *page.minByMinListButton();
    overlay->viewMinuteByMinuteListButtonPressed(page, button);
    EXPECT_TRUE(overlay->isAnimating());
    // A second press during the animation must have no effect; if it were taken as a press to go
    // back, the list would not be showing at the end.
    overlay->viewMinuteByMinuteListButtonPressed(page, button);
    // After 0.15 seconds the scroll is still under way and the page has not changed; after 0.45 in
    // all it has ended, and only then do page and title switch.
    advance(0.15);
    EXPECT_FALSE(overlay->isShowingPrecipioList());
    advance(0.3);
    EXPECT_FALSE(overlay->isAnimating());
    EXPECT_TRUE(overlay->isShowingPrecipioList());
    EXPECT_EQ(title(), "View 2-Hour Summary");
    EXPECT_DOUBLE_EQ(scroll.contentOffset().y, scroll.contentSize().height - scroll.frame().size.height);

    // Going back works the other way round: page and title change before any time passes, and the
    // strip's offset is checked once the time has been stepped.
    overlay->viewMinuteByMinuteListButtonPressed(page, button);
    EXPECT_FALSE(overlay->isShowingPrecipioList());
    EXPECT_EQ(title(), "View Minute by Minute List");
    advance(1);
    EXPECT_DOUBLE_EQ(scroll.contentOffset().y, 0);
}

TEST_F(NBPrecipioStripViewControllerTest, PagesKeepTheirMinuteInStepAndTheEchoStopsAfterOneExchange)
{
    open(precipioLocation());
    // Both pages get the same forecast object. A minute is accepted only by a page whose own
    // forecast holds it, so with different forecasts the pages would not follow each other.
    auto forecast = precipioForecast(120, rainFrom(30), PrecipioStart, plat::TimeZone::gmt(), "Rain in 30 min");
    auto wheelPage = overlay->precipioCircleViewController();
    auto listPage = overlay->precipioListViewController();
    wheelPage->configureViewForPrecipioForecast(forecast);
    listPage->configureViewForPrecipioForecast(forecast);
    EXPECT_EQ(overlay->precipioPhraseLabel()->text(), "Rain in 30 min");
    overlay->view()->layoutIfNeeded();
    wheelPage->view()->layoutIfNeeded();
    listPage->view()->layoutIfNeeded();
    advance(1.5);

    // The wheel selects 40: the list brings 40 to the top and does not tell back.
    wheelPage->wheelView()->setSelectedForecastIndex(40, false);
    // Wheel to list is checked after a short step of time, whereas list to wheel below is checked
    // at once, in the same call that moves the table.
    advance(0.1);
    listPage->precipioListTableView()->layoutIfNeeded();
    EXPECT_EQ(listPage->indexPathOfTopVisibleCell()->row(), 40u);
    EXPECT_EQ(wheelPage->wheelView()->selectedForecastIndex(), 40);

    // The list scrolls to 45: the wheel follows without animation, and its report reaches the
    // list, which already shows 45 and stops there.
    auto& table = *listPage->precipioListTableView();
    // Five row heights on from minute 40 put minute 45 at the top.
    table.setContentOffset({ 0, table.contentOffset().y + 5 * NBPrecipioListViewController::RowHeight });
    EXPECT_EQ(wheelPage->wheelView()->selectedForecastIndex(), 45);
    // Compared again after time has passed: if the wheel's answer made the list scroll once more,
    // the offset would drift from this value.
    double offset = table.contentOffset().y;
    advance(0.1);
    EXPECT_EQ(table.contentOffset().y, offset);
    EXPECT_EQ(listPage->indexPathOfTopVisibleCell()->row(), 45u);

    // Only the wheel page is emptied, yet the phrase disappears, so the overlay's phrase follows
    // the wheel page's forecast.
    wheelPage->configureViewForPrecipioForecast(nullptr);
    EXPECT_EQ(overlay->precipioPhraseLabel()->text(), "");
}


/// The overlay presented over the refresh user interface (active location "K1", its card the
/// refreshable of the active key), with the real pull-to-refresh handler and the mediator, a
/// two-hour forecast on both pages, offline.
class NBPrecipioOverlayPanTest : public NBRefreshUserInterfaceTest {
protected:
    void SetUp() override
    {
        NBRefreshUserInterfaceTest::SetUp();
        clock->setNow(plat::Date::fromTimeIntervalSince1970(PrecipioStart));
        realTransport = plat::HTTPTransport::shared();
        auto offline = plat::FakeTransport::create();
        offline->setDefaultAnswer({ .errorCode = -1009 });
        plat::HTTPTransport::setShared(offline);

        // The controller, locations, handler and presenter belong to the base fixture, so the
        // overlay shares them with the interface beneath it. That lets a drag on the overlay
        // refresh the card below.
        overlay = NBPrecipioStripViewController::create(precipioLocation(), controller);
        overlay->setUserLocationsController(locations);
        overlay->setPullToRefreshGestureHandler(handler);
        overlay->setPresentationController(presenter);
        overlay->view()->setFrame(root->bounds());
        root->addSubview(overlay->view());
        // Puts the overlay on the presenter's stack by hand, as if it had been presented. The
        // tests read the stack to see whether a drag dismissed it.
        presenter->stack.push_back(overlay);
        auto forecast = precipioForecast(120, rainFrom(30));
        overlay->precipioCircleViewController()->configureViewForPrecipioForecast(forecast);
        overlay->precipioListViewController()->configureViewForPrecipioForecast(forecast);
        // Layout must come before any touch, because the start points are worked out from the
        // frames of the wheel and the table.
        plat::Window::layoutVisibleWindows();
        advanceBy(1.5);
    }
    void TearDown() override
    {
        // Released before the base fixture takes down the window and the collaborators the overlay
        // uses.
        overlay.reset();
        NBRefreshUserInterfaceTest::TearDown();
        plat::HTTPTransport::setShared(realTransport);
    }

    /// A finger goes down at `at` (window points), moves `distance` points vertically at `speed`
    /// points per second, rests `hold` seconds and lifts; then the animations run out.
    void drag(plat::Point at, double distance, double speed, double hold)
    {
        // One move per sixtieth of a second. A distance of 150 at speed 300 takes half a second,
        // 30 moves of 5 points; 60 at 1200 takes 3 moves of 20. The sign of the distance gives the
        // direction, positive being down, and the minimum of one step avoids dividing by zero.
        const int steps = std::max(1, int(std::lround(std::abs(distance) / speed * 60)));
        window->touchDown(at);
        for (int i = 0; i < steps; ++i) {
            advance(1.0 / 60);
            at.y += distance / steps;
            window->touchMove(at);
        }
        // A rest lets the finger stand still before it lifts; with 0 it lifts in motion, as a
        // flick. The call returns right after the lift, so callers step the time before checking
        // positions at rest.
        advance(hold);
        window->touchUp(at);
    }
    /// A point of the wheel page beside the wheel, so the wheel's own recognizer stays out of it.
    plat::Point besideTheWheel() const
    {
        // Half of the wheel's left edge by its middle height. The conversion to nullptr gives
        // window points, which drag expects; the test first asserts that x is above 0, so there
        // really is room beside the wheel.
        auto wheel = overlay->precipioCircleViewController()->wheelView();
        return wheel->superview()->convertPointTo({ wheel->frame().minX() / 2, wheel->frame().midY() }, nullptr);
    }
    plat::ScrollView& strip() const { return *overlay->stripViewController()->scrollView(); }
    // The overlay's own displacement in its parent, as opposed to the strip's content offset: a
    // drag may move one and leave the other at rest.
    double y() const { return overlay->view()->frame().y(); }

    std::shared_ptr<plat::HTTPTransport> realTransport;
    std::shared_ptr<NBPrecipioStripViewController> overlay;
};

TEST_F(NBPrecipioOverlayPanTest, OnTheWheelPageADownwardDragRefreshesThePageBeneathAndAnUpwardOnePagesToTheList)
{
    ASSERT_TRUE(overlay->panGestureMediator());
    EXPECT_EQ(overlay->panGestureMediator()->pullToRefreshGestureHandler(), handler);
    const auto start = besideTheWheel();
    ASSERT_GT(start.x, 0);

    // Half a second of downward movement, then a rest, so the refresh comes from the distance
    // pulled and not from a flick.
    drag(start, 150, 300, 0.2);
    EXPECT_EQ(card->requests, 1) << "the active location's refresh, as a pull on its page";
    EXPECT_DOUBLE_EQ(strip().contentOffset().y, 0) << "the strip cannot go further up";
    advanceBy(0.5);
    EXPECT_DOUBLE_EQ(y(), 84) << "below the control while the refresh shows";
    EXPECT_EQ(presenter->stack.size(), 1u);
    // The overlay is held lower until the card answers; the answer ends the refresh, and the
    // overlay returns to 0.
    card->answer(1);
    advanceBy(3);
    EXPECT_DOUBLE_EQ(y(), 0);

    // Upward the strip takes the drag: past half a page it pages to the list, and the overlay
    // stays in place.
    drag(start, -250, 300, 0.2);
    advanceBy(1);
    EXPECT_GT(strip().contentOffset().y, NBPrecipioStripViewController::ListThreshold);
    EXPECT_EQ(presenter->stack.size(), 1u);
    EXPECT_DOUBLE_EQ(y(), 0);
    EXPECT_DOUBLE_EQ(overlay->view()->alpha(), 1);
    EXPECT_TRUE(overlay->isShowingPrecipioList());
    // Still the single request from the first drag: paging upward must not start a refresh.
    EXPECT_EQ(card->requests, 1);
}

// On the list page the overlay moves only once the list has nothing more to show: an upward flick
// in the middle of the list scrolls it; at its end the flick dismisses the overlay.
TEST_F(NBPrecipioOverlayPanTest, OnTheListPageAnUpwardFlickAtItsEndDismissesTheOverlay)
{
    // Goes to the list without animation, so the table's centre can be converted to window points
    // at once.
    overlay->scrollToPrecipioList(false);
    auto& table = *overlay->precipioListViewController()->precipioListTableView();
    const auto start = table.superview()->convertPointTo({ table.frame().midX(), table.frame().midY() }, nullptr);

    drag(start, -60, 1200, 0);
    advanceBy(2);
    EXPECT_EQ(presenter->stack.size(), 1u);
    // The finger moved exactly 60 points, so an offset beyond 60 shows that the list ran on after
    // the lift.
    EXPECT_GT(table.contentOffset().y, 60) << "the list scrolled";
    EXPECT_DOUBLE_EQ(y(), 0);

    // At its end the list cannot take an upward drag, so the same flick as before now goes to the
    // overlay.
    table.setContentOffset({ 0, table.contentSize().height - table.bounds().height() });
    drag(start, -60, 1200, 0);
    // The presenter lets go of the overlay at the lift, but its view is still flying out. It
    // leaves its superview only after FlyOutDuration, with 0.05 seconds added as a margin.
    EXPECT_TRUE(presenter->stack.empty());
    advanceBy(NBOverlayPanGestureMediator::FlyOutDuration + 0.05);
    EXPECT_EQ(overlay->view()->superview(), nullptr) << "flown out and removed";
}

class NBPrecipioOverlayInstallationTest : public AppCompositionTest { };

// The app's factory makes the overlay with the collaborators the main screen shares: the refresh
// coordinator, the locations controller and the pull-to-refresh handler its downward drag feeds.
TEST_F(NBPrecipioOverlayInstallationTest, TheFactoryMakesTheOverlayWithTheMainScreensCollaborators)
{
    // The view controllers are installed first, because the factory call below depends on them to
    // make the overlay.
    installViewControllers(*factory);
    auto& navigation = factory->assembly<NBNavigationAssembly>();
    auto made = factory->assembly<NBViewControllerAssembly>().precipioStripViewControllerWithUserLocation(precipioLocation());
    // Yields null if the factory made some other kind of controller, which the assertion reports
    // before the pointer is used.
    auto overlay = std::dynamic_pointer_cast<NBPrecipioStripViewController>(made);
    ASSERT_TRUE(overlay);
    // Pointers are compared, so the overlay must hold the very same instances as the main screen;
    // an equal but separate refresh controller would run its own timer.
    EXPECT_EQ(overlay->refreshController(), navigation.refreshController());
    EXPECT_EQ(overlay->userLocationsController(), factory->assembly<NBControllerAssembly>().userLocationsController());
    EXPECT_EQ(overlay->pullToRefreshGestureHandler(), navigation.pullToRefreshGestureHandler());
}
}
