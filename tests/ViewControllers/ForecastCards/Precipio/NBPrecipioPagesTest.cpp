/*
 * Drives the wheel page and the list page directly, with no fetch: forecasts built in memory go in
 * through configureViewForPrecipioForecast or through a service list that already holds its result
 * or error. The fixture sets the clock to PrecipioStart, the start of the default forecast, so
 * whether a stored forecast still lies ahead depends on the start time a test gives it. Both pages
 * report to one recording delegate, whose vectors show which minutes were announced and which
 * changes stayed silent. Pages are laid out before sizes, rows or cells are read, since those
 * follow from layout.
 */
#include "ViewControllers/ForecastCards/Precipio/NBPrecipioCircleViewController.h"
#include "ViewControllers/ForecastCards/Precipio/NBPrecipioForecastFromServices.h"
#include "ViewControllers/ForecastCards/Precipio/NBPrecipioIconView.h"
#include "ViewControllers/ForecastCards/Precipio/NBPrecipioListCell.h"
#include "ViewControllers/ForecastCards/Precipio/NBPrecipioListViewController.h"

#include "AppShell/Strips/NBScrollDisabler.h"
#include "NBKit/Cache/NBGenericArchiveDAO.h"
#include "NBKit/Services/NBPrecipioForecastService.h"
#include "Platform/Foundation/Error.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/ScrollView.h"
#include "tests/ViewControllers/ForecastCards/Precipio/NBPrecipioTestSupport.h"

#include <gtest/gtest.h>

using namespace veldrin::test;

namespace {

// The two didSelectPrecipioMinute overloads differ in their first parameter, so one object can
// serve both pages and still keep wheel reports apart from list reports.
class RecordingPageDelegate : public NBPrecipioCircleViewControllerDelegate
    , public NBPrecipioListViewControllerDelegate {
public:
    // Null forecasts are recorded too, so the size of the vector counts updates, including the
    // empty one a page sends as it loads.
    void didUpdatePrecipioForecast(NBPrecipioCircleViewController&, const std::shared_ptr<const NBPrecipioForecast>& forecast) override
    {
        forecasts.push_back(forecast);
    }
    void didSelectPrecipioMinute(NBPrecipioCircleViewController&, const NBPrecipioMinute& minute) override { wheelMinutes.push_back(minute.minute()); }
    void didSelectPrecipioMinute(NBPrecipioListViewController&, const NBPrecipioMinute& minute) override { listMinutes.push_back(minute.minute()); }
    std::vector<std::shared_ptr<const NBPrecipioForecast>> forecasts;
    std::vector<int> wheelMinutes;
    std::vector<int> listMinutes;
};

class NBPrecipioPagesTest : public LocationsTest {
protected:
    void SetUp() override
    {
        LocationsTest::SetUp();
        plat::Application::shared().resetForTesting();
        clock->setNow(plat::Date::fromTimeIntervalSince1970(PrecipioStart));
    }
    void TearDown() override
    {
        plat::Application::shared().resetForTesting();
        LocationsTest::TearDown();
    }

    // The delegate is set before view() is first called, because the page reports an empty
    // forecast while loading. Setting it afterwards would lose that report and break the count of
    // two updates that the time zone test expects.
    std::shared_ptr<NBPrecipioCircleViewController> makeWheelPage(std::shared_ptr<NBUserLocation> location = precipioLocation())
    {
        auto page = NBPrecipioCircleViewController::create(std::move(location), "key");
        page->setDelegate(delegate);
        page->view()->setFrame({ 0, 0, 320, 380 });
        page->view()->layoutIfNeeded();
        return page;
    }
    std::shared_ptr<NBPrecipioListViewController> makeListPage()
    {
        auto page = NBPrecipioListViewController::precipioListViewControllerWithUserLocation(precipioLocation(), "key");
        page->setDelegate(delegate);
        // 6 rows and a bit: the special case of the top-row rule needs 6 rows showing.
        page->view()->setFrame({ 0, 0, 320, 6 * NBPrecipioListViewController::RowHeight - 10 });
        page->view()->layoutIfNeeded();
        return page;
    }
    /// A fresh minute service, answered or failed, optionally with a stored forecast.
    NBServiceList services(std::shared_ptr<const NBPrecipioForecast> fresh, std::shared_ptr<const NBPrecipioForecast> stored, bool fails)
    {
        // The stored forecast is written under this same service's cacheId, which ties it to the
        // service the page is handed. Passing null for both forecasts and true for fails gives a
        // service with an error and nothing to fall back on.
        auto service = NBPrecipioForecastService::serviceWithLocationCoordinate({ 51.5, -0.12 });
        if (stored)
            service->dao()->create(NBEntity::make(*stored), service->cacheId());
        if (fresh)
            service->setResult(NBEntity::make(*fresh));
        if (fails)
            service->setError(plat::Error::make("NSURLErrorDomain", -1009));
        return { service };
    }

