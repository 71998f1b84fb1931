// What the rest of the app uses of the forecast cards, their overlays and the layout models, each
// named as the app's other parts name it; and the composition root making them. The map card's
// types join this list with their classes.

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
#include "AppShell/Navigation/NBHasLocationListViewControllerDelegate.h"
#include "ViewControllers/ForecastCards/Bubbles/NBWeatherBubble.h"
#include "ViewControllers/ForecastCards/Bubbles/NBWeatherBubbleCell.h"
#include "ViewControllers/ForecastCards/Bubbles/NBWeatherBubblesViewController.h"
#include "ViewControllers/ForecastCards/Daily/NBDailyForecastViewController.h"
#include "ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsDataSource.h"
#include "ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsPagingViewController.h"
#include "ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsViewController.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastViewController.h"
#include "ViewControllers/ForecastCards/Landing/NBLandingScreenCircleView.h"
#include "ViewControllers/ForecastCards/Landing/NBLandingScreenViewController.h"
#include "ViewControllers/ForecastCards/LookingAhead/NBLFSOverlayViewController.h"
#include "ViewControllers/ForecastCards/LookingAhead/NBLFSOverlayViewControllerDataSource.h"
#include "ViewControllers/ForecastCards/LookingAhead/NBLFSOverlayViewControllerFactory.h"
#include "ViewControllers/ForecastCards/LookingAhead/NBLFSPagingViewConrollerFactory.h"
#include "ViewControllers/ForecastCards/LookingAhead/NBLookingAheadViewController.h"
#include "ViewControllers/ForecastCards/Map/NBMapViewController.h"
#include "ViewControllers/ForecastCards/NBLayoutModelsDataSource.h"
#include "ViewControllers/ForecastCards/NBWeatherBubblesViewControllerLayoutModel.h"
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
// A requires-expression is never run, so these checks need no card object: they hold when each
// call compiles. Passing {} accepts whatever parameter type can be made from empty braces, so a
// setter is pinned by name and argument count, not by parameter type. Since this is not inside a
// template, a missing member stops the build with a compile error instead of merely yielding
// false.
static_assert(requires(NBLandingScreenViewController& card) {
    card.setDailyDetailsPagingViewControllerFactory({});
    card.setPrecipioStripViewControllerFactory({});
    card.setAlertsPagingViewControllerFactory({});
    // The getters are only named here, without a constraint on what they return, so their result
    // types may change without failing this check.
    card.precipioButton();
    card.precipioForecast();
});
// is_base_of_v needs the full definition of the derived class, so a forward declaration would not
// do. It is also true for a private base: it proves the inheritance, not that a pointer to the
// card converts to one of the base.
static_assert(std::is_base_of_v<NBStripViewCellViewController, NBLookingAheadViewController>);
static_assert(requires(NBLookingAheadViewController& card) { card.setLfsPagingViewControllerFactory({}); });
static_assert(std::is_base_of_v<NBStripViewCellViewController, NBDailyForecastViewController>);
// Both setters and refreshImmediately must be callable from outside the class. A member inherited
// from a base counts as well, so moving one up the hierarchy keeps this check true.
static_assert(requires(NBDailyForecastViewController& card) {
    card.setDailyDetailsPagingViewControllerFactory({});
    card.setPresentationController({});
    card.refreshImmediately();
});
static_assert(std::is_base_of_v<NBStripViewCellViewController, NBSunAndMoonViewController>);
static_assert(std::is_base_of_v<NBStripViewCellViewController, NBWeatherBubblesViewController>);
static_assert(requires(NBWeatherBubblesViewController& card) {
    // The getter matters as much as the setter: the card test below reads it back to see that the
    // composition root supplied the factory.
    card.setMapOverlayViewControllerFactory({});
    card.mapOverlayViewControllerFactory();
});
static_assert(std::is_base_of_v<NBStripViewCellViewController, NBHourlyForecastViewController>);
// The last three requirements also fix the result type. same_as<bool> and same_as<int> allow no
// conversion, so returning a bool by reference, or the hour as a long or an optional, would fail
// the build.
static_assert(requires(NBHourlyForecastViewController& card) {
    card.setGoogleAnalyticsController({});
    card.googleAnalyticsController();
    card.setGraphSliderEnabled(true);
    { card.isGraphSliderEnabled() } -> std::same_as<bool>;
    { card.isOnDetailsView() } -> std::same_as<bool>;
    { card.currentlySelectedHourForGoogleAnalytics() } -> std::same_as<int>;
});
// One daily-details page and its pager, which answers the location list while on top.
static_assert(requires(NBDailyDetailsViewController& page) { { page.selectedDayIndex() } -> std::convertible_to<std::size_t>; });
static_assert(std::is_base_of_v<NBGenericPagingViewController, NBDailyDetailsPagingViewController>);
// The pager has two bases with separate roles: the paging base gives it its pages, and the
// delegate base lets it be passed wherever a location list's delegate is expected.
static_assert(std::is_base_of_v<NBHasLocationListViewControllerDelegate, NBDailyDetailsPagingViewController>);
static_assert(std::is_base_of_v<NBLocationManagementController, NBDailyDetailsDataSource>);

