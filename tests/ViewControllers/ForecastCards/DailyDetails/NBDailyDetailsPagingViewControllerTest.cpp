#include "ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsPagingViewController.h"

#include "AppShell/Launch/NBDailyDetailsPagingViewControllerAssembly.h"
#include "AppShell/Launch/NBNavigationAssembly.h"
#include "AppShell/Refresh/NBPullToRefreshGestureHandler.h"
#include "AppShell/Refresh/NBRefreshController.h"
#include "AppShell/Strips/NBStripViewController.h"
#include "Locations/NBUserLocation.h"
#include "NBKit/Refresh/NBRefreshableHelper.h"
#include "Locations/NBUserLocationsController.h"
#include "Platform/Net/HTTPTransport.h"
#include "Platform/UI/LayerRenderer.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/TouchScript.h"
#include "Platform/UI/Window.h"
#include "ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsDataSource.h"
#include "ViewControllers/NBViewControllersInstallation.h"
#include "UIToolkit/NBSkyTextHalo.h"
#include "tests/AppShell/AppShellTest.h"
#include "tests/AppShell/Refresh/NBRefreshUserInterfaceTestSupport.h"
#include "tests/Support/FakeTransport.h"
#include "tests/Support/TextContrast.h"
#include "tests/ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace veldrin::test;

namespace {

using Model = NBDailyDetailsViewControllerLayoutModel;

/// Makes real pages, which fetch their days from the transport.
class DetailsPageFactory : public NBViewControllerHasUserLocationFactory {
public:
    std::shared_ptr<RecordingDetailsAnalytics> analytics;

