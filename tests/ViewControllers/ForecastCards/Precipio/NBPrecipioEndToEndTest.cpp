// The minute overlay's pages against the weather-service executable: the real minute forecast of
// a place, fetched through the card base, its helper, the result cache and HTTP.
#ifdef VELDRIN_WEATHER_SERVICE_EXE

#include "ViewControllers/ForecastCards/Precipio/NBPrecipioCircleViewController.h"
#include "ViewControllers/ForecastCards/Precipio/NBPrecipioListViewController.h"

#include "Locations/NBUserLocation.h"
#include "NBKit/Model/NBPrecipioForecast.h"
#include "NBKit/Services/NBServiceSettings.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/TableView.h"
#include "tests/AppShell/Refresh/NBRefreshTestSupport.h"
#include "tests/EndToEnd/EndToEndSupport.h"
#include "tests/Locations/LocationsTestSupport.h"

#include <set>

using namespace veldrin::test;

namespace {

// Both hooks reset the shared Application, and TearDown also clears the service's failures and its
// base URL. That state is process-wide and would otherwise reach the next test.
class NBPrecipioEndToEndTest : public LocationsTest {
protected:
    void SetUp() override
    {
        LocationsTest::SetUp();
        plat::Application::shared().resetForTesting();
        connectToWeatherService(clock);
    }
    void TearDown() override
    {
        // The pointer is null when there is no service process, and then there is nothing to
        // clear. EXPECT_TRUE rather than ASSERT_TRUE lets the resets below run even if clearing
        // fails.
        if (auto* process = WeatherServiceProcess::shared()) {
            EXPECT_TRUE(process->clearFailures());
        }
        plat::Application::shared().resetForTesting();
        LocationsTest::TearDown();
        NBServiceSettings::setBaseURL(std::nullopt);
    }
};

TEST_F(NBPrecipioEndToEndTest, BothPagesFetchTheMinuteForecastAndTheListReusesItsRows)
{
    auto location = std::make_shared<NBUserLocation>();
    location->setLocation(makeLocation("327348", 40.015, -105.27, "US", "CO", "Boulder"));
    // One delegate serves both pages, so the wait below is for two answers in total.
    auto counter = std::make_shared<NBRefreshRecordingDelegate>();
    auto wheelPage = NBPrecipioCircleViewController::create(location, "NBPrecipioOverlayRefreshKey_327348");
    auto listPage = NBPrecipioListViewController::precipioListViewControllerWithUserLocation(location, "NBPrecipioOverlayRefreshKey_327348");
    // The pages are of different classes; casting both to their common base gives the braced list
    // a single element type.
    for (NBStripViewCellViewController* page : { static_cast<NBStripViewCellViewController*>(wheelPage.get()), static_cast<NBStripViewCellViewController*>(listPage.get()) }) {
        page->setRefreshDelegate(counter);
        page->view()->setFrame({ 0, 0, 320, 380 });
        page->refreshImmediately();
    }
    // An answer need not carry a forecast, so the two pointers are asserted separately before they
    // are dereferenced.
    ASSERT_TRUE(runUntil([&] { return counter->answers.size() == 2; }, 30.0)) << "no answer from the fetches";
    ASSERT_TRUE(wheelPage->precipioForecast());
    ASSERT_TRUE(listPage->precipioForecast());
    EXPECT_EQ(wheelPage->precipioForecast()->intervals().size(), 120u);
    wheelPage->view()->layoutIfNeeded();
    EXPECT_EQ(wheelPage->wheelView()->forecastColors().size(), 120u);

    auto& table = *listPage->precipioListTableView();
    table.layoutIfNeeded();
    ASSERT_EQ(table.numberOfRowsInSection(0), 120u);
    // Cells are told apart by address. The loop stops at 30 rows (0, 4, ... 116) and lays out each
    // time before reading the visible cells; a table that made a cell for each minute would
    // collect far more than 12.
    std::set<const plat::TableViewCell*> cells;
    for (std::size_t row = 0; row < 120; row += 4) {
        table.scrollToRowAtIndexPath({ row, 0 }, plat::TableView::ScrollPosition::Top, false);
        table.layoutIfNeeded();
        for (const auto& cell : table.visibleCells())
            cells.insert(cell.get());
    }
    EXPECT_LT(cells.size(), 12u) << "rows are shown by reused cells";
}

}

#endif
