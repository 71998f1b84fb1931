// The daily-details page at the phone's scale. DailyDetailsPageFirstFrame: a new page given a
// 25-day forecast with both halves filled, laid out and drawn. Goal: under 8 ms on one core.
// DailyDetailsDayStep: the next day selected (the strip's scroll step with its layout pass, the
// data view filled again and laid out) and the page drawn again. Goal: under 4 ms.

#include "ForecastCardsBenchSupport.h"

#include "NBKit/Model/NBForecastSummary.h"
#include "NBKit/Services/NBDailyForecastService.h"
#include "ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsViewController.h"

#include "Platform/Foundation/TimeZone.h"
#include "Platform/UI/CollectionView.h"

using namespace cards_bench;

namespace {

NBMeasurement measured(double value, int unitType) { return NBMeasurement::measurementWithValue(value, unitType, std::nullopt); }

// Builds a finished fetch by hand: the result is set on the service directly, ready for showPage
// to pass on. The remainders vary the days, so a newly selected day brings other values. Day 8,
// for example, gets icon 2 by day and 34 by night, 56 % precipitation, 88 % thunderstorms, 4 %
// cloud and 2 of rain.
NBServiceList twentyFiveFullDays()
{
    std::vector<NBDailyForecast> days(25);
    for (std::size_t i = 0; i < days.size(); ++i) {
        // The first start is 14:00 UTC, or 07:00 at the fixed offset of -7 hours set below. That
        // offset has no daylight saving, so adding 86400 seconds keeps each day at 07:00; sunrise
        // then falls at 07:10 and moonset at 01:20 the next morning.
        double start = 1418133600 + double(i) * 86400;
        auto& day = days[i];
        day.setDate(plat::Date::fromTimeIntervalSince1970(start));
        day.setTimeZone(plat::TimeZone::fixedOffset(-7 * 3600));
        NBTemperatureRange range;
        range.setMaximum(measured(9, 17));
        range.setMinimum(measured(-2, 17));
        day.setTemperature(range);
        day.setThermaraTemperature(range);
        NBSun sun;
        sun.setRise(plat::Date::fromTimeIntervalSince1970(start + 600));
        sun.setSet(plat::Date::fromTimeIntervalSince1970(start + 34000));
        day.setSun(sun);
        NBMoon moon;
        moon.setRise(plat::Date::fromTimeIntervalSince1970(start + 20000));
        moon.setSet(plat::Date::fromTimeIntervalSince1970(start + 66000));
        moon.setPhaseCode("WaxingGibbous");
        day.setMoon(moon);
        for (int night = 0; night < 2; ++night) {
            NBHalfDayForecast half;
            half.setWeatherIcon(int(i % 7) + 1 + 32 * night);
            half.setLongPhrase(night ? "Clear to partly cloudy and cold" : "Intervals of clouds and sunshine; breezy in the afternoon");
            half.setPrecipitationProbability(int(i * 7 % 60));
            half.setThunderstormProbability(int(i * 11 % 90));
            half.setCloudCover(int(i * 13 % 100));
            half.setRain(measured(double(i % 3), 3));
            half.setSnow(measured(0, 4));
            half.setIce(measured(0, 3));
            NBWind wind;
            NBWeatherMeasurements speed;
            speed.setMetric(measured(12, 7));
            wind.setSpeed(speed);
            half.setWind(wind);
            half.setWindGust(wind);
            // The first pass fills the day half, the second the night half.
            night ? day.setNight(half) : day.setDay(half);
        }
    }
    NBForecastSummary summary;
    summary.setDailyForecasts(std::move(days));
    auto service = NBDailyForecastService::serviceWithLocationKey("347810", 25);
    service->setResult(NBEntity::make(summary));
    return { service };
}

std::shared_ptr<NBDailyDetailsViewController> showPage(const NBServiceList& services)
{
    auto page = NBDailyDetailsViewController::create(std::make_shared<NBUserLocation>(), {});
    // The frame is set before the services arrive, so the page is filled and laid out at its final
    // size.
    page->view()->setFrame({ 0, 0, 320, 568 });
    page->dataRetrievalDidCompleteWithServices(services, std::nullopt);
    page->view()->layoutIfNeeded();
    return page;
}

// The screen's renderer outlives the pages it draws, as in the app.
void DailyDetailsPageFirstFrame(benchmark::State& state)
{
    auto services = twentyFiveFullDays();
    // The forecast is built once, outside the maker; showPage runs inside it, so creating, filling
    // and first laying out the page are all timed.
    measureFirstFrames(state, { 320, 568 }, RendererLife::Shared, [&] { return showPage(services); });
}
BENCHMARK(DailyDetailsPageFirstFrame)->Unit(benchmark::kMillisecond);
// The string must equal the case's reported name, since the reporter looks up the medians by it.
const bool dailyDetailsFirstFrameGoal = goal("DailyDetailsPageFirstFrame", 8);

void DailyDetailsDayStep(benchmark::State& state)
{
    auto clock = benchClock();
    // Called here because this case runs its own loop and does not go through measureFirstFrames,
    // which would do it.
    warmAllocator();
    plat::LayerRenderer renderer({ 320, 568 }, 2);
    auto page = showPage(twentyFiveFullDays());
    renderer.render(*page->view()->layer());
    // Gives animations started by the first showing a second of clock time before the timed steps.
    clock->advance(1);
    auto strip = page->daySelectorCollectionView();
    // One item plus one gap, so each step moves the strip by a whole day and the next item lands
    // where the last one lay.
    double slot = NBDailyDetailsViewController::DayItemSize.width + NBDailyDetailsViewController::DayItemSpacing;
    double step = slot;
    // Counts the steps that changed the selection. It is reported as an average per iteration: 1
    // means every step selected another day, while 990 changes in 1000 steps would show as 0.99.
    std::int64_t changes = 0;
    for (auto _ : state) {
        auto before = page->selectedDayIndex();
        // One whole slot: the next day comes under the indicator, back at either end.
        auto offset = strip->contentOffset();
        // At either end the sign flips before the move, so that iteration still goes one slot,
        // back to the neighbouring day, and does the same work as the others.
        if (offset.x + step > strip->maximumContentOffset().x || offset.x + step < strip->minimumContentOffset().x)
            step = -step;
        strip->setContentOffset({ offset.x + step, 0 });
        page->view()->layoutIfNeeded();
        benchmark::DoNotOptimize(renderer.render(*page->view()->layer()));
        changes += page->selectedDayIndex() != before;
        // The clock moves on by one sixtieth of a second between steps, with timing paused so that
        // work set off by the advance stays out of the figure.
        state.PauseTiming();
        clock->advance(1.0 / 60);
        state.ResumeTiming();
    }
    // Every step should select another day.
    state.counters["dayChanges"] = benchmark::Counter(double(changes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(DailyDetailsDayStep)->Unit(benchmark::kMillisecond);
const bool dailyDetailsDayStepGoal = goal("DailyDetailsDayStep", 4);

}
