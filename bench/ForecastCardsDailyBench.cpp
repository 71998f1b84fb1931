// The daily card's frames at the phone's scale. DailyCardFirstFrame: a new card with ten days and
// the picker open, its rows filled from a 25-day forecast, laid out and drawn. Goal: under 8 ms
// on one core. DailyPickerScrollStep: one scroll step of the day-count picker (the layout pass
// with its indicator and selection, the scroll hints) and the card drawn again. Goal: under 4 ms.

#include "Locations/NBUserLocation.h"
#include "NBKit/Model/NBForecastSummary.h"
#include "NBKit/Services/NBDailyForecastService.h"
#include "ViewControllers/ForecastCards/Daily/NBDailyForecastViewController.h"
#include "ViewControllers/ForecastCards/Daily/NBNumberOfDaysSelectorCell.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/TimeZone.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/LayerRenderer.h"
#include "Platform/UI/View.h"

#include <benchmark/benchmark.h>

namespace {

void useManualClock()
{
    static bool done = [] {
        plat::RunLoop::main().setClock(plat::ManualClock::create());
        return true;
    }();
    (void)done;
}

NBServiceList twentyFiveDays()
{
    std::vector<NBDailyForecast> days(25);
    for (std::size_t i = 0; i < days.size(); ++i) {
        days[i].setDate(plat::Date::fromTimeIntervalSince1970(1418126400 + double(i) * 86400));
        days[i].setTimeZone(plat::TimeZone::gmt());
        NBHalfDayForecast day;
        day.setWeatherIcon(int(i % 7) + 1);
        day.setShortPhrase("Partly sunny");
        day.setPrecipitationProbability(int(i * 7 % 60));
        days[i].setDay(day);
        NBTemperatureRange range;
        range.setMaximum(NBMeasurement::measurementWithValue(9, 17, "C"));
        range.setMinimum(NBMeasurement::measurementWithValue(2, 17, "C"));
        days[i].setTemperature(range);
    }
    NBForecastSummary summary;
    summary.setDailyForecasts(std::move(days));
    auto service = NBDailyForecastService::serviceWithLocationKey("328328", 25);
    service->setResult(NBEntity::make(summary));
    return { service };
}

std::shared_ptr<NBDailyForecastViewController> showCard(const NBServiceList& services)
{
    auto card = NBStripViewCellViewController::create<NBDailyForecastViewController>(nullptr, nullptr, {}, std::make_shared<NBUserLocation>());
    card->view();
    card->applyLayoutModel(NBDailyForecastViewControllerLayoutModel(10, true));
    card->dataRetrievalDidCompleteWithServices(services, std::nullopt);
    card->view()->layoutIfNeeded();
    return card;
}

void DailyCardFirstFrame(benchmark::State& state)
{
    useManualClock();
    auto services = twentyFiveDays();
    for (auto _ : state) {
        plat::LayerRenderer renderer({ 320, 1000 }, 2);
        auto card = showCard(services);
        benchmark::DoNotOptimize(renderer.render(*card->view()->layer()));
        state.PauseTiming();
        card.reset();
        state.ResumeTiming();
    }
    state.SetLabel("goal: under 8 ms");
}
BENCHMARK(DailyCardFirstFrame)->Unit(benchmark::kMillisecond);

void DailyPickerScrollStep(benchmark::State& state)
{
    useManualClock();
    plat::LayerRenderer renderer({ 320, 1000 }, 2);
    auto card = showCard(twentyFiveDays());
    renderer.render(*card->view()->layer());
    auto picker = std::dynamic_pointer_cast<NBNumberOfDaysSelectorCell>(card->collectionView()->cellForItemAtIndexPath({ .item = 1, .section = 0 }));
    if (!picker) {
        state.SkipWithError("no picker row");
        return;
    }
    auto strip = picker->collectionView();
    strip->setDragging(true);
    double step = 7;
    for (auto _ : state) {
        auto offset = strip->contentOffset();
        if (offset.x + step > strip->maximumContentOffset().x || offset.x + step < strip->minimumContentOffset().x)
            step = -step;
        strip->setContentOffset({ offset.x + step, 0 });
        card->view()->layoutIfNeeded();
        benchmark::DoNotOptimize(renderer.render(*card->view()->layer()));
    }
    strip->setDragging(false);
    state.SetLabel("goal: under 4 ms");
}
BENCHMARK(DailyPickerScrollStep)->Unit(benchmark::kMillisecond);

}
