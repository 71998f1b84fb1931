// The sun and moon card's frames at the phone's scale (640 × 600 pixels for the 320 × 300 card).
// SunAndMoonFirstFrame: a new card, its view and scene built, a day shown and the scene at rest
// after its timeline, laid out and drawn (every content of the new card drawn by the screen's
// renderer). Goal: under 8 ms on one core. SunAndMoonAnimationFrame: one frame of the running scene, its presentation
// values in the middle of the timeline (the fading sun at the top of the arc). Goal: under 4 ms.

#include "ForecastCardsBenchSupport.h"

#include "NBKit/Model/NBForecastSummary.h"
#include "NBKit/Services/NBDailyForecastService.h"
#include "ViewControllers/ForecastCards/SunAndMoon/NBSunAndMoonViewController.h"

#include "Platform/Foundation/TimeZone.h"

using namespace cards_bench;

namespace {

constexpr plat::Size CardSize { NBSunAndMoonViewController::NibWidth, NBSunAndMoonViewController::NibHeight };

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
std::shared_ptr<NBSunAndMoonViewController> showSunAndMoon(const NBServiceList& services)
{
    auto card = newCard<NBSunAndMoonViewController>([](auto& made) { made.view()->setFrame({ { 0, 0 }, CardSize }); });
    card->dataRetrievalDidCompleteWithServices(services, std::nullopt);
    card->stripViewCellWillActivate();
    return card;
}

// Every content of the new card is drawn anew by the screen's renderer.
void SunAndMoonFirstFrame(benchmark::State& state)
{
    auto services = oneDay();
    auto stats = measureFirstFrames(state, CardSize, RendererLife::Shared, [&] { return showSunAndMoon(services); },
        // The timeline is skipped untimed: the frame is of the scene at rest.
        [](auto&) { benchClock()->advance(20); });
    state.counters["contents"] = stats.contentsDrawn;
}
BENCHMARK(SunAndMoonFirstFrame)->Unit(benchmark::kMillisecond);
const bool sunAndMoonFirstFrameGoal = goal("SunAndMoonFirstFrame", 8);

void SunAndMoonAnimationFrame(benchmark::State& state)
{
    auto clock = benchClock();
    auto card = showSunAndMoon(oneDay());
    plat::LayerRenderer renderer(CardSize, 2);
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
}
BENCHMARK(SunAndMoonAnimationFrame)->Unit(benchmark::kMillisecond);
const bool sunAndMoonAnimationGoal = goal("SunAndMoonAnimationFrame", 4);

}
