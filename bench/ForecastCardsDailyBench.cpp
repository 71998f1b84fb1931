// The daily card's frames at the phone's scale. DailyCardFirstFrame: a new card with ten days and
// the picker open, its rows filled from a 25-day forecast, laid out and drawn. Goal: under 8 ms
// on one core. DailyPickerScrollStep: one scroll step of the day-count picker (the layout pass
// with its indicator and selection, the scroll hints) and the card drawn again. Goal: under 4 ms.

#include "ForecastCardsBenchSupport.h"

#include "NBKit/Model/NBForecastSummary.h"
#include "NBKit/Services/NBDailyForecastService.h"
#include "ViewControllers/ForecastCards/Daily/NBDailyForecastViewController.h"
#include "ViewControllers/ForecastCards/Daily/NBNumberOfDaysSelectorCell.h"

#include "Platform/Foundation/TimeZone.h"
#include "Platform/UI/CollectionView.h"

using namespace cards_bench;

namespace {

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

std::shared_ptr<NBDailyForecastViewController> showDaily(const NBServiceList& services)
{
    return showCard<NBDailyForecastViewController>(services, [](auto& card) {
        card.view();
        card.applyLayoutModel(NBDailyForecastViewControllerLayoutModel(10, true));
    });
}

void DailyCardFirstFrame(benchmark::State& state)
{
    auto services = twentyFiveDays();
    measureFirstFrames(state, { 320, 1000 }, RendererLife::PerFrame, [&] { return showDaily(services); });
}
BENCHMARK(DailyCardFirstFrame)->Unit(benchmark::kMillisecond);
const bool dailyFirstFrameGoal = goal("DailyCardFirstFrame", 8);

void DailyPickerScrollStep(benchmark::State& state)
{
    benchClock();
    plat::LayerRenderer renderer({ 320, 1000 }, 2);
    auto card = showDaily(twentyFiveDays());
    renderer.render(*card->view()->layer());
    auto picker = std::dynamic_pointer_cast<NBNumberOfDaysSelectorCell>(card->collectionView()->cellForItemAtIndexPath({ .item = 1, .section = 0 }));
    if (!picker) {
        state.SkipWithError("no picker row");
        return;
    }
    measureScrollSteps(state, *picker->collectionView(), *card->view(), renderer);
}
BENCHMARK(DailyPickerScrollStep)->Unit(benchmark::kMillisecond);
const bool dailyPickerGoal = goal("DailyPickerScrollStep", 4);

}