    std::shared_ptr<plat::ViewController> viewControllerWithUserLocation(const std::shared_ptr<NBUserLocation>& userLocation) override
    {
        auto page = NBDailyDetailsViewController::create(userLocation, {});
        page->setAnalytics(analytics);
        return page;
    }
};

/// The daily service's answer: 25 days from `firstDay` days after `DetailsFirstDay`, in Denver.
std::string dailyAnswer(int firstDay)
{
    std::string body = "{\"DailyForecasts\": [";
    for (int day = firstDay; day < firstDay + 25; ++day) {
        auto all = plat::Calendar::gregorian(denver()).components(plat::Date::fromTimeIntervalSince1970(DetailsFirstDay + day * DetailsDay));
        char date[64];
        std::snprintf(date, sizeof date, "%04d-%02d-%02dT07:00:00-07:00", *all.year, *all.month, *all.day);
        body += std::string(day > firstDay ? ", " : "") + "{\"Date\": \"" + date + "\", \"EpochDate\": "
            + std::to_string(std::int64_t(DetailsFirstDay + day * DetailsDay)) + ", \"Day\": {\"Icon\": 2}, \"Night\": {\"Icon\": 33}}";
    }
    return body + "]}";
}

/// The pager over saved locations "City 0", "City 1", ... on a 320 × 568 window; the transport
/// answers each location's daily forecast as `save` says, and nothing else.
class NBDailyDetailsPagingViewControllerTest : public AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        realTransport = plat::HTTPTransport::shared();
        transport->setDefaultAnswer({ .errorCode = -1009 });
        plat::HTTPTransport::setShared(transport);
        locations = NBUserLocationsController::create();
        pages->analytics = analytics;
    }
    void TearDown() override
    {
        if (window)
            window->setRootViewController(nullptr);
        window.reset();
        pager.reset();
        AppShellTest::TearDown();
        plat::HTTPTransport::setShared(realTransport);
    }

    /// Its forecast starts `firstDay` days after the first day; none: its fetch fails.
    std::shared_ptr<NBUserLocation> save(int i, int firstDay = 0)
    {
        auto key = std::to_string(1000 + i);
        if (firstDay >= 0)
            transport->setAnswer(NBDailyForecastService::serviceWithLocationKey(key, 25)->requestURL(), { .body = dailyAnswer(firstDay) });
        return locations->saveLocationWithLocation(makeLocation(key, 39.7 + i * 0.1, -105, "US", std::nullopt, "City " + std::to_string(i)),
            std::nullopt);
    }
    void open(int initial, std::optional<Model> model)
    {
        dataSource = NBDailyDetailsDataSource::create();
        dataSource->setUserLocationsController(locations);
        dataSource->setPageFactory(pages);
        auto strip = NBStripViewController::create();
        strip->setLayoutDirectionType(NBStripViewController::LayoutDirectionHorizontal);
        pager = NBDailyDetailsPagingViewController::create(strip, dataSource, locations->userLocations().at(std::size_t(initial)), model);
        pager->setPresentationController(presenter);
        window = plat::Window::create({ 0, 0, 320, 568 });
        window->setRootViewController(pager);
        window->makeKeyAndVisible();
        presenter->stack.push_back(pager);
        plat::Window::layoutVisibleWindows();
        settle();
    }
    /// The pages' fetches under way end and their answers reach the pages.
    void settle()
    {
        EXPECT_TRUE(runUntil([&] {
            for (const auto& page : pager->stripViewController()->viewControllersInStrip()) {
                auto details = std::dynamic_pointer_cast<NBDailyDetailsViewController>(page);
                if (details && details->refreshableHelper()->isRefreshing())
                    return false;
            }
            return true;
        }));
        advance(0.5);
    }
    std::shared_ptr<NBDailyDetailsViewController> pageOf(int city) const
    {
        for (const auto& page : pager->stripViewController()->viewControllersInStrip()) {
            auto details = std::dynamic_pointer_cast<NBDailyDetailsViewController>(page);
            if (details && details->userLocation()->key() == std::to_string(1000 + city))
                return details;
        }
        return nullptr;
    }
    std::shared_ptr<NBDailyDetailsViewController> shown() const
    {
        return std::dynamic_pointer_cast<NBDailyDetailsViewController>(dataSource->pageInView());
    }
    std::string shownCity() const { return shown() ? shown()->userLocation()->description() : "none"; }
    void swipe(int direction)
    {
        plat::TouchScript::drag(window, { direction > 0 ? 280.0 : 40.0, 400 }, { direction > 0 ? 40.0 : 280.0, 400 }, 0.25);
        advance(3);
        settle();
    }

    std::shared_ptr<plat::HTTPTransport> realTransport;
    std::shared_ptr<NBUserLocationsController> locations;
    std::shared_ptr<plat::FakeTransport> transport = plat::FakeTransport::create();
    std::shared_ptr<DetailsPageFactory> pages = std::make_shared<DetailsPageFactory>();
    std::shared_ptr<RecordingDetailsAnalytics> analytics = std::make_shared<RecordingDetailsAnalytics>();
    std::shared_ptr<NBRefreshTestPresenter> presenter = std::make_shared<NBRefreshTestPresenter>();
    std::shared_ptr<NBDailyDetailsDataSource> dataSource;
    std::shared_ptr<NBDailyDetailsPagingViewController> pager;
    std::shared_ptr<plat::Window> window;
};