// The landing circle.
static_assert(requires(NBLandingScreenCircleView& circle, NBLandingScreenCircleViewDelegate& delegate, NBLandingScreenCircleView& sender) {
    // The delegate is set through {}, so an empty delegate must be an acceptable argument as far
    // as the types go.
    circle.setDelegate({});
    circle.backgroundImageView();
    circle.setCurrentConditions({});
    circle.setPrecipioForecast({});
    circle.setHasAlerts(true);
    // The callbacks receive the circle itself as an lvalue, not a pointer to it, and the
    // touch-down one also takes a bool. An implementer's override must keep these shapes.
    delegate.landingScreenCircleViewAlertButtonWasPressed(sender);
    delegate.landingScreenCircleViewTouchDown(sender, true);
    delegate.landingScreenCircleViewPressed(sender);
});

// Overlays and their factories.
static_assert(std::is_base_of_v<NBGenericPagingViewControllerFactory, NBLFSPagingViewConrollerFactory>);
// Pagers and pages come from different factory interfaces. The pager factories derive from the
// generic paging one, while the page factories derive from the one whose
// viewControllerWithUserLocation a data source's user calls for a single location, as the pager
// test below does.
static_assert(std::is_base_of_v<NBViewControllerHasUserLocationFactory, NBLFSOverlayViewControllerFactory>);
static_assert(requires(NBLFSOverlayViewController& page) {
    page.presentationController();
    page.refreshDelegate();
});
static_assert(std::is_base_of_v<NBGenericPagingViewControllerFactory, NBAlertsPagingViewControllerFactory>);
static_assert(std::is_base_of_v<NBViewControllerHasUserLocationFactory, NBAlertsViewControllerFactory>);
// Being location management controllers is what lets these data sources stand behind a pager's
// locationManagementController(), from which the pager test below casts back to the concrete
// class.
static_assert(std::is_base_of_v<NBLocationManagementController, NBAlertsViewControllerDataSource>);
static_assert(std::is_base_of_v<NBLocationManagementController, NBLFSOverlayViewControllerDataSource>);
// Apart from the animation controller, what is set here is what the pager test below reads back
// from a finished data source: the page factory, the scroll listener, the user locations and the
// opaque search screen flag.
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
    // The alert goes in as a pointer to const, so setAlert must not ask for a mutable alert.
    banner.setAlert(alert);
    banner.setExpanded(true);
    delegate.expandableAlertViewWasPressed(banner);
    delegate.expandableAlertViewWasExpanded(banner, true);
});
// With no parameter list, the check spells out the whole chain from the shared source to the
// bubbles. Nothing is evaluated, so the shared data source is not created by compiling or running
// this file.
static_assert(requires { NBLayoutModelsDataSource::sharedDataSource()->weatherBubblesViewControllerLayoutModel()->weatherBubbles(); });
// remove_cvref_t drops const and reference first, so weatherBubbles() may return by value or by
// const reference. The container and its element type must still match exactly.
static_assert(std::is_same_v<std::remove_cvref_t<decltype(std::declval<NBWeatherBubblesViewControllerLayoutModel>().weatherBubbles())>,
    std::vector<NBWeatherBubble>>);

