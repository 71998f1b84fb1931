#include "AppShell/Navigation/NBNavigationViewController.h"

#include "AppShell/Launch/NBControllerAssembly.h"
#include "AppShell/Launch/NBMainStoryboard.h"
#include "AppShell/Launch/NBNavigationAssembly.h"
#include "AppShell/Launch/NBPropertyInjectingStoryboard.h"
#include "AppShell/Launch/NBStartupController.h"
#include "AppShell/Navigation/NBDeckViewController.h"
#include "AppShell/Navigation/NBPageStripViewControllerDataSource.h"
#include "AppShell/Navigation/NBRootViewController.h"
#include "AppShell/Refresh/NBRefreshController.h"
#include "Platform/UI/Storyboard.h"
#include "Locations/Preferences/NBUserPreferences.h"
#include "NBKit/Services/NBNetworkManager.h"
#include "NBKit/Cache/NBAlertDAO.h"
#include "NBKit/Model/NBAlert.h"
#include "NBKit/Services/NBAlertService.h"
#include "Platform/Foundation/Date.h"
#include "Platform/UI/ScrollView.h"
#include "tests/AppShell/Navigation/NBLocationBarTestSupport.h"
#include "tests/AppShell/Navigation/NBPageStripTestSupport.h"
#include "tests/Locations/FakeWeatherLocations.h"

using namespace veldrin::test;

namespace {

/// Stands in for the refresh coordinator: notes each status it hears.
class RecordingRefreshDelegate final : public NBRefreshDelegate {
public:
    std::vector<int> statuses;
    void refreshableDidFinishRefreshing(NBRefreshable&, int resultStatus) override { statuses.push_back(resultStatus); }
};

}

// The main screen over the real page data source, location bar and locations controller, with
// test pages, on a 320 × 568 window; alerts come from a loopback stand-in of the weather service.
class NBNavigationViewControllerTest : public NBPagesTest<NBPageStripViewControllerDataSource> {
protected:
    void SetUp() override
    {
        NBPagesTest::SetUp();
        service = std::make_unique<FakeWeatherLocations>();
    }

    void TearDown() override
    {
        if (window)
            window->setRootViewController(nullptr);
        screen.reset();
        NBPagesTest::TearDown();
        service.reset();
    }

    /// The GPS location "Here" (key 5005), in front of the saved ones.
    std::shared_ptr<NBUserLocation> addGeoLocation()
    {
        auto gps = makeUserLocation("5005", "Here", true);
        locations->setCurrentGeoLocation(gps);
        return gps;
    }

    /// A new screen, page strip and data source over the locations as they are, shown for the
    /// first time.
    void launch()
    {
        if (window)
            window->setRootViewController(nullptr);
        // The bar moves over to the new page strip.
        if (transition->parentViewController()) {
            transition->removeFromParentViewController();
            transition->view()->removeFromSuperview();
        }
        strip = NBStripViewController::create();
        strip->setLayoutDirectionType(NBStripViewController::LayoutDirectionHorizontal);
        pager = NBPageStripViewControllerDataSource::create();
        wire();
        screen = NBNavigationViewController::create();
        screen->setPageStripViewController(strip);
        screen->setLocationBarTransitionViewController(transition);
        screen->setUserLocationsController(locations);
        screen->setPageStripViewControllerDataSource(pager);
        window = plat::Window::create({ 0, 0, Width, 568 });
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        plat::Window::layoutVisibleWindows();
        advance(0.1);
        screen->setRefreshDelegate(refresh);
    }

    /// Lets the clock reach the launch fetch and waits for its answer.
    void fetchLaunchAlerts()
    {
        advance(NBNavigationViewController::AlertsFetchDelay);
        ASSERT_TRUE(runUntil([&] { return answered(); }));
    }
    /// The request in flight has run its completion block (taken on the main queue as it runs).
    bool answered() const { return screen->alertService() && !screen->alertService()->hasCompletionHandler(); }

    std::string barShows() const { return nameOf(bar->userLocation()); }

    std::unique_ptr<FakeWeatherLocations> service;
    std::shared_ptr<NBNavigationViewController> screen;
    std::shared_ptr<RecordingRefreshDelegate> refresh = std::make_shared<RecordingRefreshDelegate>();
};

