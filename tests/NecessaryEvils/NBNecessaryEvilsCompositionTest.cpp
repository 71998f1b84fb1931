// The app's object graph with the tracker installed: one tracker, handed to everything that
// reports, and its listener in the card strips' fan-out.

#include "NecessaryEvils/NBNecessaryEvilsInstallation.h"
#include "NecessaryEvils/Tracking/NBAnalyticsController.h"
#include "NecessaryEvils/Tracking/NBAnalyticsScrollListenerDelegate.h"

#include "Animations/EasterEggs/NBEasterEggsController.h"
#include "Animations/EasterEggs/NBWeatherStripEasterEggScrollListenerDelegate.h"
#include "AppShell/Launch/NBControllerAssembly.h"
#include "AppShell/Launch/NBDailyDetailsPagingViewControllerAssembly.h"
#include "AppShell/Launch/NBNavigationAssembly.h"
#include "AppShell/Launch/NBNecessaryEvilsAssembly.h"
#include "AppShell/Launch/NBStripViewCellViewControllerAssembly.h"
#include "AppShell/Launch/NBViewControllerAssembly.h"
#include "AppShell/Navigation/NBMainScreenLocationBarDelegate.h"
#include "AppShell/Navigation/NBNavigationViewController.h"
#include "AppShell/Strips/NBScrollListenerController.h"
#include "Locations/NBUserLocation.h"
#include "Locations/Search/NBEasterEggChecking.h"
#include "Locations/Search/NBSearchViewController.h"
#include "Platform/Services/Analytics.h"
#include "ViewControllers/ForecastCards/Daily/NBDailyForecastViewController.h"
#include "ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsDataSource.h"
#include "ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsPagingViewController.h"
#include "ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsViewController.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastViewController.h"
#include "ViewControllers/ForecastCards/Precipio/NBPrecipioStripViewController.h"
#include "ViewControllers/Menu/NBMenuViewController.h"
#include "ViewControllers/NBViewControllersInstallation.h"
#include "NecessaryEvils/Ads/NBAdScrollListenerDelegate.h"
#include "AppShell/Presentation/NBPresentationListenerController.h"
#include "AppShell/Presentation/NBAdRequesting.h"
#include "AppShell/Presentation/NBMainScreenPresentationDelegate.h"
#include "AppShell/Launch/NBMainStoryboard.h"
#include "AppShell/Launch/NBPropertyInjectingStoryboard.h"
#include "Platform/Foundation/Log.h"
#include "Platform/UI/Storyboard.h"
#include "Platform/UI/Window.h"
#include "AppShell/Presentation/NBStackablePresentationController.h"
#include "tests/AppShell/AppShellTest.h"

#include <algorithm>
#include <mutex>

using namespace veldrin::test;

// Each test here starts from an installed but not yet loaded factory. The tests call load()
// themselves, check for configuration errors and only then ask the assemblies for objects.
class NBNecessaryEvilsCompositionTest : public AppCompositionTest {
protected:
    void SetUp() override
    {
        // The base step comes first because the two installers below dereference factory, which
        // this class never creates itself.
        AppCompositionTest::SetUp();
        // The shared Analytics object belongs to the process, not to one test, so it is reset on
        // both sides of each test. Otherwise hits from one test could show up in another that
        // reads sentHits().
        plat::Analytics::resetShared();
        installViewControllers(*factory);
        installNecessaryEvils(*factory);
    }
    void TearDown() override
    {
        // Teardown mirrors the setup: the shared object is reset while the base fixture is still
        // up, and the base goes last.
        plat::Analytics::resetShared();
        AppCompositionTest::TearDown();
    }
};

