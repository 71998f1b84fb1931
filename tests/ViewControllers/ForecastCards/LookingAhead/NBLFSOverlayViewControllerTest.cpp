/*
 * Checks the page that lists the days a forecast headline concerns: how those days are chosen,
 * what stays when a fetch fails, and how the scroll position passes to a neighbouring page. The
 * headline helper builds a forecast that starts on a Monday in a fixed UTC−7 zone. A test that
 * needs a filled page sets it as the result of a daily forecast service, reports that service to
 * the page as finished and lays out the collection view before reading counts or sizes. The last
 * test activates pages through the pagers' data sources instead.
 */
#include "ViewControllers/ForecastCards/LookingAhead/NBLFSOverlayViewController.h"

#include "AppShell/Refresh/NBRefreshableHelper.h"
#include "NBKit/Services/NBDailyForecastService.h"
#include "Platform/Foundation/TimeZone.h"
#include "Platform/UI/Label.h"
#include "ViewControllers/ForecastCards/Alerts/NBAlertsViewController.h"
#include "ViewControllers/ForecastCards/Alerts/NBAlertsViewControllerDataSource.h"
#include "ViewControllers/ForecastCards/LookingAhead/NBLFSLookingAheadHeader.h"
#include "ViewControllers/ForecastCards/LookingAhead/NBLFSOverlayViewControllerDataSource.h"
#include "ViewControllers/ForecastCards/LookingAhead/NBLFSTotalsMaximumsFooter.h"
#include "tests/AppShell/AppShellTest.h"
#include "tests/ViewControllers/ForecastCards/Alerts/NBAlertsTestSupport.h"
#include "tests/ViewControllers/ForecastCards/NBForecastCardsTestSupport.h"

using namespace veldrin::test;

namespace {

// Midnight starting Monday 8 December 2014 in Denver (UTC−7).
constexpr double MondayDenver = 1418022000;
constexpr double Day = 86400;

/// `count` days from Monday, each dated 07:00 local in a fixed UTC−7 zone, as the service dates them.
NBForecastSummary headline(std::optional<double> effective, std::optional<double> end, int count = 25, std::string text = "Snow Tuesday")
{
    NBForecastSummary summary;
    // A missing date is left unset, not set to zero, so the cases below can tell "no date" from an
    // early one.
    if (effective)
        summary.setEffectiveDate(at(*effective));
    if (end)
        summary.setEndDate(at(*end));
    summary.setText(std::move(text));
    std::vector<NBDailyForecast> days;
    // The entries are exactly 24 hours apart. In a zone with a fixed offset that keeps each at
    // 07:00 local time, and entry i is i days after Monday.
    for (int i = 0; i < count; ++i) {
        NBDailyForecast day;
        day.setDate(at(MondayDenver + i * Day + 7 * 3600));
        day.setTimeZone(plat::TimeZone::fixedOffset(-7 * 3600));
        days.push_back(day);
    }
    summary.setDailyForecasts(days);
    return summary;
}

class NBLFSOverlayViewControllerTest : public AppShellTest { };

// The range includes both its first and its last day and is cut by calendar day, not by time. A
// missing end date does not leave it open: the result is then a single day.
TEST_F(NBLFSOverlayViewControllerTest, TheAffectedDaysRunFromTheEffectiveDayToTheEndDay)
{
    using Indices = std::vector<std::size_t>;
    struct Case {
        const char* name;
        std::optional<double> effective, end;
        Indices days;
    };
    const double monday = MondayDenver;
    // In the case on times of day the headline runs from Tuesday 23:00 to Thursday 00:01.
    // Tuesday's entry, dated 07:00, is earlier than the start, and Thursday's is later than the
    // end, yet both belong: {1, 2, 3}.
    const Case cases[] = {
        { "today to the day after tomorrow", monday + 7 * 3600, monday + 2 * Day + 7 * 3600, { 0, 1, 2 } },
        { "end before effective", monday + 3 * Day, monday + Day, {} },
        { "no end date: the first day not before the effective one", monday + 2 * Day + 7 * 3600, std::nullopt, { 2 } },
        { "times of day do not count; the end day is in", monday + Day + 23 * 3600, monday + 3 * Day + 60, { 1, 2, 3 } },
        { "no effective date: nothing is early", std::nullopt, monday + Day + 3600, { 0, 1 } },
        { "neither: the first day", std::nullopt, std::nullopt, { 0 } },
        { "before the forecast starts", monday - 5 * Day, monday - 4 * Day, {} },
    };
    const auto denver = plat::TimeZone::fixedOffset(-7 * 3600);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NBLFSOverlayViewController::affectedDaysIndices(headline(c.effective, c.end), denver), c.days);
    }

    // Cut in the location's zone: Tuesday 22:00 in Denver is Wednesday in Berlin, and the
    // device's zone must not move the headline's day.
    plat::TimeZone::setDevice(*plat::TimeZone::named("Europe/Berlin"));
    auto page = NBLFSOverlayViewController::lfsOverlayViewControllerWithUserLocation(alertsLocation());
    auto service = NBDailyForecastService::serviceWithLocationKey("1000", 25);
    // Starts and ends at the same moment, Tuesday 22:00 at UTC−7, which is Wednesday 06:00 in
    // Berlin. Cut in the location's zone this gives index 1; the device's zone would give 2.
    service->setResult(NBEntity::make(headline(monday + Day + 22 * 3600, monday + Day + 22 * 3600)));
    page->dataRetrievalDidCompleteWithServices({ service }, std::nullopt);
    EXPECT_EQ(page->affectedDaysIndices(), Indices { 1 });
    // The device zone is shared by the whole process, so it is put back for the tests that follow.
    plat::TimeZone::resetDevice();
}

