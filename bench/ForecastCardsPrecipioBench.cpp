// The minute overlay's wheel page at the phone's scale (640 × 760 pixels for the 320 × 380 page).
// MinuteWheelFirstFrame: a new page with a 120-minute forecast, its wheel set up and read, laid
// out and drawn. Goal: under 8 ms on one core. MinuteWheelMarkerStep: one step of a drag on the
// wheel (the marker turned, the time line and the icon view showing the new minute) drawn again.
// Goal: under 4 ms.

#include "ForecastCardsBenchSupport.h"

#include "NBKit/Model/NBPrecipioForecast.h"
#include "ViewControllers/ForecastCards/Precipio/NBPrecipioCircleViewController.h"

#include "Platform/Foundation/TimeZone.h"

#include <numbers>

using namespace cards_bench;

namespace {

constexpr plat::Size PageSize { 320, 380 };

// Dry for 20 minutes, then light rain, heavier from minute 60.
std::shared_ptr<const NBPrecipioForecast> twoHours()
{
    std::vector<NBPrecipioMinute> intervals(120);
    for (int i = 0; i < 120; ++i) {
        auto& minute = intervals[static_cast<std::size_t>(i)];
        int type = i < 20 ? 0 : 1;
        minute.setMinute(i);
        minute.setPrecipitationType(type);
        minute.setThreshold(type ? (i < 60 ? 2 : 3) : 0);
        minute.setShortPhrase(type ? "Light Rain" : "No Precipitation");
        if (type)
            minute.setSimplifiedColor(i < 60 ? plat::Color::fromRGB(0.3, 0.7, 0.3) : plat::Color::fromRGB(0.9, 0.8, 0.2));
        minute.setDateTime(plat::Date::fromTimeIntervalSince1970(1796824800 + 60.0 * i));
        minute.setTimeZone(plat::TimeZone::gmt());
    }
    auto forecast = std::make_shared<NBPrecipioForecast>();
    forecast->setIntervals(std::move(intervals));
    forecast->setPhrase("Rain starting in 20 min");
    return forecast;
}

std::shared_ptr<NBPrecipioCircleViewController> showPage(const std::shared_ptr<const NBPrecipioForecast>& forecast)
{
    auto page = NBPrecipioCircleViewController::create(std::make_shared<NBUserLocation>(), std::nullopt);
    page->view()->setFrame({ 0, 0, PageSize.width, PageSize.height });
    page->configureViewForPrecipioForecast(forecast);
    return page;
}

void MinuteWheelFirstFrame(benchmark::State& state)
{
    auto forecast = twoHours();
    // The page's launch swing is left running: its frame is the first one.
    measureFirstFrames(state, PageSize, RendererLife::Shared, [&] { return showPage(forecast); });
}
BENCHMARK(MinuteWheelFirstFrame)->Unit(benchmark::kMillisecond);
const bool minuteWheelFirstFrameGoal = goal("MinuteWheelFirstFrame", 8);

void MinuteWheelMarkerStep(benchmark::State& state)
{
    auto clock = benchClock();
    auto page = showPage(twoHours());
    page->view()->layoutIfNeeded();
    // The launch swing and the first drawing are over before the drag.
    clock->advance(2);
    plat::LayerRenderer renderer(PageSize, 2);
    renderer.render(*page->view()->layer());
    auto& wheel = *page->wheelView();
    int step = 0;
    for (auto _ : state) {
        // What one move of the finger does: the marker to the finger's angle, the minute shown.
        double angle = 2 * std::numbers::pi * ((step++ % 119) + 0.5) / 120;
        wheel.setSelectedAngle(angle, false);
        page->didSelectForecastAtIndex(wheel, NBPrecipioWheelView::indexForAngle(angle, 120));
        // The marker's transaction completes on the next pass of the loop.
        plat::RunLoop::main().runUntilIdle();
        page->view()->layoutIfNeeded();
        benchmark::DoNotOptimize(renderer.render(*page->view()->layer()));
    }
}
BENCHMARK(MinuteWheelMarkerStep)->Unit(benchmark::kMillisecond);
const bool minuteWheelMarkerGoal = goal("MinuteWheelMarkerStep", 4);

}
