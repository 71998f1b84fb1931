// The alerts and looking-ahead overlays' pages at the phone's scale (640 × 1136 pixels).
// AlertsPageFirstFrame: a new alerts page with three alerts, the first expanded, its rows measured,
// laid out and drawn. Goal: under 10 ms on one core. AlertsRowToggle: one tap on a row (expand or
// collapse, the row reloaded and the page drawn again). Goal: under 4 ms.
// LookingAheadPageFirstFrame: a new looking-ahead page over a 25-day answer with three affected
// days, header, rows and the totals footer, laid out and drawn. Goal: under 12 ms.

#include "ForecastCardsBenchSupport.h"

#include "NBKit/Cache/NBEntity.h"
#include "NBKit/Model/NBAlert.h"
#include "NBKit/Model/NBForecastSummary.h"
#include "NBKit/Services/NBAlertService.h"
#include "NBKit/Services/NBDailyForecastService.h"
#include "ViewControllers/ForecastCards/Alerts/NBAlertsViewController.h"
#include "ViewControllers/ForecastCards/Alerts/NBAlertsViewControllerFactory.h"
#include "ViewControllers/ForecastCards/LookingAhead/NBLFSOverlayViewController.h"

#include "Platform/Foundation/TimeZone.h"
#include "Platform/UI/TableView.h"

using namespace cards_bench;