// The easter eggs as delivered: one switchboard, switched off, held by the search screens, the
// refresh control and the card strips' listener, last in the strips' fan-out.
TEST_F(NBNecessaryEvilsCompositionTest, TheEasterEggSwitchboardIsMadeOnceSwitchedOffAndHeldByItsUsers)
{
    factory->load();
    // The streamed front() is evaluated only when the assertion fails, that is when the list has
    // at least one entry. A failure stops the test before it touches a half-configured graph.
    ASSERT_TRUE(factory->configurationErrors().empty()) << factory->configurationErrors().front();
    auto& controllers = factory->assembly<NBControllerAssembly>();
    auto& navigation = factory->assembly<NBNavigationAssembly>();
    // The cast gives null if the assembly supplies some other implementation, so the assertion
    // below also pins the concrete type. The tests that follow need that type for isEnabled() and
    // the collaborator getters.
    auto eggs = std::dynamic_pointer_cast<NBEasterEggsController>(controllers.easterEggsController());
    ASSERT_TRUE(eggs);
    // Asking the assembly a second time and comparing pointers shows that the object is shared
    // rather than built per call.
    EXPECT_EQ(controllers.easterEggsController(), eggs) << "one per process";
    EXPECT_FALSE(eggs->isEnabled());
    // The collaborators are compared by identity with what the assemblies hand out, so an equal
    // but separate instance would fail.
    EXPECT_EQ(eggs->presentationController(), navigation.presentationController());
    EXPECT_EQ(eggs->userLocationsController(), controllers.userLocationsController());

    auto& viewControllers = factory->assembly<NBViewControllerAssembly>();
    for (const auto& screen : { viewControllers.locationSearchViewController(), viewControllers.pinpointSearchViewController() }) {
        ASSERT_TRUE(screen);
        // The screens know the switchboard only through the checking interface, so the concrete
        // pointer is cast up before the comparison.
        EXPECT_EQ(screen->easterEggsController(), std::static_pointer_cast<NBEasterEggChecking>(eggs));
        EXPECT_FALSE(screen->easterEggsController()->isEasterEgg("DDWWSASABB")) << "switched off";
    }
    EXPECT_EQ(navigation.navigationViewController()->easterEggsController(), eggs);

    const auto& listeners = factory->assembly<NBNecessaryEvilsAssembly>().weatherStripViewControllerScrollListener()->scrollListeners();
    // This has to be an assertion that stops the test, since index 2 is read right below.
    ASSERT_EQ(listeners.size(), 3u);
    // Position matters here: index 2 is the last of three, so a listener added or moved in the
    // fan-out breaks this line even if all the right objects are present.
    auto strip = std::dynamic_pointer_cast<NBWeatherStripEasterEggScrollListenerDelegate>(listeners[2]);
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->easterEggsController(), eggs);
}