// The largest offset is the content height plus the bottom inset less the height of the bounds:
// 1200 + 4 − 568 = 636. For content of 500 this gives −64, and the lower limit of 0 applies.
TEST_F(NBLFSOverlayViewControllerTest, ACarriedOffsetStaysWithinTheReceivingPage)
{
    struct Case {
        double offset;
        double content;
        double expected;
    };
    // Bounds 568 high, 4 points of inset below.
    const Case cases[] = {
        { 200, 1200, 200 },
        { 900, 1200, 636 }, // deeper than this page reaches
        { -30, 1200, 0 },
        { 200, 500, 0 }, // content that fits: the top
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.offset << " into " << c.content);
        auto clamped = NBLFSOverlayViewController::clampedContentOffset({ 0, c.offset }, { 320, c.content }, { 320, 568 }, { .bottom = 4 });
        EXPECT_EQ(clamped.y, c.expected);
    }
}

TEST_F(NBLFSOverlayViewControllerTest, ThePageShowsTheHeadlineItsDaysAndKeepsThemWhenAFetchFails)
{
    auto page = NBLFSOverlayViewController::lfsOverlayViewControllerWithUserLocation(alertsLocation());
    page->view()->setFrame({ 0, 0, 320, 568 });
    auto& collection = *page->collectionView();
    collection.layoutIfNeeded();
    EXPECT_EQ(collection.numberOfItemsInSection(0), 0u) << "nothing before an answer";
    // Without a forecast the affected days are absent altogether.
    EXPECT_FALSE(page->affectedDays());

    auto service = NBDailyForecastService::serviceWithLocationKey("1000", 25);
    // Tuesday to Thursday with both ends included, which makes the three items counted below.
    service->setResult(NBEntity::make(headline(MondayDenver + Day, MondayDenver + 3 * Day, 25, "Snow Tuesday through Thursday")));
    page->dataRetrievalDidCompleteWithServices({ service }, std::nullopt);
    collection.layoutIfNeeded();
    EXPECT_EQ(collection.numberOfItemsInSection(0), 3u);
    auto header = std::dynamic_pointer_cast<NBLFSLookingAheadHeader>(
        collection.supplementaryViewForElementKind(plat::CollectionView::elementKindSectionHeader, { 0, 0 }));
    // The cast gives null if the header is missing or of another type, so the test stops before
    // reading its labels.
    ASSERT_TRUE(header);
    EXPECT_EQ(header->summaryTextLabel()->text(), "Snow Tuesday through Thursday");
    EXPECT_EQ(header->lookingAheadLabel()->text(), "Looking Ahead");
    EXPECT_EQ(header->affectedDaysLabel()->text(), "Affected Days");
    EXPECT_FALSE(page->shouldHighlightItemAtIndexPath(collection, { 0, 0 }));

    auto failed = NBDailyForecastService::serviceWithLocationKey("1000", 25);
    // The error sits on the service while the fetch as a whole reports none, so the page has to
    // look at the service and keep its earlier forecast.
    failed->setError(plat::Error::make("com.nimbrix.NBNetworkServiceErrorDomain", 2, "cannot connect"));
    page->dataRetrievalDidCompleteWithServices({ failed }, std::nullopt);
    collection.layoutIfNeeded();
    EXPECT_EQ(collection.numberOfItemsInSection(0), 3u);
    ASSERT_TRUE(page->forecastSummary());
    EXPECT_EQ(page->forecastSummary()->text(), "Snow Tuesday through Thursday");
}

