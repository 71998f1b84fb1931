// The sun and moon card's frames at the phone's scale (640 × 600 pixels for the 320 × 300 card).
// SunAndMoonFirstFrame: a new card, its view and scene built, a day shown and the scene at rest
// after its timeline, laid out and drawn (every content of the new card drawn by the screen's
// renderer). Goal: under
// 8 ms on one core. SunAndMoonAnimationFrame: one frame of the running scene, its presentation
// values in the middle of the timeline (the fading sun at the top of the arc). Goal: under 4 ms.

#include "Locations/NBUserLocation.h"
#include "NBKit/Model/NBForecastSummary.h"
#include "NBKit/Services/NBDailyForecastService.h"
#include "ViewControllers/ForecastCards/SunAndMoon/NBSunAndMoonViewController.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/TimeZone.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/LayerRenderer.h"
#include "Platform/UI/View.h"

#include <benchmark/benchmark.h>

namespace {

std::shared_ptr<plat::ManualClock> benchClock()
{
    static auto clock = [] {
        auto manual = plat::ManualClock::create();
        plat::RunLoop::main().setClock(manual);
        return manual;
    }();
    return clock;
}

// Mumbai's day three days past the full moon.
NBServiceList oneDay()
{
    NBDailyForecast day;
    day.setTimeZone(plat::TimeZone::fixedOffset(19800));
    NBSun sun;
    sun.setRise(plat::Date::fromTimeIntervalSince1970(1418088840));
    sun.setSet(plat::Date::fromTimeIntervalSince1970(1418128380));
    day.setSun(sun);
    NBMoon moon;
    moon.setRise(plat::Date::fromTimeIntervalSince1970(1418141460));
    moon.setSet(plat::Date::fromTimeIntervalSince1970(1418101200));
    moon.setPhaseCode("WaningGibbous");
    day.setMoon(moon);
    NBForecastSummary summary;
    summary.setDailyForecasts({ day });
    auto service = NBDailyForecastService::serviceWithLocationKey("204108", 25);
    service->setResult(NBEntity::make(summary));
    return { service };
}

// A card as the strip shows it: placed, its day in, activated (so the scene plays).
std::shared_ptr<NBSunAndMoonViewController> showCard(const NBServiceList& services)
{
    auto card = NBStripViewCellViewController::create<NBSunAndMoonViewController>(nullptr, nullptr, {}, std::make_shared<NBUserLocation>());
    card->view()->setFrame({ 0, 0, NBSunAndMoonViewController::NibWidth, NBSunAndMoonViewController::NibHeight });
    card->dataRetrievalDidCompleteWithServices(services, std::nullopt);
    card->stripViewCellWillActivate();
    return card;
}

void SunAndMoonFirstFrame(benchmark::State& state)
{
    auto clock = benchClock();
    auto services = oneDay();
    const plat::Size size { NBSunAndMoonViewController::NibWidth, NBSunAndMoonViewController::NibHeight };
    // The screen's renderer outlives the cards it draws; each new card's contents are drawn anew.
    plat::LayerRenderer renderer(size, 2);
    for (auto _ : state) {
        auto card = showCard(services);
        // The timeline is skipped untimed: the frame is of the scene at rest.
        state.PauseTiming();
        clock->advance(20);
        state.ResumeTiming();
        card->view()->layoutIfNeeded();
        benchmark::DoNotOptimize(renderer.render(*card->view()->layer()));
        state.PauseTiming();
        card.reset();
        plat::RunLoop::main().runUntilIdle();
        state.ResumeTiming();
    }
    state.counters["contents"] = renderer.lastStats().contentsDrawn;
    state.SetLabel("goal: under 8 ms");
}
BENCHMARK(SunAndMoonFirstFrame)->Unit(benchmark::kMillisecond);

void SunAndMoonAnimationFrame(benchmark::State& state)
{
    auto clock = benchClock();
    auto card = showCard(oneDay());
    const plat::Size size { NBSunAndMoonViewController::NibWidth, NBSunAndMoonViewController::NibHeight };
    plat::LayerRenderer renderer(size, 2);
    card->view()->layoutIfNeeded();
    renderer.render(*card->view()->layer());
    // The middle of the timeline: the fading sun crosses the top of the arc.
    clock->advance(1.875 + 33 * 0.0625);
    for (auto _ : state) {
        auto frame = renderer.render(*card->view()->layer());
        benchmark::DoNotOptimize(frame);
    }
    if (renderer.lastStats().reusedFrame)
        state.SkipWithError("the running scene's frame was not drawn anew");
    state.SetLabel("goal: under 4 ms");
}
BENCHMARK(SunAndMoonAnimationFrame)->Unit(benchmark::kMillisecond);

}
