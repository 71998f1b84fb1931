// What the rest of the app uses of the forecast cards, their overlays and the layout models, each
// named as the app's other parts name it; and the composition root making them. The hourly,
// bubbles, daily-details and map types join this list with their classes.

#include "AppShell/Launch/NBAlertsPagingViewControllerAssembly.h"
#include "AppShell/Launch/NBLFSPagingViewControllerAssembly.h"
#include "AppShell/Launch/NBNavigationAssembly.h"
#include "AppShell/Launch/NBStripViewCellViewControllerAssembly.h"
#include "AppShell/Navigation/NBExpandableAlertViewDelegate.h"
#include "AppShell/Navigation/NBNavigationViewController.h"
#include "AppShell/Presentation/NBGenericPagingViewController.h"
#include "AppShell/Refresh/NBRefreshController.h"
#include "AppShell/Refresh/NBPullToRefreshGestureHandler.h"
#include "Locations/NBUserLocation.h"
#include "ViewControllers/ForecastCards/Alerts/NBAlertsPagingViewControllerFactory.h"
#include "ViewControllers/ForecastCards/Alerts/NBAlertsViewController.h"
#include "ViewControllers/ForecastCards/Alerts/NBAlertsViewControllerDataSource.h"
#include "ViewControllers/ForecastCards/Alerts/NBAlertsViewControllerFactory.h"
#include "ViewControllers/ForecastCards/Alerts/NBExpandableAlertView.h"
#include "ViewControllers/ForecastCards/Daily/NBDailyForecastViewController.h"
#include "ViewControllers/ForecastCards/Landing/NBLandingScreenCircleView.h"
#include "ViewControllers/ForecastCards/Landing/NBLandingScreenViewController.h"
#include "ViewControllers/ForecastCards/LookingAhead/NBLFSOverlayViewController.h"
#include "ViewControllers/ForecastCards/LookingAhead/NBLFSOverlayViewControllerDataSource.h"
#include "ViewControllers/ForecastCards/LookingAhead/NBLFSOverlayViewControllerFactory.h"
#include "ViewControllers/ForecastCards/LookingAhead/NBLFSPagingViewConrollerFactory.h"
#include "ViewControllers/ForecastCards/LookingAhead/NBLookingAheadViewController.h"
#include "ViewControllers/ForecastCards/NBLayoutModelsDataSource.h"
#include "ViewControllers/ForecastCards/Precipio/NBPrecipioStripViewController.h"
#include "ViewControllers/ForecastCards/SunAndMoon/NBSunAndMoonViewController.h"
#include "ViewControllers/NBViewControllersInstallation.h"
#include "tests/AppShell/AppShellTest.h"

using namespace veldrin::test;

