// The hourly card's frames at the phone's scale, in graph mode with 24 observed and 72 forecast
// hours. HourlyCardFirstFrame: a new card, its hours installed, laid out and drawn (the main
// thread's part: the join of the hours runs on another thread and is not counted). Goal: under
// 8 ms on one core. HourlyStripScrollStep: one scroll step of the hour strip (its
// layout pass with the floating day labels and the selection, the slider following) and the card
// drawn again. Goal: under 4 ms. HourlyBarTweenStep: one frame of the bars' glide after a change
// of the charted quantity, and the card drawn again. Goal: under 4 ms.

#include "ForecastCardsBenchSupport.h"

#include "Locations/Preferences/NBUserPreferences.h"
#include "NBKit/Model/NBCurrentConditions.h"
#include "NBKit/Model/NBHourlyForecast.h"
#include "NBKit/Services/NBCurrentConditionsService.h"
#include "NBKit/Services/NBHourlyForecastService.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastViewController.h"
#include "ViewControllers/ForecastCards/NBLayoutModelsDataSource.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/TimeZone.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/SegmentedControl.h"

#include <cstdio>
#include <filesystem>

using namespace cards_bench;

namespace {

/// The join's work queue: its blocks run when the benchmark says, outside the timed part when
/// it measures the main thread alone (in the app the join runs on another thread).
class HeldQueue final : public plat::DispatchQueue {
public:
    HeldQueue()
        : DispatchQueue("held")
    {
    }
    void async(std::function<void()> block) override { blocks.push_back(std::move(block)); }
    void sync(const std::function<void()>& block) override { block(); }
    bool isCurrent() const override { return false; }
    void runAll()
    {
        auto held = std::move(blocks);
        blocks.clear();
        for (auto& block : held)
            block();
    }

    std::vector<std::function<void()>> blocks;
};

NBMeasurement celsius(double value) { return NBMeasurement::measurementWithValue(value, 17, "C"); }

NBServiceList ninetySixHours()
{
    std::vector<NBHourlyForecast> forecast(72);
    for (std::size_t i = 0; i < forecast.size(); ++i) {
        auto& hour = forecast[i];
        hour.setDateTime(plat::Date::fromTimeIntervalSince1970(1418000400 + double(i) * 3600));
        hour.setTimeZone(plat::TimeZone::gmt());
        hour.setTemperature(celsius(4 + double(i % 24) / 3));
        hour.setThermaraTemperature(celsius(1 + double(i % 24) / 3));
        hour.setPrecipitationProbability(int(i * 7 % 100));
        hour.setWeatherIcon(int(i % 7) + 1);
        hour.setIconPhrase("Partly sunny");
    }
    std::vector<NBCurrentConditions> observed(24);
    for (std::size_t i = 0; i < observed.size(); ++i) {
        char stamp[40];
        std::snprintf(stamp, sizeof stamp, "2014-12-07T%02zu:53:00+00:00", i);
        observed[i].setLocalObservationDateTime(stamp);
        NBWeatherMeasurements temperature;
        temperature.setMetric(celsius(3 + double(i) / 4));
        observed[i].setTemperature(temperature);
        observed[i].setWeatherIcon(int(i % 7) + 1);
    }
    auto hourly = NBHourlyForecastService::serviceWithLocationKey("328328", 72);
    hourly->setResult(NBEntity::make(forecast));
    auto historical = NBCurrentConditionsService::serviceWithLocationKey("328328", true);
    historical->setResult(NBEntity::make(observed));
    return { hourly, historical };
}

std::shared_ptr<NBUserPreferences> benchPreferences()
{
    static auto preferences = NBUserPreferences::createWithStore(
        plat::UserDefaults::open(benchFolder() / "hourly-bench-preferences.plist"));
    return preferences;
}

/// A card with its hours shown. With a benchmark state the join runs off the clock, as it runs
/// on another thread in the app.
std::shared_ptr<NBHourlyForecastViewController> showHourly(const NBServiceList& services, benchmark::State* state = nullptr)
{
    auto queue = std::make_shared<HeldQueue>();
    auto card = newCard<NBHourlyForecastViewController>([&](auto& made) {
        made.setUserPreferences(benchPreferences());
        made.setLayoutModelsDataSource(NBLayoutModelsDataSource::createWithPreferences(benchPreferences()));
        made.setMergeQueue(queue);
    });
    card->dataRetrievalDidCompleteWithServices(services, std::nullopt);
    if (state)
        state->PauseTiming();
    queue->runAll();
    if (state)
        state->ResumeTiming();
    plat::RunLoop::main().runUntilIdle();
    card->view()->layoutIfNeeded();
    return card;
}

void HourlyCardFirstFrame(benchmark::State& state)
{
    auto services = ninetySixHours();
    bool timed = false;
    measureFirstFrames(state, { 320, 420 }, RendererLife::PerFrame, [&] {
        // The untimed first card runs its join outside the state's loop, where it cannot pause.
        auto card = showHourly(services, timed ? &state : nullptr);
        timed = true;
        return card;
    });
}
BENCHMARK(HourlyCardFirstFrame)->Unit(benchmark::kMillisecond);
const bool hourlyFirstFrameGoal = goal("HourlyCardFirstFrame", 8);

void HourlyStripScrollStep(benchmark::State& state)
{
    benchClock();
    plat::LayerRenderer renderer({ 320, 420 }, 2);
    auto card = showHourly(ninetySixHours());
    renderer.render(*card->view()->layer());
    measureScrollSteps(state, *card->collectionView(), *card->view(), renderer);
}
BENCHMARK(HourlyStripScrollStep)->Unit(benchmark::kMillisecond);
const bool hourlyScrollGoal = goal("HourlyStripScrollStep", 4);

void HourlyBarTweenStep(benchmark::State& state)
{
    auto clock = benchClock();
    plat::LayerRenderer renderer({ 320, 420 }, 2);
    auto card = showHourly(ninetySixHours());
    renderer.render(*card->view()->layer());
    auto selector = card->extremesSegmentedControl();
    std::size_t quantity = 0;
    double elapsed = 1;
    for (auto _ : state) {
        // A new change of quantity whenever the glide of the last one has ended.
        if (elapsed >= 0.5) {
            state.PauseTiming();
            quantity = (quantity + 1) % 3;
            selector->setSelectedSegmentIndex(quantity);
            card->extremesSegmentedControlValueChanged();
            elapsed = 0;
            state.ResumeTiming();
        }
        clock->advance(1.0 / 60);
        elapsed += 1.0 / 60;
        benchmark::DoNotOptimize(renderer.render(*card->view()->layer()));
    }
}
BENCHMARK(HourlyBarTweenStep)->Unit(benchmark::kMillisecond);
const bool hourlyTweenGoal = goal("HourlyBarTweenStep", 4);

}