TEST_F(NBNavigationViewControllerTest, SetsUpItsPagesUnderTheBarWithTheListClosed)
{
    save(0);
    NBUserPreferences::sharedUserPreferences()->setLocationListShowing(true);
    launch();
    EXPECT_FALSE(NBUserPreferences::sharedUserPreferences()->isLocationListShowing()) << "the list starts closed";
    EXPECT_TRUE(strip->scrollView()->isDirectionalLockEnabled());
    EXPECT_EQ(strip->parentViewController(), screen);
    EXPECT_EQ(transition->parentViewController(), strip) << "the bar lies over the pages";
    EXPECT_EQ(strip->view()->frame(), plat::Rect(0, 0, Width, 568));
    EXPECT_FALSE(screen->isFirstLaunch());
    EXPECT_EQ(pager->pageStripViewControllerDelegate(), screen);
    EXPECT_TRUE(screen->hasRefreshKey());
    EXPECT_EQ(screen->refreshKey(), "1000");
}

TEST_F(NBNavigationViewControllerTest, OpensThePageTheLaunchModeChooses)
{
    for (int i = 0; i < 3; ++i)
        save(i);
    struct Case {
        const char* name;
        int mode;
        std::optional<std::string> lastViewed;
        bool gps;
        const char* expected;
    };
    const Case cases[] = {
        { "last viewed", 0, "1002", false, "City 2" },
        { "last viewed GPS", 0, "5005_GEOLOCATION", true, "Here" },
        { "last viewed, nothing stored", 0, std::nullopt, false, "City 0" },
        { "last viewed, nothing stored, GPS", 0, std::nullopt, true, "Here" },
        { "last viewed gone", 0, "9999", true, "Here" },
        { "first", 1, "1002", false, "City 0" },
        { "first, GPS", 1, "1002", true, "Here" },
        { "favourite", 2, "1002", false, "City 0" },
        { "favourite over GPS", 2, std::nullopt, true, "City 0" },
        { "unknown mode counts as first", 7, "1002", true, "Here" },
        { "negative mode counts as first", -1, "1002", false, "City 0" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        locations->setCurrentGeoLocation(c.gps ? makeUserLocation("5005", "Here", true) : nullptr);
        auto preferences = NBUserPreferences::sharedUserPreferences();
        preferences->setLaunchToLocationMode(c.mode);
        preferences->setLastViewedLocationIdentifier(c.lastViewed);
        launch();
        EXPECT_EQ(inView(), c.expected);
        EXPECT_EQ(active(), c.expected);
        EXPECT_EQ(barShows(), c.expected);
        EXPECT_EQ(strip->viewControllersInStrip().size(), 3u);
    }
}

TEST_F(NBNavigationViewControllerTest, WithNoLocationThereIsNoPageNoFetchAndNoActiveLocation)
{
    NBUserPreferences::sharedUserPreferences()->setLaunchToLocationMode(NBUserPreferences::LaunchToFavoriteLocation);
    launch();
    advance(10);
    plat::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(strip->viewControllersInStrip().empty());
    EXPECT_FALSE(locations->activeUserLocation());
    EXPECT_FALSE(screen->alertService());
    EXPECT_FALSE(screen->isFirstLaunch());
    EXPECT_FALSE(screen->refreshKey());

    // A refresh then has nothing to fetch.
    screen->refreshImmediately();
    EXPECT_EQ(refresh->statuses, std::vector<int> { 2 });

    // The first GPS fix brings the first pages, and their alerts, without the location list.
    service->setAlertCount("5005", 1);
    save(0);
    addGeoLocation();
    advance(0.5);
    EXPECT_EQ(shown(), (Log { "Here", "City 0" }));
    EXPECT_EQ(inView(), "Here");
    EXPECT_EQ(active(), "Here");
    ASSERT_TRUE(runUntil([&] { return screen->currentAlerts().size() == 1; }));
}

TEST_F(NBNavigationViewControllerTest, FetchesTheLaunchLocationsAlertsThreeAndAHalfSecondsLater)
{
    save(0);
    save(1);
    service->setAlertCount("1000", 2);
    launch();
    advance(NBNavigationViewController::AlertsFetchDelay - 0.2);
    plat::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(screen->alertService());
    EXPECT_EQ(service->alertRequests("1000"), 0);
    EXPECT_FALSE(screen->isAlertBannerShown());

    fetchLaunchAlerts();
    EXPECT_EQ(service->alertRequests("1000"), 1);
    EXPECT_EQ(service->alertRequests("1001"), 0) << "only the location in view";
    ASSERT_EQ(screen->currentAlerts().size(), 2u);
    EXPECT_EQ(screen->currentAlerts()[0].englishDescription(), "Storm warning");
    EXPECT_TRUE(screen->isAlertBannerShown());
    EXPECT_TRUE(refresh->statuses.empty()) << "not a refresh";
}

TEST_F(NBNavigationViewControllerTest, EachPageThatComesToRestHasItsAlertsFetched)
{
    for (int i = 0; i < 3; ++i)
        save(i);
    service->setAlertCount("1000", 1);
    service->setAlertCount("1002", 3);
    launch();
    fetchLaunchAlerts();
    ASSERT_EQ(screen->currentAlerts().size(), 1u);

    swipe(+1);
    ASSERT_TRUE(runUntil([&] { return answered() && screen->alertService()->locationKey() == "1001"; }));
    EXPECT_EQ(active(), "City 1");
    EXPECT_TRUE(screen->currentAlerts().empty());
    EXPECT_FALSE(screen->isAlertBannerShown());
    EXPECT_GE(service->alertRequests("1001"), 1);
    EXPECT_EQ(service->alertRequests("1002"), 0);

    swipe(+1);
    ASSERT_TRUE(runUntil([&] { return answered() && screen->alertService()->locationKey() == "1002"; }));
    EXPECT_EQ(active(), "City 2");
    EXPECT_EQ(screen->currentAlerts().size(), 3u);
    EXPECT_TRUE(screen->isAlertBannerShown());
    EXPECT_TRUE(screen->isTransitionComplete());
}

TEST_F(NBNavigationViewControllerTest, TheBannerFollowsTheStoredAlertsWhilePagingUnlessTheFetchBeginsFirst)
{
    auto stormy = save(0);
    auto calm = save(1);
    service->setAlertCount("1000", 1);
    launch();
    fetchLaunchAlerts();
    ASSERT_TRUE(screen->isAlertBannerShown());

    // A page without stored alerts starts to show: the banner goes a moment later.
    screen->isTransitioningToLocation(*pager, calm);
    EXPECT_FALSE(screen->isTransitionComplete());
    advance(NBNavigationViewController::BannerDecisionDelay - 0.1);
    EXPECT_TRUE(screen->isAlertBannerShown());
    advance(0.1);
    EXPECT_FALSE(screen->isAlertBannerShown());

    // Back to the stormy one, whose alert is stored: it comes back.
    screen->isTransitioningToLocation(*pager, stormy);
    advance(NBNavigationViewController::BannerDecisionDelay);
    EXPECT_TRUE(screen->isAlertBannerShown());

    // A page comes to rest before the decision: its fetch wins over the stored state (a location
    // without a key, so that no answer changes the banner either).
    screen->isTransitioningToLocation(*pager, calm);
    screen->transitionedToLocation(*pager, std::make_shared<NBUserLocation>());
    EXPECT_TRUE(screen->isTransitionComplete());
    advance(NBNavigationViewController::BannerDecisionDelay);
    EXPECT_TRUE(screen->isAlertBannerShown());
}

TEST_F(NBNavigationViewControllerTest, RefreshesTheActiveLocationsAlertsWithItsStatus)
{
    save(0);
    auto fresh = save(1);
    auto stored = save(2);
    auto failing = save(3);
    launch();
    fetchLaunchAlerts();
    service->setAlertCount("1000", 1);
    service->setAlertCount("1001", 2);
    // A stored, unexpired answer for City 2.
    NBAlert alert;
    alert.setEnglishDescription("Fog");
    std::make_shared<NBAlertDAO>()->create(NBEntity::make(std::vector<NBAlert> { alert }), "1002",
        plat::Date::now().addingTimeInterval(3600));

    struct Case {
        const char* name;
        std::shared_ptr<NBUserLocation> active;
        bool failing;
        int status;
        std::size_t alerts;
    };
    const Case cases[] = {
        { "fresh answer", fresh, false, 1, 2 },
        { "stored answer", stored, false, 2, 1 },
        { "failure keeps the alerts", failing, true, 0, 1 },
        { "no location", nullptr, false, 2, 1 },
        { "no key", std::make_shared<NBUserLocation>(), false, 2, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        refresh->statuses.clear();
        if (c.failing)
            service->setFailing("/alerts/v1/", 500);
        locations->setActiveUserLocation(c.active);
        EXPECT_EQ(screen->refreshKey(), c.active ? c.active->key() : std::nullopt);
        screen->refreshImmediately();
        ASSERT_TRUE(runUntil([&] { return !refresh->statuses.empty(); }));
        EXPECT_EQ(refresh->statuses, std::vector<int> { c.status });
        EXPECT_EQ(screen->currentAlerts().size(), c.alerts);
    }
}

// The banner asks for the alerts in the same moments as the location list does: an alerts URL
// that failed is asked for again by the next refresh, not by each screen that wants it.
TEST_F(NBNavigationViewControllerTest, AFailedAlertsRequestIsAskedAgainOncePerRefresh)
{
    auto city = save(0);
    launch();
    service->setFailing("/alerts/v1/", 500);
    fetchLaunchAlerts();
    EXPECT_EQ(service->alertRequests("1000"), 1);

    // The page comes to rest again: the failure stands until the next refresh.
    screen->transitionedToLocation(*pager, city);
    ASSERT_TRUE(runUntil([&] { return answered(); }));
    EXPECT_EQ(service->alertRequests("1000"), 1);
    screen->refreshImmediately();
    ASSERT_TRUE(runUntil([&] { return !refresh->statuses.empty(); }));
    EXPECT_EQ(refresh->statuses, std::vector<int> { 0 });
    EXPECT_EQ(service->alertRequests("1000"), 1);

    // A refresh starts: the URL is asked again, once.
    NBNetworkManager::sharedInstance()->forgetFailedRequests();
    refresh->statuses.clear();
    screen->refreshImmediately();
    ASSERT_TRUE(runUntil([&] { return !refresh->statuses.empty(); }));
    EXPECT_EQ(service->alertRequests("1000"), 2);
}

TEST_F(NBNavigationViewControllerTest, AnAnswerForALocationNoLongerActiveIsDropped)
{
    auto first = save(0);
    auto second = save(1);
    service->setAlertCount("1000", 2);
    launch();
    // The user moves on before the answer is in (through the list, say): no banner for City 0
    // over City 1. The switch comes before the fetch begins (the launch took 0.1 s of the delay),
    // so the answer can only come after it, however fast the service is.
    advance(NBNavigationViewController::AlertsFetchDelay - 0.2);
    ASSERT_FALSE(screen->alertService()) << "the fetch has not begun";
    locations->setActiveUserLocation(second);
    advance(0.2);
    ASSERT_TRUE(screen->alertService());
    EXPECT_EQ(screen->alertService()->locationKey(), "1000");
    ASSERT_TRUE(runUntil([&] { return answered(); }));
    EXPECT_EQ(service->alertRequests("1000"), 1);
    EXPECT_TRUE(screen->currentAlerts().empty());
    EXPECT_FALSE(screen->isAlertBannerShown());

    // The same for a refresh, whose coordinator still hears its one answer.
    locations->setActiveUserLocation(first);
    screen->refreshImmediately();
    locations->setActiveUserLocation(second);
    ASSERT_TRUE(runUntil([&] { return !refresh->statuses.empty(); }));
    EXPECT_TRUE(screen->currentAlerts().empty());
    EXPECT_EQ(refresh->statuses.size(), 1u);
}

TEST_F(NBNavigationViewControllerTest, TheCompositionRootMakesOneScreenThatTheRootScreenEmbeds)
{
    auto factory = NBComponentFactory::create(NBStartupController::appAssemblies());
    factory->makeDefault();
    factory->load();
    ASSERT_TRUE(factory->configurationErrors().empty()) << factory->configurationErrors().front();
    auto& navigation = factory->assembly<NBNavigationAssembly>();
    auto main = navigation.navigationViewController();
    ASSERT_TRUE(main);
    EXPECT_EQ(navigation.navigationViewController(), main);
    EXPECT_EQ(main->pageStripViewController(), navigation.pageStripViewController());
    EXPECT_FALSE(main->animationViewController()) << "the app has no scene yet";
    EXPECT_EQ(main->pageStripViewControllerDataSource(), navigation.pageStripViewControllerDataSource()) << "filled by type";
    EXPECT_EQ(main->locationBarTransitionViewController(), navigation.locationBarTransitionViewController());
    EXPECT_EQ(main->refreshController(), navigation.refreshController());
    EXPECT_EQ(main->userLocationsController(), factory->assembly<NBControllerAssembly>().userLocationsController());

    auto storyboard = NBPropertyInjectingStoryboard::storyboardWithName(NBMainStoryboard::Name);
    ASSERT_TRUE(storyboard);
    auto root = std::dynamic_pointer_cast<NBRootViewController>(storyboard->instantiateViewController(NBDeckViewController::CenterViewControllerIdentifier));
    ASSERT_TRUE(root);
    root->view();
    EXPECT_EQ(main->rootViewController(), root);
    EXPECT_EQ(main->parentViewController(), root);
    EXPECT_EQ(main->view()->superview(), root->navigationContainerView());
    EXPECT_EQ(main->refreshDelegate(), std::static_pointer_cast<NBRefreshDelegate>(navigation.refreshController()));
}