namespace {

template<class T>
using Ptr = std::shared_ptr<T>;

// Cards, each a card base with its properties.
static_assert(std::is_base_of_v<NBStripViewCellViewController, NBLandingScreenViewController>);
static_assert(requires(NBLandingScreenViewController& card) {
    card.setDailyDetailsPagingViewControllerFactory({});
    card.setPrecipioStripViewControllerFactory({});
    card.setAlertsPagingViewControllerFactory({});
    card.precipioButton();
    card.precipioForecast();
});
static_assert(std::is_base_of_v<NBStripViewCellViewController, NBLookingAheadViewController>);
static_assert(requires(NBLookingAheadViewController& card) { card.setLfsPagingViewControllerFactory({}); });
static_assert(std::is_base_of_v<NBStripViewCellViewController, NBDailyForecastViewController>);
static_assert(requires(NBDailyForecastViewController& card) {
    card.setDailyDetailsPagingViewControllerFactory({});
    card.setPresentationController({});
    card.refreshImmediately();
});
static_assert(std::is_base_of_v<NBStripViewCellViewController, NBSunAndMoonViewController>);

// The landing circle.
static_assert(requires(NBLandingScreenCircleView& circle, NBLandingScreenCircleViewDelegate& delegate, NBLandingScreenCircleView& sender) {
    circle.setDelegate({});
    circle.backgroundImageView();
    circle.setCurrentConditions({});
    circle.setPrecipioForecast({});
    circle.setHasAlerts(true);
    delegate.landingScreenCircleViewAlertButtonWasPressed(sender);
    delegate.landingScreenCircleViewTouchDown(sender, true);
    delegate.landingScreenCircleViewPressed(sender);
});

// Overlays and their factories.
static_assert(std::is_base_of_v<NBGenericPagingViewControllerFactory, NBLFSPagingViewConrollerFactory>);
static_assert(std::is_base_of_v<NBViewControllerHasUserLocationFactory, NBLFSOverlayViewControllerFactory>);
static_assert(requires(NBLFSOverlayViewController& page) {
    page.presentationController();
    page.refreshDelegate();
});
static_assert(std::is_base_of_v<NBGenericPagingViewControllerFactory, NBAlertsPagingViewControllerFactory>);
static_assert(std::is_base_of_v<NBViewControllerHasUserLocationFactory, NBAlertsViewControllerFactory>);
static_assert(std::is_base_of_v<NBLocationManagementController, NBAlertsViewControllerDataSource>);
static_assert(std::is_base_of_v<NBLocationManagementController, NBLFSOverlayViewControllerDataSource>);
static_assert(requires(NBAlertsViewControllerDataSource& source) {
    source.setViewControllerHasUserLocationFactory({});
    source.setScrollListenerController({});
    source.setUserLocationsController({});
    source.setAnimationViewController({});
    source.opaqueLocationSearchScreen();
});
static_assert(requires(NBPrecipioStripViewController& overlay) { overlay.updateForNewUserLocation({}); });

// The banner and the layout models.
static_assert(requires(NBExpandableAlertView& banner, NBExpandableAlertViewDelegate& delegate, const NBAlert* alert) {
    banner.setDelegate({});
    banner.delegate();
    banner.setAlert(alert);
    banner.setExpanded(true);
    delegate.expandableAlertViewWasPressed(banner);
    delegate.expandableAlertViewWasExpanded(banner, true);
});
static_assert(requires { NBLayoutModelsDataSource::sharedDataSource()->weatherBubblesViewControllerLayoutModel(); });

class NBForecastCardsServicesTest : public AppCompositionTest {
protected:
    void SetUp() override
    {
        AppCompositionTest::SetUp();
        installViewControllers(*factory);
        location->setLocation(makeLocation("1001"));
    }
    Ptr<NBUserLocation> location = std::make_shared<NBUserLocation>();
};

TEST_F(NBForecastCardsServicesTest, TheCompositionRootMakesTheLookingAheadCardAndBothPagers)
{
    auto cards = factory->assemblyAs<NBStripViewCellViewControllerAssembly, NBStripViewCellViewControllerFactory>().lock();
    ASSERT_TRUE(cards);
    auto lookingAhead = std::dynamic_pointer_cast<NBLookingAheadViewController>(cards->lookingAheadViewControllerWithUserLocation(location, {}));
    ASSERT_TRUE(lookingAhead) << "card number 1";
    EXPECT_TRUE(lookingAhead->lfsPagingViewControllerFactory());
    EXPECT_TRUE(lookingAhead->refreshDelegate());
    auto landing = std::dynamic_pointer_cast<NBLandingScreenViewController>(cards->landingScreenViewControllerWithUserLocation(location, {}));
    ASSERT_TRUE(landing);
    EXPECT_TRUE(landing->alertsPagingViewControllerFactory());

    auto& navigation = factory->assembly<NBNavigationAssembly>();
    EXPECT_TRUE(navigation.navigationViewController()->alertsPagingViewControllerFactory());

    struct Case {
        const char* name;
        Ptr<NBPresentableViewController> pager;
        bool alerts;
    };
    const Case cases[] = {
        { "alerts", factory->assembly<NBAlertsPagingViewControllerAssembly>().genericPagingViewControllerWithUserLocation(location), true },
        { "looking ahead", factory->assembly<NBLFSPagingViewControllerAssembly>().genericPagingViewControllerWithUserLocation(location), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto pager = std::dynamic_pointer_cast<NBGenericPagingViewController>(c.pager);
        ASSERT_TRUE(pager);
        EXPECT_EQ(pager->initialUserLocation(), location);
        EXPECT_EQ(pager->pullToRefreshGestureHandler(), navigation.pullToRefreshGestureHandler());
        auto dataSource = pager->locationManagementController();
        ASSERT_TRUE(dataSource);
        EXPECT_TRUE(dataSource->opaqueLocationSearchScreen());
        EXPECT_EQ(dataSource->delegate(), std::dynamic_pointer_cast<NBLocationListManagementControllerDelegate>(dataSource));
        EXPECT_TRUE(dataSource->userLocationsController());
        EXPECT_TRUE(dataSource->scrollListenerController());
        auto page = dataSource->viewControllerHasUserLocationFactory()->viewControllerWithUserLocation(location);
        auto card = std::dynamic_pointer_cast<NBStripViewCellViewController>(page);
        ASSERT_TRUE(card);
        EXPECT_EQ(bool(std::dynamic_pointer_cast<NBAlertsViewController>(page)), c.alerts);
        EXPECT_EQ(bool(std::dynamic_pointer_cast<NBLFSOverlayViewController>(page)), !c.alerts);
        EXPECT_EQ(bool(std::dynamic_pointer_cast<NBAlertsViewControllerDataSource>(dataSource)), c.alerts);
        EXPECT_EQ(card->refreshDelegate(), std::static_pointer_cast<NBRefreshDelegate>(navigation.refreshController()));
        EXPECT_EQ(card->userLocation(), location);
    }
}

}
