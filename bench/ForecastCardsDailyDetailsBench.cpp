// The daily-details page at the phone's scale. DailyDetailsPageFirstFrame: a new page given a
// 25-day forecast with both halves filled, laid out and drawn. Goal: under 8 ms on one core.
// DailyDetailsDayStep: the next day selected (the strip's scroll step with its layout pass, the
// data view filled again and laid out) and the page drawn again. Goal: under 4 ms.

#include "Locations/NBUserLocation.h"
#include "NBKit/Model/NBForecastSummary.h"
#include "NBKit/Services/NBDailyForecastService.h"
#include "ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsViewController.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/TimeZone.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/LayerRenderer.h"
#include "Platform/UI/View.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// The run loop's clock for these cases, set again at each case's start (the other cards' cases
// set clocks of their own). Advanced between iterations, untimed, so that the animations a page
// starts end and nothing piles up from one iteration to the next.
std::shared_ptr<plat::ManualClock> useManualClock()
{
    static auto clock = plat::ManualClock::create();
    plat::RunLoop::main().setClock(clock);
    return clock;
}

// A process that has drawn for a while has freed a few large surfaces, and glibc then keeps
// surfaces of that size in its heap. A fresh benchmark process has not: every frame's caches (about
// 9 MB for a page) would be mapped, faulted in and trimmed again per iteration, which on this
// virtual machine costs more than the drawing and depends on which case ran before. One large
// block freed at the start puts the process in the long-running state.
void warmAllocator()
{
    static bool done = [] {
        void* block = std::malloc(16 << 20);
        benchmark::DoNotOptimize(block);
        std::free(block);
        return true;
    }();
    (void)done;
}

NBMeasurement measured(double value, int unitType) { return NBMeasurement::measurementWithValue(value, unitType, std::nullopt); }

NBServiceList twentyFiveFullDays()
{
    std::vector<NBDailyForecast> days(25);
    for (std::size_t i = 0; i < days.size(); ++i) {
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
    page->view()->setFrame({ 0, 0, 320, 568 });
    page->dataRetrievalDidCompleteWithServices(services, std::nullopt);
    page->view()->layoutIfNeeded();
    return page;
}

void DailyDetailsPageFirstFrame(benchmark::State& state)
{
    auto clock = useManualClock();
    warmAllocator();
    auto services = twentyFiveFullDays();
    // The screen's renderer outlives the pages it draws, as in the app. One page drawn untimed
    // first: the fonts, formatters and images a process loads once.
    plat::LayerRenderer renderer({ 320, 568 }, 2);
    renderer.render(*showPage(services)->view()->layer());
    clock->advance(1);
    for (auto _ : state) {
        auto page = showPage(services);
        benchmark::DoNotOptimize(renderer.render(*page->view()->layer()));
        state.PauseTiming();
        page.reset();
        clock->advance(1);
        state.ResumeTiming();
    }
    state.SetLabel("goal: under 8 ms");
}
BENCHMARK(DailyDetailsPageFirstFrame)->Unit(benchmark::kMillisecond);

void DailyDetailsDayStep(benchmark::State& state)
{
    auto clock = useManualClock();
    warmAllocator();
    plat::LayerRenderer renderer({ 320, 568 }, 2);
    auto page = showPage(twentyFiveFullDays());
    renderer.render(*page->view()->layer());
    clock->advance(1);
    auto strip = page->daySelectorCollectionView();
    double slot = NBDailyDetailsViewController::DayItemSize.width + NBDailyDetailsViewController::DayItemSpacing;
    double step = slot;
    std::int64_t changes = 0;
    for (auto _ : state) {
        auto before = page->selectedDayIndex();
        // One whole slot: the next day comes under the indicator, back at either end.
        auto offset = strip->contentOffset();
        if (offset.x + step > strip->maximumContentOffset().x || offset.x + step < strip->minimumContentOffset().x)
            step = -step;
        strip->setContentOffset({ offset.x + step, 0 });
        page->view()->layoutIfNeeded();
        benchmark::DoNotOptimize(renderer.render(*page->view()->layer()));
        changes += page->selectedDayIndex() != before;
        state.PauseTiming();
        clock->advance(1.0 / 60);
        state.ResumeTiming();
    }
    // Every step should select another day.
    state.counters["dayChanges"] = benchmark::Counter(double(changes), benchmark::Counter::kAvgIterations);
    state.SetLabel("goal: under 4 ms");
}
BENCHMARK(DailyDetailsDayStep)->Unit(benchmark::kMillisecond);

}