TEST_F(NBNecessaryEvilsCompositionTest, TheOneTrackerReachesEveryReporterAndTheStripsListener)
{
    factory->load();
    ASSERT_TRUE(factory->configurationErrors().empty()) << factory->configurationErrors().front();
    auto& evils = factory->assembly<NBNecessaryEvilsAssembly>();
    // The concrete pointer is kept for the whole test: further down it is cast to each reporting
    // interface in turn and compared with what the screens hold.
    auto tracker = std::dynamic_pointer_cast<NBAnalyticsController>(evils.analyticsController());
    ASSERT_TRUE(tracker);
    EXPECT_EQ(evils.analyticsController(), evils.analyticsController()) << "one per process";
    EXPECT_EQ(tracker->userLocationsController(), factory->assembly<NBControllerAssembly>().userLocationsController());

    // The shell: the location bar's delegate, filled by type.
    EXPECT_EQ(factory->assembly<NBNavigationAssembly>().locationBarDelegate()->analyticsController(), evils.analyticsController());

    // The card strips' fan-out holds the ad listener (2 s), the one analytics listener and the
    // easter-egg listener; each page strip's fan-out holds an ad listener of its own (at once).
    const auto& listeners = evils.weatherStripViewControllerScrollListener()->scrollListeners();
    // The expected order is ads at 0, analytics at 1 and easter eggs at 2. Indexes 0 and 1 are
    // read in this test, the latter only after the presentation checks.
    ASSERT_EQ(listeners.size(), 3u);
    auto cardAds = std::dynamic_pointer_cast<NBAdScrollListenerDelegate>(listeners[0]);
    ASSERT_TRUE(cardAds);
    EXPECT_EQ(cardAds->secondsToWaitBeforeAdCall(), 2);
    EXPECT_EQ(cardAds->adController(), evils.adController());
    EXPECT_EQ(cardAds->precipioRevenueSharingController(), evils.precipioRevenueSharingController());
    // The same getter is called twice on purpose. The two results must hold different listeners,
    // which shows that a page strip does not share its ad listener with another strip, while the
    // ad controller behind it is still the common one.
    auto pagesA = evils.horizontalStripViewControllerScrollListener();
    auto pagesB = evils.horizontalStripViewControllerScrollListener();
    ASSERT_EQ(pagesA->scrollListeners().size(), 1u);
    ASSERT_EQ(pagesB->scrollListeners().size(), 1u);
    EXPECT_NE(pagesA->scrollListeners()[0], pagesB->scrollListeners()[0]);
    auto pageAds = std::dynamic_pointer_cast<NBAdScrollListenerDelegate>(pagesA->scrollListeners()[0]);
    ASSERT_TRUE(pageAds);
    EXPECT_EQ(pageAds->secondsToWaitBeforeAdCall(), 0);
    EXPECT_EQ(pageAds->adController(), evils.adController());

    // The main screen's presentation delegate reaches the ads and the tracker.
    auto presentation = factory->assembly<NBNavigationAssembly>().presentationControllerDelegate();
    // The pointer is converted to the listener type and tested for null in one step, and its scope
    // ends with the else branch. A null records a failure without leaving the test, so the checks
    // on the strips, cards and menu still run.
    if (std::shared_ptr<NBPresentationListenerController> listener = presentation) {
        EXPECT_EQ(listener->adController(), evils.adController());
        EXPECT_EQ(listener->precipioRevenueSharingController(), evils.precipioRevenueSharingController());
        EXPECT_EQ(listener->googleAnalyticsController(), evils.analyticsController());
    } else {
        ADD_FAILURE() << "no presentation listener";
    }

    auto listener = std::dynamic_pointer_cast<NBAnalyticsScrollListenerDelegate>(listeners[1]);
    ASSERT_TRUE(listener);
    EXPECT_EQ(listener->analyticsController(), tracker);

    // The cards and the overlays they open.
    auto location = std::make_shared<NBUserLocation>();
    // The card, strip and pager factories below all take a user location, so one with a place set
    // is built by hand. It is not saved through the locations controller.
    location->setLocation(makeLocation("1001"));
    // The cards' assembly is reached through its factory interface, and lock() turns the handle
    // into an owning pointer for the calls below.
    auto cards = factory->assemblyAs<NBStripViewCellViewControllerAssembly, NBStripViewCellViewControllerFactory>().lock();
    auto hourly = std::dynamic_pointer_cast<NBHourlyForecastViewController>(cards->hourlyForecastViewControllerWithUserLocation(location, {}));
    auto daily = std::dynamic_pointer_cast<NBDailyForecastViewController>(cards->dailyForecastViewControllerWithUserLocation(location, {}));
    ASSERT_TRUE(hourly && daily);
    // Each card holds the tracker through its own narrow interface. Casting the one tracker to
    // that interface and comparing pointers proves both that it implements the interface and that
    // no second tracker was made.
    EXPECT_EQ(hourly->googleAnalyticsController(), std::static_pointer_cast<NBHourlyForecastAnalytics>(tracker));
    EXPECT_EQ(daily->googleAnalyticsController(), std::static_pointer_cast<NBDailyForecastAnalytics>(tracker));

    auto precipio = std::dynamic_pointer_cast<NBPrecipioStripViewController>(
        factory->assembly<NBViewControllerAssembly>().precipioStripViewControllerWithUserLocation(location));
    ASSERT_TRUE(precipio);
    EXPECT_EQ(precipio->analytics(), std::static_pointer_cast<NBPrecipioAnalytics>(tracker));

    auto pager = factory->assembly<NBDailyDetailsPagingViewControllerAssembly>().dailyDetailsPagingViewControllerWithUserLocation(location, nullptr);
    ASSERT_TRUE(pager);
    // The pages are not built by the pager itself: its location management controller is the data
    // source, which in turn carries the page factory. The test walks that chain so that it checks
    // a page made the way the pager's own source makes it.
    auto dataSource = std::dynamic_pointer_cast<NBDailyDetailsDataSource>(pager->locationManagementController());
    // The data source is tested before its factory, as && stops at the first null.
    ASSERT_TRUE(dataSource && dataSource->pageFactory());
    auto page = std::dynamic_pointer_cast<NBDailyDetailsViewController>(dataSource->pageFactory()->viewControllerWithUserLocation(location));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->analytics(), std::static_pointer_cast<NBDailyDetailsAnalytics>(tracker));

    // The side menu reports its screen view through the same tracker.
    auto menu = std::dynamic_pointer_cast<NBMenuViewController>(factory->assembly<NBNavigationAssembly>().menuViewController());
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->googleAnalyticsController(), std::static_pointer_cast<NBAnalyticsReporting>(tracker));
}

