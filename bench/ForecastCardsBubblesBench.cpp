// The bubbles card's frames at the phone's scale. BubblesCardFirstFrame: a new card with nine
// bubbles and the plus, filled from a current-conditions record, laid out and drawn. Goal: under
// 8 ms on one core. BubblesDragStep: one step of a dragged bubble (the finger moves a frame's
// worth, the bubble changes place with its neighbour, the others slide aside one frame) and the
// card drawn again. Goal: under 4 ms.

#include "ForecastCardsBenchSupport.h"

#include "NBKit/Model/NBCurrentConditions.h"
#include "NBKit/Services/NBCurrentConditionsService.h"
#include "ViewControllers/ForecastCards/Bubbles/NBWeatherBubblesViewController.h"

#include "Platform/UI/CollectionView.h"
#include "Platform/UI/Window.h"

using namespace cards_bench;

namespace {

NBWeatherMeasurements pair(double metric, int metricUnit, double imperial, int imperialUnit)
{
    NBWeatherMeasurements measurements;
    measurements.setMetric(NBMeasurement::measurementWithValue(metric, metricUnit, std::nullopt));
    measurements.setImperial(NBMeasurement::measurementWithValue(imperial, imperialUnit, std::nullopt));
    return measurements;
}

NBServiceList currentConditions()
{
    NBCurrentConditions conditions;
    conditions.setRelativeHumidity(65);
    conditions.setUvIndex(3);
    conditions.setCloudCover(40);
    NBWind wind;
    wind.setSpeed(pair(12, 7, 7, 9));
    NBDirection direction;
    direction.setDegrees(315);
    direction.setLocalizedText("NW");
    wind.setDirection(direction);
    conditions.setWind(wind);
    NBWind gust;
    gust.setSpeed(pair(30, 7, 19, 9));
    conditions.setWindGust(gust);
    conditions.setDewPoint(pair(3.6, 17, 38.5, 18));
    conditions.setPressure(pair(1013.2, 14, 29.92, 12));
    NBPressureTendency tendency;
    tendency.setPressureTendencyCode("R");
    conditions.setPressureTendency(tendency);
    auto service = NBCurrentConditionsService::serviceWithLocationKey("328328", false);
    service->setResult(NBEntity::make(std::vector<NBCurrentConditions> { conditions }));
    return { service };
}

std::shared_ptr<NBWeatherBubblesViewController> showBubbles(const NBServiceList& services)
{
    return showCard<NBWeatherBubblesViewController>(services,
        [](auto& card) {
            card.view();
            card.applyLayoutModel(NBWeatherBubblesViewControllerLayoutModel::defaultModel());
        });
}

void BubblesCardFirstFrame(benchmark::State& state)
{
    auto services = currentConditions();
    measureFirstFrames(state, { 320, 146 }, RendererLife::PerFrame, [&] { return showBubbles(services); });
}
BENCHMARK(BubblesCardFirstFrame)->Unit(benchmark::kMillisecond);
const bool bubblesFirstFrameGoal = goal("BubblesCardFirstFrame", 8);

void BubblesDragStep(benchmark::State& state)
{
    auto clock = benchClock();
    auto window = plat::Window::create({ 0, 0, 320, 568 });
    window->makeKeyAndVisible();
    auto card = showBubbles(currentConditions());
    window->addSubview(card->view());
    window->layoutIfNeeded();
    plat::LayerRenderer renderer({ 320, 146 }, 2);
    renderer.render(*card->view()->layer());

    // The humidity bubble lifted by a long press, then carried back and forth over the UV
    // index's slot: every crossing moves it and slides the UV bubble aside.
    constexpr double ringY = 40 + 32;
    window->touchDown({ 120, ringY });
    clock->advance(0.6);
    if (!card->indexPathBeingEdited()) {
        state.SkipWithError("the long press lifted nothing");
        return;
    }
    double x = 120, step = 12;
    for (auto _ : state) {
        if (x + step > 230 || x + step < 110)
            step = -step;
        x += step;
        window->touchMove({ x, ringY });
        clock->advance(1.0 / 60);
        card->view()->layoutIfNeeded();
        benchmark::DoNotOptimize(renderer.render(*card->view()->layer()));
    }
    window->touchUp({ x, ringY });
    clock->advance(1);
}
BENCHMARK(BubblesDragStep)->Unit(benchmark::kMillisecond);
const bool bubblesDragGoal = goal("BubblesDragStep", 4);

}