// The bubble cell, its arrows by number.
static_assert(std::string_view(NBWeatherBubbleCell::NibName) == "NBWeatherBubbleCell");
// The numbers are spelled out so that reordering the enumerators, or inserting one between them,
// fails at compile time. None sits at -1, which leaves the real arrows to count from 0.
static_assert(int(NBWeatherBubbleCell::ArrowType::None) == -1 && int(NBWeatherBubbleCell::ArrowType::Falling) == 0
    && int(NBWeatherBubbleCell::ArrowType::Steady) == 1 && int(NBWeatherBubbleCell::ArrowType::Rising) == 2);
// The conditions are passed as a pointer and the bubble by reference. The result of
// weatherBubble() need only convert to an optional, so returning a plain bubble would pass too.
static_assert(requires(NBWeatherBubbleCell& cell, const NBWeatherBubble& bubble, const NBCurrentConditions* conditions) {
    cell.backgroundImageView();
    cell.setArrowType(NBWeatherBubbleCell::ArrowType::Rising);
    cell.setBubbleColor(plat::Color::white());
    cell.configureWithWeatherBubble(bubble, conditions);
    cell.setDeleteEnabled(true);
    { cell.weatherBubble() } -> std::convertible_to<std::optional<NBWeatherBubble>>;
});

// Both composition tests start from the same state: the view controllers installed in the factory,
// and one user location that already has a place. The tests compare against this very location
// object, so they can tell it from an equal copy.
class NBForecastCardsServicesTest : public AppCompositionTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the next line already uses the inherited factory.
        AppCompositionTest::SetUp();
        // Installation has to precede the first request for an assembly, which each test makes in
        // its opening lines.
        installViewControllers(*factory);
        location->setLocation(makeLocation("1001"));
    }
    Ptr<NBUserLocation> location = std::make_shared<NBUserLocation>();
};