TEST_F(NBDailyDetailsPagingViewControllerTest, OpensOnTheLocationDayAndHalfTheOpenerNamed)
{
    struct Case {
        const char* what;
        Model opener;
        Model shown;
    };
    const Case cases[] = {
        { "a day the forecast holds", Model(detailsDate(4), Model::Night, std::nullopt, 0), Model(detailsDate(4), Model::Night, 4, 0) },
        { "a day it does not hold: the first", Model(detailsDate(40), Model::Night, std::nullopt, 0), Model(detailsDate(0), Model::Night, 0, 0) },
        // The landing card before its forecast has arrived; the page fills when its own answer comes.
        { "no day: the first", Model({}, Model::Day, std::nullopt, 0), Model(detailsDate(0), Model::Day, 0, 0) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        for (int i = 0; i < 3; ++i)
            save(i);
        analytics->screenViews.clear();
        open(1, c.opener);
        EXPECT_EQ(shownCity(), "City 1");
        ASSERT_TRUE(shown());
        EXPECT_EQ(shown()->currentLayoutModel(), c.shown);
        EXPECT_EQ(pager->dailyDetailsDataSource()->initialLayoutModel(), c.opener);
    }
    // The generic pager's duties, with the pages as the coordinator's refreshables.
    EXPECT_FALSE(pager->isOpaque().value_or(true));
    EXPECT_EQ(pager->childRefreshables().size(), 3u);
    EXPECT_EQ(pager->locationListViewControllerDelegate(), std::static_pointer_cast<NBLocationListViewControllerDelegate>(dataSource));
    EXPECT_EQ(pager->presentationControllerForFlickToDismiss(), presenter);
    EXPECT_EQ(pager->locationPagingScrollView(), pager->stripViewController()->scrollView());
    EXPECT_TRUE(analytics->screenViews.empty()) << "the opening is the presenter's listener's to report, and no page was chosen";
}

// The overlay is not opaque: the scene stays behind it, the moon or the sun right behind the day
// strip. Whatever bright thing lies behind, the pager's veil covers it, and the page's white texts
// read over it; where a page draws nothing the bright thing shows dimmed.
TEST_F(NBDailyDetailsPagingViewControllerTest, TheVeilCoversTheBrightSkyBehindThePages)
{
    save(0);
    open(0, Model(detailsDate(0), Model::Day, std::nullopt, 0));
    window->setBackgroundColor(plat::Color::fromRGB(0.95, 0.95, 0.9)); // a full moon's face
    window->layoutIfNeeded();
    plat::LayerRenderer renderer({ 320, 568 }, 2);
    auto picture = renderer.render(*window->layer());
    ASSERT_TRUE(picture);
    const plat::Color empty = picture->colorAt({ 160, 540 });
    const double through = 1 - NBSkyTextHalo::OverlayVeil.alpha;
    EXPECT_NEAR(empty.red, 0.95 * through, 0.02) << "the moon shows through the veil, dimmed";
    EXPECT_NEAR(empty.blue, 0.9 * through, 0.02);
    EXPECT_GE(contrastRatio(relativeLuminance(plat::Color::white()), relativeLuminance(empty)), 4.5) << "white text over it";
}

// Paging shows the next location with the same day, half, indicator slot and scroll offset; a
// location whose forecast lacks the day shows its first day with the rest carried.
TEST_F(NBDailyDetailsPagingViewControllerTest, PagingCarriesTheChoiceToTheNextLocation)
{
    save(0);
    save(1);
    save(2, 9);
    open(0, Model(detailsDate(0), Model::Day, std::nullopt, 0));
    shown()->applyLayoutModel(Model(detailsDate(6), Model::Night, 3, 24));
    swipe(1);
    ASSERT_EQ(shownCity(), "City 1");
    EXPECT_EQ(shown()->currentLayoutModel(), Model(detailsDate(6), Model::Night, 3, 24));
    EXPECT_EQ(locations->activeUserLocation()->description(), "City 1");

    swipe(1);
    ASSERT_EQ(shownCity(), "City 2");
    EXPECT_EQ(shown()->currentLayoutModel(), Model(detailsDate(9), Model::Night, 3, 24));
    EXPECT_TRUE(analytics->screenViews.empty()) << "paging reports no day of its own";
}

// A shown page without days has no choice to give: an activation changes nothing, while adding
// a location hands the new page none (its first day and the first slot).
TEST_F(NBDailyDetailsPagingViewControllerTest, AShownPageWithoutDaysGivesNoChoice)
{
    save(0, -1);
    save(1);
    open(0, Model(detailsDate(5), Model::Night, std::nullopt, 0));
    ASSERT_FALSE(shown()->currentLayoutModel());
    auto other = pageOf(1);
    ASSERT_TRUE(other);
    other->applyLayoutModel(Model(detailsDate(7), Model::Day, 4, 10));
    dataSource->activateViewController(other);
    settle();
    EXPECT_EQ(other->currentLayoutModel(), Model(detailsDate(7), Model::Day, 4, 10));
    EXPECT_EQ(dataSource->initialLayoutModel(), Model(detailsDate(5), Model::Night, std::nullopt, 0));

    save(2);
    dataSource->checkNumberOfViewControllers();
    settle();
    auto added = pageOf(2);
    ASSERT_TRUE(added);
    added->loadData();
    settle();
    EXPECT_EQ(added->currentLayoutModel(), Model(detailsDate(0), Model::Day, 0, 0));
    EXPECT_FALSE(dataSource->initialLayoutModel());
}

TEST_F(NBDailyDetailsPagingViewControllerTest, AddingAndRemovingLocationsCarryTheShownChoice)
{
    save(0);
    save(1);
    open(0, Model(detailsDate(3), Model::Night, std::nullopt, 0));
    shown()->applyLayoutModel(Model(detailsDate(8), Model::Night, 1, 15));
    const Model chosen(detailsDate(8), Model::Night, 1, 15);

    save(2);
    dataSource->checkNumberOfViewControllers();
    settle();
    ASSERT_TRUE(pageOf(2));
    pageOf(2)->loadData();
    settle();
    EXPECT_EQ(pageOf(2)->currentLayoutModel(), chosen);
    EXPECT_EQ(dataSource->initialLayoutModel(), chosen);

    // A page that is not the shown one leaves: nobody's choice changes.
    pageOf(1)->loadData();
    settle();
    pageOf(1)->applyLayoutModel(Model(detailsDate(2), Model::Day, 0, 0));
    locations->deleteLocationByKey("1002");
    dataSource->checkNumberOfViewControllers();
    settle();
    EXPECT_FALSE(pageOf(2));
    EXPECT_EQ(pageOf(1)->currentLayoutModel(), Model(detailsDate(2), Model::Day, 0, 0));
    EXPECT_EQ(shown()->currentLayoutModel(), chosen);

    // The shown page leaving hands its choice to the others.
    dataSource->willRemoveViewControllerFromStrip(*dataSource, shown());
    EXPECT_EQ(pageOf(1)->currentLayoutModel(), chosen);
}

// With one location the strip holds one page, which gets its own choice back on activation.
TEST_F(NBDailyDetailsPagingViewControllerTest, ASingleLocationKeepsItsChoice)
{
    save(0);
    open(0, Model(detailsDate(2), Model::Day, std::nullopt, 0));
    ASSERT_EQ(pager->stripViewController()->viewControllersInStrip().size(), 1u);
    shown()->applyLayoutModel(Model(detailsDate(11), Model::Night, 2, 8));
    dataSource->activateViewController(shown());
    EXPECT_EQ(shown()->currentLayoutModel(), Model(detailsDate(11), Model::Night, 2, 8));
}

// The app's factory makes the pager the cards present: a new one per call, over the user's
// locations and the main screen's scene, with the main screen's pull-to-refresh handler and pages
// that refresh through the coordinator.
class NBDailyDetailsInstallationTest : public AppCompositionTest { };

TEST_F(NBDailyDetailsInstallationTest, TheAssemblyMakesTheDailyDetailsPager)
{
    installViewControllers(*factory);
    auto assembly = factory->assemblyAs<NBDailyDetailsPagingViewControllerAssembly, NBDailyDetailsPagingViewControllerFactory>().lock();
    ASSERT_TRUE(assembly);
    auto location = std::make_shared<NBUserLocation>();
    location->setLocation(makeLocation("1001"));
    auto model = std::make_shared<Model>(detailsDate(3), Model::Night, std::nullopt, 0);
    auto made = assembly->dailyDetailsPagingViewControllerWithUserLocation(location, model);
    ASSERT_TRUE(made);
    EXPECT_NE(assembly->dailyDetailsPagingViewControllerWithUserLocation(location, model), made);
    EXPECT_EQ(made->initialUserLocation(), location);
    EXPECT_EQ(made->dailyDetailsDataSource()->initialLayoutModel(), *model);
    EXPECT_TRUE(made->dailyDetailsDataSource()->opaqueLocationSearchScreen());
    EXPECT_TRUE(made->dailyDetailsDataSource()->userLocationsController());
    auto& navigation = factory->assembly<NBNavigationAssembly>();
    EXPECT_EQ(made->pullToRefreshGestureHandler(), navigation.pullToRefreshGestureHandler());
    // Paging adds, fades and prunes the locations of the main screen's scene, as the other pagers do.
    ASSERT_TRUE(navigation.animationViewController());
    EXPECT_EQ(made->dailyDetailsDataSource()->animationViewController(), navigation.animationViewController());
    EXPECT_EQ(made->stripViewController()->layoutDirectionType(), NBStripViewController::LayoutDirectionHorizontal);
    auto page = std::dynamic_pointer_cast<NBDailyDetailsViewController>(
        made->dailyDetailsDataSource()->viewControllerHasUserLocationFactory()->viewControllerWithUserLocation(location));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->refreshDelegate(), std::static_pointer_cast<NBRefreshDelegate>(navigation.refreshController()));
    EXPECT_EQ(page->refreshKey(), "1001");
}

}
