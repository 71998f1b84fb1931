/*
 * Checks how the loaded factory puts a location page together: which parts belong to one page and
 * which are shared with the rest of the app. Pages are requested through pageFor(), which goes
 * through the same assembly that the page strip's data source uses as its page factory. The first
 * test compares two pages for one location, part by part. The second drives a page without cards
 * through load, reload, sizing and saving, then releases it to see that nothing keeps it alive and
 * that the user's card order survives.
 */
#include "AppShell/Launch/NBComponentFactory.h"
#include "AppShell/Launch/NBNavigationAssembly.h"
#include "AppShell/Launch/NBNecessaryEvilsAssembly.h"
#include "AppShell/Launch/NBStartupController.h"
#include "AppShell/Launch/NBStripViewCellViewControllerAssembly.h"
#include "AppShell/Launch/NBWeatherStripViewControllerAssembly.h"
#include "AppShell/Navigation/NBLocationPage.h"
#include "AppShell/Strips/NBResizableViewControllerDelegate.h"
#include "AppShell/Strips/NBScrollListenerController.h"
#include "AppShell/Strips/NBStripViewController.h"
#include "AppShell/Strips/NBWeatherStripViewController.h"
#include "Locations/Preferences/NBUserPreferences.h"
#include "tests/AppShell/AppShellTest.h"
#include "tests/AppShell/Strips/NBTestCard.h"

using namespace veldrin::test;

// The location pages as the composition root makes them for the page strip.
class NBWeatherStripCompositionTest : public AppCompositionTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, because the factory loaded next is inherited from the base
        // fixture.
        AppCompositionTest::SetUp();
        factory->load();
    }

    std::shared_ptr<NBWeatherStripViewController> pageFor(const std::shared_ptr<NBUserLocation>& location)
    {
        // Gives null if the assembly returns some other kind of controller, which the first test
        // catches with its ASSERT_TRUE checks.
        return std::dynamic_pointer_cast<NBWeatherStripViewController>(
            factory->assembly<NBWeatherStripViewControllerAssembly>().viewControllerWithUserLocation(location));
    }

};

TEST_F(NBWeatherStripCompositionTest, EachPageHasItsOwnVerticalStripAndSharesTheCardFactoryListenersAndCoordinator)
{
    EXPECT_TRUE(factory->configurationErrors().empty()) << factory->configurationErrors().front();
    auto zurich = makeTestUserLocation("ZRH");
    // Both pages are asked for with the same location object, so getting two different pages shows
    // that they are not cached by location.
    auto first = pageFor(zurich);
    auto second = pageFor(zurich);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_NE(first, second) << "per request";
    EXPECT_EQ(first->userLocation(), zurich);

    auto strip = first->stripViewController();
    ASSERT_TRUE(strip);
    // Going up to the plain controller type first makes the dynamic cast start from what a holder
    // of an ordinary view controller has, so it checks that the page interface can be found at run
    // time.
    auto asPage = std::dynamic_pointer_cast<NBLocationPage>(std::static_pointer_cast<plat::ViewController>(first));
    ASSERT_TRUE(asPage) << "the page data source drives it as a location page";
    EXPECT_EQ(asPage->verticalStripViewController(), strip);
    EXPECT_NE(strip, second->stripViewController());
    // The page's vertical strip must not be the horizontal one that holds the pages, although both
    // have the same class.
    EXPECT_NE(strip, factory->assembly<NBNavigationAssembly>().pageStripViewController());
    EXPECT_FALSE(strip->isHorizontal());
    EXPECT_EQ(strip->dataSource().get(), static_cast<NBStripViewControllerDataSource*>(first.get()));
    EXPECT_EQ(strip->delegate().get(), static_cast<NBStripViewControllerDelegate*>(first.get()));
    ASSERT_TRUE(first->resizeDelegate());
    EXPECT_EQ(first->resizeDelegate()->stripViewController(), strip);

    auto& cellAssembly = factory->assembly<NBStripViewCellViewControllerAssembly>();
    // The card factory is the assembly itself, so pages hold no card factory of their own.
    EXPECT_EQ(first->stripViewCellViewControllerFactory().get(), static_cast<NBStripViewCellViewControllerFactory*>(&cellAssembly));
    auto listeners = factory->assembly<NBNecessaryEvilsAssembly>().weatherStripViewControllerScrollListener();
    EXPECT_EQ(first->scrollListenerController(), listeners);
    EXPECT_EQ(second->scrollListenerController(), listeners);
    EXPECT_EQ(first->refreshController(), factory->assembly<NBNavigationAssembly>().refreshController());
    EXPECT_FALSE(first->animationViewController()) << "the app has no scene yet";
}

TEST_F(NBWeatherStripCompositionTest, APageOfTheAppShowsNoCardsUntilTheCardsArePartOfTheAppAndGoesWhenReleased)
{
    auto preferences = NBUserPreferences::sharedUserPreferences();
    preferences->saveViewControllerOrder({ "NBMapViewController", "NBLandingScreenViewController" });
    // A weak pointer, so that watching the page does not keep it alive. The inner block holds the
    // strong one, and leaving it must destroy the page.
    std::weak_ptr<NBWeatherStripViewController> weakPage;
    {
        auto page = pageFor(makeTestUserLocation("ZRH"));
        // The view is asked for before the reload, so the strip is filled on a page that has
        // already loaded.
        page->view();
        page->stripViewController()->reloadData();
        ASSERT_TRUE(page->viewControllers());
        EXPECT_TRUE(page->viewControllers()->empty());
        EXPECT_TRUE(page->stripViewController()->viewControllersInStrip().empty());
        page->updateSizeAndPlacementOfViewControllers();
        // Saving with no cards is the risky step: writing the empty list would wipe the order. The
        // final check expects ids 0 to 6 once each with 6 still in front.
        page->persistSizeAndPlacementOfViewControllers();
        weakPage = page;
    }
    EXPECT_TRUE(weakPage.expired()) << "the factory keeps no page";
    EXPECT_EQ(preferences->retrieveViewControllerOrder(), (std::vector<std::int64_t> { 6, 0, 1, 2, 3, 4, 5 }))
        << "a page without cards keeps the user's order";
}
