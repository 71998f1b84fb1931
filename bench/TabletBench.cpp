// The tablet's daily graph at the tablet's size (1024 x 768 points, 2048 x 1536 pixels).
// TabletDailySelectFrame: one frame of a selection change, timed from the tap: the opened day's
// rows reloaded, its panels measured, the layout invalidated and the scroll to the centre begun,
// then the graph laid out and drawn a frame into the change. Goal: under 16 ms on one core.
// The goals and main are ForecastCardsBench's (ForecastCardsBenchSupport.cpp).

#include "ForecastCardsBenchSupport.h"

#include "NBKit/Model/NBDailyForecast.h"
#include "ViewControllers/Tablet/NBDailyGraphViewController.h"

#include "Platform/Foundation/TimeZone.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/Device.h"

using namespace cards_bench;

namespace {

std::vector<NBDailyForecast> tabletBenchDays()
{
    std::vector<NBDailyForecast> days(25);
    for (std::size_t i = 0; i < days.size(); ++i) {
        days[i].setDate(plat::Date::fromTimeIntervalSince1970(1418126400 + double(i) * 86400));
        days[i].setTimeZone(plat::TimeZone::gmt());
        NBHalfDayForecast half;
        half.setWeatherIcon(int(i % 7) + 1);
        half.setLongPhrase("Partly sunny and breezy; a shower in the afternoon");
        half.setPrecipitationProbability(int(i * 7 % 60));
        days[i].setDay(half);
        days[i].setNight(half);
        NBTemperatureRange range, feels;
        range.setMaximum(NBMeasurement::measurementWithValue(9 + double(i % 5), 17, "C"));
        range.setMinimum(NBMeasurement::measurementWithValue(2 - double(i % 3), 17, "C"));
        feels.setMaximum(NBMeasurement::measurementWithValue(7 + double(i % 4), 17, "C"));
        feels.setMinimum(NBMeasurement::measurementWithValue(-1 - double(i % 3), 17, "C"));
        days[i].setTemperature(range);
        days[i].setThermaraTemperature(feels);
    }
    return days;
}

void TabletDailySelectFrame(benchmark::State& state)
{
    auto clock = benchClock();
    warmAllocator();
    plat::Device::configure(plat::Device::Configuration::tablet());
    auto graph = NBDailyGraphViewController::create();
    auto root = graph->view();
    graph->showDailyForecasts(tabletBenchDays());
    root->layoutIfNeeded();
    plat::LayerRenderer renderer({ 1024, 768 }, 2);
    renderer.render(*root->layer());
    auto& rows = *graph->dailyCollectionView();
    std::size_t day = 0;
    for (auto _ : state) {
        // Alternately open a day and another: a change of both kinds.
        graph->shouldSelectItemAtIndexPath(rows, { day, 0 });
        clock->advance(1.0 / 60);
        root->layoutIfNeeded();
        benchmark::DoNotOptimize(renderer.render(*root->layer()));
        state.PauseTiming();
        clock->advance(1);
        plat::RunLoop::main().runUntilIdle();
        root->layoutIfNeeded();
        day = (day + 3) % 8;
        state.ResumeTiming();
    }
    graph.reset();
    plat::Device::configure(plat::Device::Configuration::phone());
}
BENCHMARK(TabletDailySelectFrame)->Unit(benchmark::kMillisecond);
const bool tabletDailySelectFrameGoal = goal("TabletDailySelectFrame", 16);

}