    // GoogleTest builds a new fixture for each test, so the recorded vectors start empty; within
    // one test all pages share them.
    std::shared_ptr<RecordingPageDelegate> delegate = std::make_shared<RecordingPageDelegate>();
};

// Each case starts both pages on the same shown forecast, then calls the retrieval callback by
// hand. Staying on shown therefore means the answer was refused, and null means the page was
// emptied.
TEST_F(NBPrecipioPagesTest, AForecastIsShownFromTheServicesOwnAnswerAndAStoredOneOnlyWhileItLiesAhead)
{
    // The two forecasts differ in the minute the rain starts, 20 against 50, so comparing by value
    // can tell a kept forecast from a new one.
    auto shown = precipioForecast(120, rainFrom(20));
    auto fresh = precipioForecast(120, rainFrom(50));
    // Starts three hours before the clock's time and lasts 120 minutes, so it ended an hour ago.
    // The page must empty itself rather than keep what it showed.
    auto runOut = precipioForecast(120, rainFrom(20), PrecipioStart - 3 * 3600);
    struct Case {
        const char* name;
        std::shared_ptr<const NBPrecipioForecast> fresh;
        std::shared_ptr<const NBPrecipioForecast> stored;
        bool fails;
        // Unlike fails, which puts an error on the service, this is the error of the whole
        // retrieval, passed beside the list. Its case has a fresh result in the service and still
        // expects the old forecast: the retrieval error wins.
        bool fetchError;
        std::shared_ptr<const NBPrecipioForecast> expected; // what the pages then show
    };
    const Case cases[] = {
        { "a fresh answer", fresh, nullptr, false, false, fresh },
        { "failed, nothing stored: kept", nullptr, nullptr, true, false, shown },
        { "the fetch failed: kept", fresh, nullptr, false, true, shown },
        { "failed, stored still ahead", nullptr, fresh, true, false, fresh },
        { "failed, stored has run out: empty", nullptr, runOut, true, false, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto wheelPage = makeWheelPage();
        auto listPage = makeListPage();
        wheelPage->configureViewForPrecipioForecast(shown);
        listPage->configureViewForPrecipioForecast(shown);
        auto list = services(c.fresh, c.stored, c.fails);
        std::optional<plat::Error> error;
        if (c.fetchError)
            error = plat::Error::make("NSURLErrorDomain", -1001);
        wheelPage->dataRetrievalDidCompleteWithServices(list, error);
        listPage->dataRetrievalDidCompleteWithServices(list, error);
        // The first test accepts the same object or two nulls; the second compares contents, since
        // a forecast that went through an entity or the store may be a different object.
        auto same = [](const auto& a, const auto& b) { return a == b || (a && b && *a == *b); };
        EXPECT_TRUE(same(wheelPage->precipioForecast(), c.expected));
        EXPECT_TRUE(same(listPage->precipioForecast(), c.expected));
        wheelPage->view()->layoutIfNeeded();
        // Without a forecast the two pages differ: the wheel still holds one colour, while the
        // list has no rows.
        EXPECT_EQ(wheelPage->wheelView()->forecastColors().size(), c.expected ? 120u : 1u);
        EXPECT_EQ(listPage->precipioListTableView()->numberOfRowsInSection(0), c.expected ? 120u : 0u);
    }
}

TEST_F(NBPrecipioPagesTest, WheelPageShowsTheSelectedMinuteInTheLocationsZone)
{
    auto location = precipioLocation();
    // Works on a copy of the location, which takes the zone and is then set back as a whole.
    auto described = *location->location();
    NBTimeZone zone;
    zone.setTimeZoneCode("EST");
    zone.setName("America/New_York");
    zone.setGmtOffset(-5);
    described.setTimeZone(zone);
    location->setLocation(described);
    // The device zone is made different from the location's. Minute 0 would read 14:00 or 2:00 in
    // GMT, so finding 9:00 below shows that the location's zone is used.
    plat::TimeZone::setDevice(plat::TimeZone::gmt());
    auto page = makeWheelPage(location);
    // Rain begins at minute 5, so minute 0, selected at first, is dry and index 5 is the first wet
    // one.
    page->configureViewForPrecipioForecast(precipioForecast(120, rainFrom(5)));
    ASSERT_EQ(delegate->forecasts.size(), 2u); // the empty one at load, then this one
    // Minute 0 is 14:00 GMT: 09:00 in New York.
    EXPECT_NE(page->timeLabel()->text().find("No Precipitation 9:00"), std::string::npos) << page->timeLabel()->text();
    // The icon view shows one of two things: the text label for a dry minute, the image for a wet
    // one. Both checks are repeated after the selection to see them swap.
    EXPECT_FALSE(page->precipioIconView()->precipitationLabel()->isHidden());
    EXPECT_TRUE(page->precipioIconView()->precipitationIconImageView()->isHidden());

    page->wheelView()->layoutIfNeeded();
    // Calls the page's callback directly, without turning the wheel. The page updates its label
    // and tells the delegate, but the wheel's own selected index stays 0, which the check with
    // another forecast's minute relies on.
    page->didSelectForecastAtIndex(*page->wheelView(), 5);
    EXPECT_NE(page->timeLabel()->text().find("Light Rain 9:05"), std::string::npos) << page->timeLabel()->text();
    EXPECT_TRUE(page->precipioIconView()->precipitationLabel()->isHidden());
    EXPECT_FALSE(page->precipioIconView()->precipitationIconImageView()->isHidden());
    EXPECT_TRUE(page->precipioIconView()->precipitationIconImageView()->image());
    // A single entry also shows that the minute displayed on loading the forecast was not reported
    // as a selection.
    EXPECT_EQ(delegate->wheelMinutes, (std::vector<int> { 5 }));

    // Indexes the forecast does not have are ignored, as is a minute of another forecast.
    page->didSelectForecastAtIndex(*page->wheelView(), 120);
    page->didSelectForecastAtIndex(*page->wheelView(), -1);
    EXPECT_EQ(delegate->wheelMinutes, (std::vector<int> { 5 }));
    // This forecast starts ten minutes later, so its minute 3 falls at the same instant as minute
    // 13 of the shown one. The index stays at 0, not 3 or 13: neither position nor time alone
    // makes a match.
    auto other = precipioForecast(120, {}, PrecipioStart + 600);
    page->setSelectedPrecipioMinute(other->intervals()[3], false);
    EXPECT_EQ(page->wheelView()->selectedForecastIndex(), 0);
    page->setSelectedPrecipioMinute(page->precipioForecast()->intervals()[40], false);
    EXPECT_EQ(page->wheelView()->selectedForecastIndex(), 40);

    // A forecast of a single minute, and none.
    page->configureViewForPrecipioForecast(precipioForecast(1));
    page->view()->layoutIfNeeded();
    EXPECT_EQ(page->wheelView()->forecastColors().size(), 1u);
    // With no forecast the label and the image are both hidden, unlike a dry minute, which shows
    // the label.
    page->configureViewForPrecipioForecast(nullptr);
    EXPECT_EQ(page->timeLabel()->text(), "");
    EXPECT_TRUE(page->precipioIconView()->precipitationLabel()->isHidden());
    EXPECT_TRUE(page->precipioIconView()->precipitationIconImageView()->isHidden());
}

TEST_F(NBPrecipioPagesTest, WheelAndIconSizesFollowTheScreenHeight)
{
    EXPECT_EQ(NBPrecipioCircleViewController::wheelSideForScreenHeight(480), 180);
    EXPECT_EQ(NBPrecipioCircleViewController::iconSideForScreenHeight(480), 75);
    EXPECT_EQ(NBPrecipioCircleViewController::wheelSideForScreenHeight(568), 233);
    EXPECT_EQ(NBPrecipioCircleViewController::iconSideForScreenHeight(568), 98);
    // The page is given a height of 380, yet wheel and icon have the sizes expected for 568: they
    // follow the screen, not the page's frame.
    auto page = makeWheelPage();
    EXPECT_EQ(page->wheelView()->bounds().size.width, 233);
    EXPECT_EQ(page->precipioIconView()->bounds().size.width, 98);
}

// The rule is a static function of the visible rows and the share of the first one that shows, so
// it needs no page. Only six visible rows can move the answer to the second row, and only when
// less than half of the first shows: 0.4 gives row 4, exactly 0.5 still gives row 3.
TEST(NBPrecipioListRules, TopVisibleRow)
{
    struct Case {
        const char* name;
        std::vector<std::size_t> rows;
        // Share of the first visible row that is on screen, from 0 to 1.
        double firstShown;
        std::optional<std::size_t> top;
    };
    const Case cases[] = {
        { "6 rows, first 40 % shown: the second", { 3, 4, 5, 6, 7, 8 }, 0.4, 4 },
        { "6 rows, first half shown: the first", { 3, 4, 5, 6, 7, 8 }, 0.5, 3 },
        { "5 rows: the first however little shows", { 3, 4, 5, 6, 7 }, 0.1, 3 },
        { "7 rows: the first", { 3, 4, 5, 6, 7, 8, 9 }, 0.1, 3 },
        { "no rows", {}, 1, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NBPrecipioListViewController::topVisibleRow(c.rows, c.firstShown), c.top);
    }
}

TEST_F(NBPrecipioPagesTest, ListShowsOneReusedRowPerMinuteInTheMinutesZone)
{
    auto page = makeListPage();
    auto newYork = plat::TimeZone::named("America/New_York");
    // Here the zone travels with the forecast's minutes, whereas the wheel page takes it from the
    // location. Rain from minute 1 leaves row 0 dry, so two neighbouring rows cover both kinds of
    // cell.
    page->configureViewForPrecipioForecast(precipioForecast(120, rainFrom(1), PrecipioStart, newYork));
    auto& table = *page->precipioListTableView();
    table.layoutIfNeeded();
    EXPECT_EQ(table.numberOfRowsInSection(0), 120u);
    // The blank header row is snapped away at load only with minutes; do it now.
    page->scrollToTopRowIfHeaderIsShowing(false);
    table.layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<NBPrecipioListCell>(table.cellForRowAtIndexPath({ 1, 0 }));
    ASSERT_TRUE(cell);
    // rfind with position 0 matches only at the start of the text, so the time must come first
    // while whatever follows it is left open.
    EXPECT_EQ(cell->timestampLabel()->text().rfind("9:01", 0), 0u) << cell->timestampLabel()->text();
    EXPECT_EQ(cell->precipitationLabel()->text(), "light rain");
    EXPECT_TRUE(cell->precipitationIconImageView()->image());
    auto dry = std::dynamic_pointer_cast<NBPrecipioListCell>(table.cellForRowAtIndexPath({ 0, 0 }));
    ASSERT_TRUE(dry);
    // A dry row must have no image at all; cells are reused, so one left from a wet minute would
    // otherwise show up here.
    EXPECT_FALSE(dry->precipitationIconImageView()->image());

    std::set<const plat::TableViewCell*> cells;
    // Forty stops, three rows apart, pass over all 120 minutes, though the page is only about six
    // rows high. Without reuse the set would grow towards 120.
    for (std::size_t row = 0; row < 120; row += 3) {
        table.scrollToRowAtIndexPath({ row, 0 }, plat::TableView::ScrollPosition::Top, false);
        table.layoutIfNeeded();
        for (const auto& visible : table.visibleCells())
            cells.insert(visible.get());
    }
    EXPECT_LT(cells.size(), 12u);
}

TEST_F(NBPrecipioPagesTest, ListReportsItsTopRowAndTakesTheWheelsMinuteWithoutTellingBack)
{
    auto page = makeListPage();
    auto forecast = precipioForecast(120);
    page->configureViewForPrecipioForecast(forecast);
    auto& table = *page->precipioListTableView();
    table.layoutIfNeeded();

    // From the wheel: the row goes to the top, and the list says nothing back.
    page->selectPrecipioMinute(forecast->intervals()[30]);
    table.layoutIfNeeded();
    EXPECT_EQ(page->indexPathOfTopVisibleCell()->row(), 30u);
    // Silence is the point: if the list reported a minute it was just given, wheel and list could
    // keep answering each other.
    EXPECT_TRUE(delegate->listMinutes.empty());
    // A minute of another forecast changes nothing.
    page->selectPrecipioMinute(precipioForecast(120, {}, PrecipioStart + 3600)->intervals()[80]);
    EXPECT_EQ(page->indexPathOfTopVisibleCell()->row(), 30u);

    // Scrolling reports the top row; the blank rows past the last minute are never reported.
    table.setContentOffset({ 0, table.contentOffset().y + 2 * NBPrecipioListViewController::RowHeight });
    // Setting the offset reports at once, with no layout or delay between: row 30 plus two row
    // heights is minute 32.
    EXPECT_EQ(delegate->listMinutes.back(), 32);
    // Earlier reports are dropped so that the loop below judges only those made at the end of the
    // list.
    delegate->listMinutes.clear();
    // The furthest offset the table can rest at, where the blank rows are in view. The last valid
    // minute is 119, and reporting nothing here is also accepted.
    table.setContentOffset({ 0, table.contentSize().height - table.bounds().size.height });
    table.layoutIfNeeded();
    page->findSelectedPrecipioMinute();
    for (int minute : delegate->listMinutes)
        EXPECT_LT(minute, 120);
}

TEST_F(NBPrecipioPagesTest, ScrollDisablerLetsTheStripPageAgainWhenTheListComesToRest)
{
    auto strip = plat::ScrollView::create({ 0, 0, 320, 400 });
    strip->setContentSize({ 320, 800 });
    auto page = makeListPage();
    // The page is told of the strip in no other way: being inside its view tree is enough for the
    // page to find the scroll view it must hold still.
    strip->addSubview(page->view());
    page->configureViewForPrecipioForecast(precipioForecast(120));
    auto& table = *page->precipioListTableView();
    table.layoutIfNeeded();

    struct Case {
        const char* name;
        std::function<void()> end;
    };
    const Case cases[] = {
        { "drag ends without deceleration", [&] { page->scrollViewDidEndDragging(table, false); } },
        { "deceleration ends", [&] { page->scrollViewDidEndDecelerating(table); } },
        { "scroll animation ends", [&] { page->scrollViewDidEndScrollingAnimation(table); } },
    };
    // Each pass scrolls first to disable the strip again, as the previous ending enabled it. The
    // three endings are thus checked independently.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        page->scrollViewDidScroll(table);
        EXPECT_FALSE(strip->isScrollEnabled());
        c.end();
        EXPECT_TRUE(strip->isScrollEnabled());
    }
    // A drag that will decelerate leaves the strip still until the deceleration ends.
    page->scrollViewDidScroll(table);
    page->scrollViewDidEndDragging(table, true);
    EXPECT_FALSE(strip->isScrollEnabled());
}

}