// Runs one table of cards through the same steps: call the row's factory method, check the class
// and its own parts with the row's function, then check the location and refresh delegate that all
// the cards share.
TEST_F(NBForecastCardsServicesTest, TheCompositionRootMakesEachCardWithWhatItOpens)
{
    // The lookup gives a weak reference, so it is locked once and held for the whole test. The
    // assertion stops the test on null, because the loop dereferences it.
    auto cards = factory->assemblyAs<NBStripViewCellViewControllerAssembly, NBStripViewCellViewControllerFactory>().lock();
    ASSERT_TRUE(cards);
    using Make = NBStripViewCellViewControllerFactory::Card (NBStripViewCellViewControllerFactory::*)(
        const NBStripViewCellViewControllerFactory::Location&, const NBStripViewCellViewControllerFactory::ResizeDelegate&);
    struct Case {
        const char* name;
        // A pointer to member function, which works because the seven factory methods share one
        // signature. A method with other parameters could not be put in the table.
        Make make;
        // The card's class and what the composition root gives it; false when either is missing.
        std::function<bool(const Ptr<NBStripViewCellViewController>&)> made;
    };
    // The numbers in the row names only label failures; nothing compares them. The sun and moon
    // row checks the class alone, and wraps its cast in bool() because a shared_ptr converts to
    // bool only explicitly, while the stored function must return one.
    const Case cases[] = {
        { "landing (0)", &NBStripViewCellViewControllerFactory::landingScreenViewControllerWithUserLocation,
            [](const auto& card) {
                // The cast gives null when the card is of another class, and && then stops before
                // a getter is called on it. The row therefore reports false instead of crashing.
                auto landing = std::dynamic_pointer_cast<NBLandingScreenViewController>(card);
                return landing && landing->alertsPagingViewControllerFactory() && landing->precipioStripViewControllerFactory()
                    && landing->dailyDetailsPagingViewControllerFactory();
            } },
        { "looking ahead (1)", &NBStripViewCellViewControllerFactory::lookingAheadViewControllerWithUserLocation,
            [](const auto& card) {
                auto lookingAhead = std::dynamic_pointer_cast<NBLookingAheadViewController>(card);
                return lookingAhead && lookingAhead->lfsPagingViewControllerFactory();
            } },
        { "weather bubbles (2)", &NBStripViewCellViewControllerFactory::weatherBubblesViewControllerWithUserLocation,
            [](const auto& card) {
                auto bubbles = std::dynamic_pointer_cast<NBWeatherBubblesViewController>(card);
                return bubbles && bubbles->mapOverlayViewControllerFactory();
            } },
        { "hourly (3), on a phone fast enough for the slider", &NBStripViewCellViewControllerFactory::hourlyForecastViewControllerWithUserLocation,
            [](const auto& card) {
                auto hourly = std::dynamic_pointer_cast<NBHourlyForecastViewController>(card);
                // This row looks at a setting, not a factory: the slider must already be on when
                // the composition root hands the card over.
                return hourly && hourly->isGraphSliderEnabled();
            } },
        { "daily (4)", &NBStripViewCellViewControllerFactory::dailyForecastViewControllerWithUserLocation,
            [](const auto& card) {
                auto daily = std::dynamic_pointer_cast<NBDailyForecastViewController>(card);
                return daily && daily->dailyDetailsPagingViewControllerFactory();
            } },
        { "sun and moon (5)", &NBStripViewCellViewControllerFactory::sunAndMoonViewControllerWithUserLocation,
            [](const auto& card) { return bool(std::dynamic_pointer_cast<NBSunAndMoonViewController>(card)); } },
        { "map (6)", &NBStripViewCellViewControllerFactory::mapViewControllerWithUserLocation,
            [](const auto& card) {
                auto map = std::dynamic_pointer_cast<NBMapViewController>(card);
                return map && map->mapOverlayViewControllerFactory();
            } },
    };
    // Cast to the delegate interface once, so that the loop compares it with what each card
    // reports as its refresh delegate.
    auto refreshController = std::static_pointer_cast<NBRefreshDelegate>(factory->assembly<NBNavigationAssembly>().refreshController());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The parentheses around the member access are needed, since a call binds tighter than .*
        // does. The {} passes an empty resize delegate.
        auto card = ((*cards).*c.make)(location, {});
        // A null card ends the whole test, not just this row, because the lines below dereference
        // it.
        ASSERT_TRUE(card);
        EXPECT_TRUE(c.made(card));
        // Compares pointers: the card must hold the location object it was given.
        EXPECT_EQ(card->userLocation(), location);
        EXPECT_EQ(card->refreshDelegate(), refreshController);
    }
}