TEST_F(NBLFSOverlayViewControllerTest, PagingCarriesTheScrollPositionToPagesTallEnoughToScroll)
{
    // Pages whose headline concerns 20, 8 and 1 days: tall, a little taller than the screen, short.
    auto page = [&](double endDay) {
        auto made = NBLFSOverlayViewController::lfsOverlayViewControllerWithUserLocation(alertsLocation());
        made->view()->setFrame({ 0, 0, 320, 568 });
        auto service = NBDailyForecastService::serviceWithLocationKey("1000", 25);
        // Both ends count, so an endDay of 19 makes 20 affected days and 0 makes one.
        service->setResult(NBEntity::make(headline(MondayDenver, MondayDenver + endDay * Day)));
        made->dataRetrievalDidCompleteWithServices({ service }, std::nullopt);
        // The content size that the checks and the carried offset rely on is settled by this
        // layout.
        made->collectionView()->layoutIfNeeded();
        return made;
    };
    auto tall = page(19), taller = page(7), shortPage = page(0);
    // Confirms that the three pages have the heights the cases assume. The middle one must scroll,
    // but by less than 600 points plus its inset, so that the offset of 1000 lies beyond its end.
    ASSERT_GT(taller->collectionView()->contentSize().height, 568);
    ASSERT_LT(taller->collectionView()->contentSize().height, 568 + 600);
    ASSERT_LT(shortPage->collectionView()->contentSize().height, 568);

    struct Case {
        const char* name;
        double shownOffset;
        std::shared_ptr<NBLFSOverlayViewController> target;
        double expected; // < 0: the page's content height less its bounds
    };
    const Case cases[] = {
        { "halfway down, to a page as tall", 300, page(19), 300 },
        { "far down, to a page that ends sooner", 1000, taller, -1 },
        { "to a page whose content fits", 300, shortPage, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the starting position afresh for each case, since the tall page is the source every
        // time.
        tall->collectionView()->setContentOffset({ 0, c.shownOffset });
        NBLFSOverlayViewControllerDataSource::carryContentOffset(*tall, *c.target);
        auto& view = *c.target->collectionView();
        // A negative expectation stands for the target's own furthest offset, worked out from its
        // laid-out size because the height of the items is not fixed here.
        double expected = c.expected >= 0 ? c.expected : view.contentSize().height + view.contentInset().bottom - view.bounds().size.height;
        EXPECT_EQ(view.contentOffset().y, expected);
    }
}

// Activation has to start the loading in both pagers, which the helper's flag shows.
TEST_F(NBLFSOverlayViewControllerTest, BothPagersLoadAPageWhenItBecomesTheActiveOne)
{
    auto lfs = NBLFSOverlayViewController::lfsOverlayViewControllerWithUserLocation(alertsLocation());
    auto alerts = NBStripViewCellViewController::createWithUserLocation<NBAlertsViewController>(alertsLocation());
    EXPECT_FALSE(alerts->refreshableHelper()->hasRetrievedData());
    NBAlertsViewControllerDataSource::create()->activateViewController(alerts);
    EXPECT_TRUE(alerts->refreshableHelper()->hasRetrievedData());
    // Cleared by hand, so that the flag found true below can only have been set by the activation.
    lfs->refreshableHelper()->setHasRetrievedData(false);
    NBLFSOverlayViewControllerDataSource::create()->activateViewController(lfs);
    EXPECT_TRUE(lfs->refreshableHelper()->hasRetrievedData());
}

}