// The daily details as the landing card opens them, through the app's presenter on the main
// screen: one screen view per opening, named without a word of doubt.
TEST_F(NBNecessaryEvilsCompositionTest, OpeningTheDailyDetailsReportsOneScreenView)
{
    factory->load();
    ASSERT_TRUE(factory->configurationErrors().empty()) << factory->configurationErrors().front();
    auto locations = factory->assembly<NBControllerAssembly>().userLocationsController();
    // The location is saved through the real controller before the main screen is instantiated, so
    // the screen comes up with a place already stored.
    auto zurich = locations->saveLocationWithLocation(makeLocation("1000", 47.37, 8.54, "CH", std::nullopt, "Zurich"), std::nullopt);
    auto deck = NBPropertyInjectingStoryboard::storyboardWithName(NBMainStoryboard::Name)->instantiateInitialViewController();
    auto window = plat::Window::create({ 0, 0, 320, 568 });
    window->setRootViewController(deck);
    window->makeKeyAndVisible();
    plat::Window::layoutVisibleWindows();
    // The main screen is given time to settle before anything is counted, so that what it reports
    // on appearing falls before the baseline taken below.
    advance(0.1);

    // The log listener may be called on another thread than the test's, so both the writes and the
    // final read of warnings take this mutex.
    std::mutex mutex;
    std::vector<std::string> warnings;
    plat::log::setListener([&](plat::log::Level level, const std::string& line) {
        if (level == plat::log::Level::Warning) {
            std::lock_guard lock(mutex);
            warnings.push_back(line);
        }
    });
    // Returns the names of all screen views sent so far, not just new ones, so callers must
    // subtract an earlier count. A hit without "t" or "cd" is skipped: contains() guards at(),
    // which would throw on a missing key, and the iterator is dereferenced only after the end
    // check.
    auto screenViews = [] {
        std::vector<std::string> names;
        for (const auto& hit : plat::Analytics::shared()->sentHits()) {
            auto name = hit.find("cd");
            if (hit.contains("t") && hit.at("t") == "screenview" && name != hit.end())
                names.push_back(name->second);
        }
        return names;
    };
    auto before = screenViews().size();
    auto pager = factory->assembly<NBDailyDetailsPagingViewControllerAssembly>().dailyDetailsPagingViewControllerWithUserLocation(zurich, nullptr);
    ASSERT_TRUE(pager);
    auto presenter = factory->assembly<NBNavigationAssembly>().presentationController();
    presenter->overlayViewController(pager, 3, 0);
    // Runs 120 steps of 1/60 s, two seconds in all, so that the presentation advances frame by
    // frame instead of in one jump.
    for (int i = 0; i < 120; ++i)
        advance(1.0 / 60);
    // isViewLoaded() is asked first, so view() is not called on a pager whose view was never
    // loaded.
    ASSERT_TRUE(pager->isViewLoaded() && pager->view()->window()) << "the overlay is on screen";

    auto views = screenViews();
    // Drops the names counted before the opening. With 2 names before and 3 after, for example,
    // only the third is left to check.
    views.erase(views.begin(), views.begin() + static_cast<std::ptrdiff_t>(before));
    // Exactly one is required: 0 would mean that the opening went unreported, 2 that two places
    // report it.
    EXPECT_EQ(std::ranges::count(views, std::string("Daily Details Overlay")), 1) << ::testing::PrintToString(views);
    // Flushing comes before the listener is removed, so that lines still queued reach it. The
    // mutex is taken only after both steps, because the listener locks it too and could block a
    // flush made under the lock.
    plat::log::flush();
    plat::log::setListener({});
    std::lock_guard lock(mutex);
    EXPECT_TRUE(std::ranges::none_of(warnings, [](const std::string& line) { return line.find("couldn't determine specific type") != std::string::npos; }))
        << ::testing::PrintToString(warnings);
    window->setRootViewController(nullptr);
}
