// What the forecast cards cost to lay out and draw at the phone's screen size (320 × 568 points at
// scale 2), on one core, with their data given directly (no network). Each card adds its cases
// in ForecastCards<Card>Bench.cpp with `goal()` beside its BENCHMARK lines; the run ends with each
// case's median against its goal (ForecastCardsBenchSupport.h).
//
// Landing card: the first frame (view loaded, a 120-minute forecast, conditions and a 25-day
// forecast shown, laid out and drawn) under 8 ms; a new minute forecast set and the ring redrawn
// under 4 ms.

#include "ForecastCardsBenchSupport.h"

#include "NBKit/Model/NBCurrentConditions.h"
#include "NBKit/Model/NBForecastSummary.h"
#include "NBKit/Model/NBPrecipioForecast.h"
#include "ViewControllers/ForecastCards/Landing/NBLandingScreenCircleView.h"
#include "ViewControllers/ForecastCards/Landing/NBLandingScreenViewController.h"

#include "Platform/Graphics/Image.h"

#include <cstdlib>

using namespace cards_bench;

namespace {

// Data as the weather service sends it, in Celsius.
NBMeasurement celsius(double value) { return NBMeasurement::measurementWithValue(value, 17, "C"); }
NBMeasurement fahrenheit(double value) { return NBMeasurement::measurementWithValue(value, 18, "F"); }

std::shared_ptr<const NBCurrentConditions> conditions()
{
    auto c = std::make_shared<NBCurrentConditions>();
    NBWeatherMeasurements t;
    t.setMetric(celsius(8));
    t.setImperial(fahrenheit(46));
    c->setTemperature(t);
    NBWeatherMeasurements f;
    f.setMetric(celsius(5));
    f.setImperial(fahrenheit(41));
    c->setThermaraTemperature(f);
    c->setWeatherText(std::string("Light rain"));
    return c;
}

std::shared_ptr<const NBForecastSummary> forecast()
{
    std::vector<NBDailyForecast> days(25);
    double now = plat::Date::now().timeIntervalSince1970();
    for (std::size_t i = 0; i < days.size(); ++i) {
        double day = now + double(i) * 86400;
        days[i].setDate(plat::Date::fromTimeIntervalSince1970(day));
        days[i].setTimeZone(plat::TimeZone::gmt());
        NBSun sun;
        sun.setRise(plat::Date::fromTimeIntervalSince1970(day - 3 * 3600));
        sun.setSet(plat::Date::fromTimeIntervalSince1970(day + 5 * 3600));
        days[i].setSun(sun);
        NBTemperatureRange range;
        range.setMaximum(celsius(9));
        range.setMinimum(celsius(2));
        days[i].setTemperature(range);
    }
    auto summary = std::make_shared<NBForecastSummary>();
    summary->setDailyForecasts(std::move(days));
    return summary;
}

// 120 minutes: dry until `rainFrom`, then rain.
std::shared_ptr<const NBPrecipioForecast> minutes(int rainFrom)
{
    std::vector<NBPrecipioMinute> intervals(120);
    for (int i = 0; i < 120; ++i) {
        intervals[std::size_t(i)].setMinute(i);
        intervals[std::size_t(i)].setPrecipitationType(i >= rainFrom ? 1 : 0);
        intervals[std::size_t(i)].setThreshold(i >= rainFrom ? 3 : 0);
    }
    NBPrecipioSummary dry, wet;
    dry.setStartMinute(0);
    dry.setEndMinute(rainFrom - 1);
    wet.setStartMinute(rainFrom);
    wet.setEndMinute(119);
    auto f = std::make_shared<NBPrecipioForecast>();
    f->setIntervals(std::move(intervals));
    f->setSummaries({ dry, wet });
    f->setPhrase(std::string("Rain starting in ") + std::to_string(rainFrom) + " min");
    return f;
}

std::shared_ptr<NBUserLocation> london()
{
    auto location = locationWithKey("328328");
    auto place = *location->location();
    NBArea country;
    country.setAreaId(std::string("GB"));
    place.setCountry(country);
    location->setLocation(place);
    return location;
}

std::shared_ptr<NBLandingScreenViewController> landingCard()
{
    auto card = newCard<NBLandingScreenViewController>({}, london());
    card->configureViewForCurrentConditions(conditions());
    card->configureViewForForecastSummary(forecast());
    card->configureViewForPrecipioForecast(minutes(30));
    card->view()->layoutIfNeeded();
    return card;
}

void LandingCardFirstFrame(benchmark::State& state)
{
    measureFirstFrames(state, { 320, 568 }, RendererLife::Shared, landingCard);
    // VELDRIN_BENCH_PNG=<file> keeps the card as drawn, to look at.
    if (const char* file = std::getenv("VELDRIN_BENCH_PNG")) {
        plat::LayerRenderer renderer({ 320, 568 }, 2);
        renderer.render(*landingCard()->view()->layer())->writePNG(file);
    }
}
BENCHMARK(LandingCardFirstFrame)->Unit(benchmark::kMillisecond)->Repetitions(5);
const bool landingFirstFrameGoal = goal("LandingCardFirstFrame", 8);

void LandingRingRedraw(benchmark::State& state)
{
    benchClock();
    plat::LayerRenderer renderer({ 320, 568 }, 2);
    auto card = landingCard();
    renderer.render(*card->view()->layer());
    auto circle = card->landingScreenCircleView();
    const std::shared_ptr<const NBPrecipioForecast> forecasts[] = { minutes(20), minutes(45) };
    int n = 0;
    for (auto _ : state) {
        circle->setPrecipioForecast(forecasts[n++ % 2]);
        card->view()->layoutIfNeeded();
        benchmark::DoNotOptimize(renderer.render(*card->view()->layer()));
    }
}
BENCHMARK(LandingRingRedraw)->Unit(benchmark::kMillisecond)->Repetitions(5);
const bool landingRingGoal = goal("LandingRingRedraw", 4);

}