// Follows each pager down to one page: pager, its data source, the data source's page factory,
// then the page made for the fixture's location. Each link is asserted before it is followed where
// a null would otherwise be dereferenced through a cast.
TEST_F(NBForecastCardsServicesTest, TheCompositionRootMakesBothPagersOverTheirPages)
{
    auto& navigation = factory->assembly<NBNavigationAssembly>();
    EXPECT_TRUE(navigation.navigationViewController()->alertsPagingViewControllerFactory());

    struct Case {
        const char* name;
        Ptr<NBPresentableViewController> pager;
        // Which family the row belongs to; it is the expected answer for the class checks at the
        // end of the loop.
        bool alerts;
    };
    // Both pagers are made while this table is filled, so they exist side by side before the first
    // one is checked.
    const Case cases[] = {
        { "alerts", factory->assembly<NBAlertsPagingViewControllerAssembly>().genericPagingViewControllerWithUserLocation(location), true },
        { "looking ahead", factory->assembly<NBLFSPagingViewControllerAssembly>().genericPagingViewControllerWithUserLocation(location), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto pager = std::dynamic_pointer_cast<NBGenericPagingViewController>(c.pager);
        ASSERT_TRUE(pager);
        EXPECT_EQ(pager->initialUserLocation(), location);
        // Both rows compare with the navigation assembly's handler, so the two pagers must share
        // that one instance and not own one each.
        EXPECT_EQ(pager->pullToRefreshGestureHandler(), navigation.pullToRefreshGestureHandler());
        auto dataSource = pager->locationManagementController();
        ASSERT_TRUE(dataSource);
        EXPECT_TRUE(dataSource->opaqueLocationSearchScreen());
        // The data source serves as its own delegate. The dynamic cast finds the delegate
        // interface on the same object, and the comparison shows that the two pointers meet there.
        EXPECT_EQ(dataSource->delegate(), std::dynamic_pointer_cast<NBLocationListManagementControllerDelegate>(dataSource));
        EXPECT_TRUE(dataSource->userLocationsController());
        EXPECT_TRUE(dataSource->scrollListenerController());
        auto page = dataSource->viewControllerHasUserLocationFactory()->viewControllerWithUserLocation(location);
        auto card = std::dynamic_pointer_cast<NBStripViewCellViewController>(page);
        ASSERT_TRUE(card);
        // Each row is checked both ways. For "looking ahead", alerts is false, so the page must
        // not be an alerts page and, on the next line, must be a looking-ahead one; a page of
        // neither class fails as well.
        EXPECT_EQ(bool(std::dynamic_pointer_cast<NBAlertsViewController>(page)), c.alerts);
        EXPECT_EQ(bool(std::dynamic_pointer_cast<NBLFSOverlayViewController>(page)), !c.alerts);
        EXPECT_EQ(bool(std::dynamic_pointer_cast<NBAlertsViewControllerDataSource>(dataSource)), c.alerts);
        EXPECT_EQ(card->refreshDelegate(), std::static_pointer_cast<NBRefreshDelegate>(navigation.refreshController()));
        EXPECT_EQ(card->userLocation(), location);
    }
}

// The bubble kinds by number, as stored and as the other parts read them.
TEST(NBForecastCardsServicesBubbleKinds, EachKindHasItsNumber)
{
    const std::pair<NBWeatherBubble::Kind, std::int32_t> kinds[] = {
        { NBWeatherBubble::Map, 0 }, { NBWeatherBubble::Humidity, 1 }, { NBWeatherBubble::UVIndex, 2 }, { NBWeatherBubble::WindSpeed, 3 },
        { NBWeatherBubble::WindGusts, 4 }, { NBWeatherBubble::WindDirection, 5 }, { NBWeatherBubble::CloudCover, 6 },
        { NBWeatherBubble::DewPoint, 7 }, { NBWeatherBubble::Pressure, 8 }, { NBWeatherBubble::Visibility, 9 },
    };
    // Ten rows must equal KindCount, so a kind added to the enumeration without a row here fails
    // the test.
    ASSERT_EQ(std::size(kinds), std::size_t(NBWeatherBubble::KindCount));
    for (const auto& [kind, number] : kinds) {
        EXPECT_EQ(NBWeatherBubble(kind).type(), number);
        // The way back from number to kind gives an optional. If it is empty, the fallback made
        // from -1, a number no row expects, fails the comparison without dereferencing nothing.
        EXPECT_EQ(NBWeatherBubble::withType(number).value_or(NBWeatherBubble(-1)).type(), number);
    }
}

}
