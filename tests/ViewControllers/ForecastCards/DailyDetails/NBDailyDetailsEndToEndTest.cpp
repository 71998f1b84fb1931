// The daily details against the weather-service executable: two places' real 25-day forecasts,
// fetched by the pages through the card base, its helper, the result cache and HTTP, and the
// choice carried from one place's page to the other's.
#ifdef VELDRIN_WEATHER_SERVICE_EXE

#include "ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsPagingViewController.h"

#include "AppShell/Refresh/NBRefreshableHelper.h"
#include "AppShell/Strips/NBStripViewController.h"
#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "NBKit/Services/NBServiceSettings.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/TouchScript.h"
#include "Platform/UI/Window.h"
#include "ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsDataSource.h"
#include "ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsViewControllerFactory.h"
#include "tests/AppShell/AppShellTest.h"
#include "tests/EndToEnd/EndToEndSupport.h"
#include "tests/ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsTestSupport.h"

using namespace veldrin::test;

namespace {

using Model = NBDailyDetailsViewControllerLayoutModel;

// Holds the pager and its window for a test that runs against the real service, with helpers to
// find the page in view and to wait for the fetches.
class NBDailyDetailsEndToEndTest : public AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        connectToWeatherService(clock);
    }
    void TearDown() override
    {
        // The window is null when a test ended before making it. The pager is taken off the window
        // and both are released before the base class takes down the shell they ran in.
        if (window)
            window->setRootViewController(nullptr);
        window.reset();
        pager.reset();
        AppShellTest::TearDown();
        // The base URL is a static setting that would outlive this test, so it is cleared for the
        // next one.
        NBServiceSettings::setBaseURL(std::nullopt);
    }
    std::shared_ptr<NBDailyDetailsViewController> shown() const
    {
        return std::dynamic_pointer_cast<NBDailyDetailsViewController>(pager->dailyDetailsDataSource()->pageInView());
    }
    // True once no page in the strip is refreshing, false if one still is when the limit of 30
    // runs out. It tells that the fetches ended, not that they succeeded; the test checks the
    // forecasts for that.
    bool fetched()
    {
        return runUntil(
            [&] {
                for (const auto& page : pager->stripViewController()->viewControllersInStrip()) {
                    // The static cast relies on the strip holding nothing but daily details pages.
                    if (std::static_pointer_cast<NBDailyDetailsViewController>(page)->refreshableHelper()->isRefreshing())
                        return false;
                }
                return true;
            },
            30.0);
    }

    std::shared_ptr<NBDailyDetailsPagingViewController> pager;
    std::shared_ptr<plat::Window> window;
};

// Opens on Mumbai with a day and half chosen, checks the page, then swipes to Boulder and expects
// the same choice there.
TEST_F(NBDailyDetailsEndToEndTest, PagesShowTheRealDaysAndPagingKeepsTheDateAndHalf)
{
    auto locations = NBUserLocationsController::create();
    auto mumbai = locations->saveLocationWithLocation(makeLocation("967330263", 19.07, 72.88, "IN", std::nullopt, "Mumbai"), std::nullopt);
    locations->saveLocationWithLocation(makeLocation("316972158", 40.015, -105.27, "US", std::nullopt, "Boulder"), std::nullopt);
    auto dataSource = NBDailyDetailsDataSource::create();
    dataSource->setUserLocationsController(locations);
    dataSource->setPageFactory(std::make_shared<NBDailyDetailsViewControllerFactory>(std::weak_ptr<NBRefreshDelegate> {}, nullptr));
    auto strip = NBStripViewController::create();
    strip->setLayoutDirectionType(NBStripViewController::LayoutDirectionHorizontal);
    // Three days from now in Mumbai, by night.
    auto inThreeDays = plat::Calendar::gregorian(plat::TimeZone::fixedOffset(19800)).components(plat::Date::now().addingTimeInterval(3 * 86400));
    // Month and day alone name the day. They are taken at an offset of 19800 seconds, five and a
    // half hours, because the date can differ by place: at 20:00 UTC it is already 1:30 on the
    // next day in Mumbai.
    const plat::DateComponents wanted { .month = inThreeDays.month, .day = inThreeDays.day };
    pager = NBDailyDetailsPagingViewController::create(strip, dataSource, mumbai, Model(wanted, Model::Night, std::nullopt, 0));
    window = plat::Window::create({ 0, 0, 320, 568 });
    window->setRootViewController(pager);
    window->makeKeyAndVisible();
    plat::Window::layoutVisibleWindows();
    ASSERT_TRUE(fetched());
    advance(0.5);

    for (const char* place : { "Mumbai", "Boulder" }) {
        SCOPED_TRACE(place);
        auto page = shown();
        ASSERT_TRUE(page);
        EXPECT_EQ(page->userLocation()->description(), place);
        ASSERT_TRUE(page->forecasts());
        EXPECT_EQ(page->forecasts()->size(), 25u);
        auto model = page->currentLayoutModel();
        ASSERT_TRUE(model);
        // For Boulder this proves the carrying over: its page was never given the date directly,
        // and its calendar may be a day behind Mumbai's.
        EXPECT_EQ(model->currentDay(), wanted);
        EXPECT_EQ(model->currentHalfDayForecastType(), Model::Night);
        auto& data = *page->detailsDataView();
        // The service's values change from day to day, so just the beginning of each line is
        // compared; rfind from position 0 matches at the start or not at all.
        EXPECT_EQ(data.timeOfRisingLabel()->text().rfind("Moonrise: ", 0), 0u);
        EXPECT_EQ(data.moonPhaseLabel()->text().rfind("Moon Phase: ", 0), 0u);
        // Two dashes are what the view writes for a missing temperature.
        EXPECT_EQ(data.temperatureLabel()->text().find("--"), std::string::npos);

        // A drag to the left brings in the next location. After Boulder, the last one saved, the
        // loop ends and no further page is checked.
        plat::TouchScript::drag(window, { 280, 400 }, { 40, 400 }, 0.25);
        advance(3);
        ASSERT_TRUE(fetched());
        advance(0.5);
    }
}

}

#endif