namespace {

// Three benchmarks share fixtures that build a page and hand it a finished service result, so no
// request is timed. The data service is built once per benchmark and reused. The two first-frame
// cases give measureFirstFrames a callback that makes a fresh page, feeds it and lays it out, then
// returns it. The toggle case instead keeps one page and one renderer and times repeated taps on
// them.
constexpr plat::Size PageSize { 320, 568 };

std::shared_ptr<NBAlertsViewController> alertsPage(NBAlertsViewControllerFactory& factory, const std::shared_ptr<NBNetworkService>& service)
{
    // The cast is unchecked, so the factory has to return an NBAlertsViewController here.
    auto page = std::static_pointer_cast<NBAlertsViewController>(factory.viewControllerWithUserLocation(locationWithKey("347810")));
    // The frame is set before the data arrives, so the rows are laid out at the 320-point page
    // width.
    page->view()->setFrame({ { 0, 0 }, PageSize });
    // Calling the completion handler directly, with nullopt as its second argument, stands in for
    // a finished retrieval.
    page->dataRetrievalDidCompleteWithServices({ service }, std::nullopt);
    return page;
}

std::shared_ptr<NBNetworkService> threeAlerts()
{
    std::vector<NBAlert> alerts;
    const char* titles[] = { "High Wind Warning", "Winter Storm Warning", "Flood Watch" };
    for (const char* title : titles) {
        NBAlert alert;
        alert.setEnglishDescription(std::string(title));
        NBAffectedArea area;
        area.setSummary(std::string(title) + " in effect until 6:00 PM");
        // The long text gives an expanded row several lines to measure and draw; shortening it
        // would make the alert cases cheaper and their goals easier to meet.
        area.setText(std::string(title) + " for Boulder. Damaging winds of 60 to 70 miles per hour are expected through the evening, "
                                          "with gusts strong enough to bring down trees and power lines. Secure outdoor objects.");
        alert.setAffectedAreas({ area });
        alerts.push_back(alert);
    }
    auto service = NBAlertService::serviceWithLocationKey("347810");
    service->setResult(NBEntity::make(std::move(alerts)));
    return service;
}

std::shared_ptr<NBNetworkService> snowyWeek()
{
    NBForecastSummary summary;
    // Midnight on a Monday at UTC-7, in Unix seconds. It must agree with the fixed offset given to
    // each day below.
    const double monday = 1418022000;
    // The summary runs from Tuesday 07:00 to Thursday 07:00 local time. The daily entries are also
    // stamped 07:00, so i = 1, 2 and 3 fall within it, both ends included, and the other 22 days
    // fall outside.
    summary.setEffectiveDate(plat::Date::fromTimeIntervalSince1970(monday + 86400 + 7 * 3600));
    summary.setEndDate(plat::Date::fromTimeIntervalSince1970(monday + 3 * 86400 + 7 * 3600));
    summary.setText(std::string("Snow Tuesday through Thursday, heavy at times, making travel very difficult"));
    std::vector<NBDailyForecast> days;
    for (int i = 0; i < 25; ++i) {
        NBDailyForecast day;
        day.setDate(plat::Date::fromTimeIntervalSince1970(monday + i * 86400.0 + 7 * 3600));
        day.setTimeZone(plat::TimeZone::fixedOffset(-7 * 3600));
        NBHalfDayForecast half;
        half.setShortPhrase(std::string("Snow"));
        half.setSnow(NBMeasurement::measurementWithValue(4.5, 4, std::string("cm")));
        half.setCloudCover(90);
        day.setDay(half);
        day.setNight(half);
        days.push_back(day);
    }
    summary.setDailyForecasts(days);
    // The day count passed here matches the 25 entries built above; change both together.
    auto service = NBDailyForecastService::serviceWithLocationKey("347810", 25);
    service->setResult(NBEntity::make(summary));
    return service;
}

void AlertsPageFirstFrame(benchmark::State& state)
{
    auto service = threeAlerts();
    auto factory = NBAlertsViewControllerFactory::create();
    measureFirstFrames(state, PageSize, RendererLife::Shared, [&] {
        auto page = alertsPage(*factory, service);
        // The tap comes before the layout passes, so they measure the first row already expanded.
        page->didSelectRowAtIndexPath(*page->alertsTableView(), { 0, 0 });
        page->view()->layoutIfNeeded();
        page->alertsTableView()->layoutIfNeeded();
        // Returning the page hands the caller a laid-out view that is still alive to be drawn.
        return page;
    });
}
BENCHMARK(AlertsPageFirstFrame)->Unit(benchmark::kMillisecond);
// Initialising a namespace-scope constant makes the goal() call run at program start. The string
// has to stay equal to the function name, which BENCHMARK uses as the case name.
const bool alertsFirstFrameGoal = goal("AlertsPageFirstFrame", 10);

void AlertsRowToggle(benchmark::State& state)
{
    auto clock = benchClock();
    warmAllocator();
    auto page = alertsPage(*NBAlertsViewControllerFactory::create(), threeAlerts());
    page->view()->layoutIfNeeded();
    plat::LayerRenderer renderer(PageSize, 2);
    // One untimed render gets the page's first drawing out of the way, so the loop measures
    // redraws.
    renderer.render(*page->view()->layer());
    for (auto _ : state) {
        // The same row is tapped on each pass, so expanding and collapsing alternate and the
        // reported time blends both.
        page->didSelectRowAtIndexPath(*page->alertsTableView(), { 1, 0 });
        page->alertsTableView()->layoutIfNeeded();
        // The reloaded row's fade runs to its end between taps.
        clock->advance(0.5);
        // DoNotOptimize keeps the compiler from dropping a render whose result is otherwise
        // unused.
        benchmark::DoNotOptimize(renderer.render(*page->view()->layer()));
    }
}
BENCHMARK(AlertsRowToggle)->Unit(benchmark::kMillisecond);
const bool alertsRowToggleGoal = goal("AlertsRowToggle", 4);

void LookingAheadPageFirstFrame(benchmark::State& state)
{
    auto service = snowyWeek();
    measureFirstFrames(state, PageSize, RendererLife::Shared, [&] {
        auto page = NBLFSOverlayViewController::lfsOverlayViewControllerWithUserLocation(locationWithKey("347810"));
        page->view()->setFrame({ { 0, 0 }, PageSize });
        page->dataRetrievalDidCompleteWithServices({ service }, std::nullopt);
        page->view()->layoutIfNeeded();
        // The outer view is laid out first, then the collection view, so its cells are placed
        // within its final bounds.
        page->collectionView()->layoutIfNeeded();
        return page;
    });
}
BENCHMARK(LookingAheadPageFirstFrame)->Unit(benchmark::kMillisecond);
const bool lookingAheadFirstFrameGoal = goal("LookingAheadPageFirstFrame", 12);

}
