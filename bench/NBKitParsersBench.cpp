// How much building the weather records adds to decoding the service's JSON: a 25-day daily
// forecast, a 72-hour hourly forecast and a 120-minute minute forecast, decoded with nlohmann
// alone and decoded then parsed into records, in one run. "records/json" is the time the record
// parsers add, as a share of the JSON decoding time (the goal is at most 0.5).

#include "NBKit/Model/NBForecastSummaryParser.h"
#include "NBKit/Model/NBHourlyForecastParser.h"
#include "NBKit/Model/NBPrecipioParser.h"
#include "NBKit/Model/NBUnitPreferences.h"
#include "Platform/Foundation/Container.h"

#include "bench/MedianTable.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using nlohmann::json;

// Builds a local time in November 2014 at a fixed -05:00 offset, with `dayOffset` 0 being the 1st.
// apiDate(2, 7, 0) gives "2014-11-03T07:00:00-05:00". Nothing carries over into the next month, so
// `dayOffset` has to stay within 0 to 29; the largest used here is 24.
std::string apiDate(int dayOffset, int hour, int minute)
{
    char text[40];
    std::snprintf(text, sizeof text, "2014-11-%02dT%02d:%02d:00-05:00", 1 + dayOffset, hour, minute);
    return text;
}

json measurement(double value, const char* unit, int type)
{
    return { { "Value", value }, { "Unit", unit }, { "UnitType", type } };
}

json wind(double speed, int degrees)
{
    return { { "Speed", measurement(speed, "km/h", 7) },
        { "Direction", { { "Degrees", degrees }, { "Localized", "SW" }, { "English", "SW" } } } };
}

json halfDay(int day, bool night)
{
    return { { "Icon", night ? 33 : 4 }, { "IconPhrase", "Intermittent clouds" },
        { "ShortPhrase", "Clouds and sun" }, { "LongPhrase", "Times of clouds and sun with a shower later" },
        { "PrecipitationProbability", 40 + day % 20 }, { "ThunderstormProbability", 5 },
        { "RainProbability", 35 }, { "SnowProbability", 2 }, { "IceProbability", 0 },
        { "Wind", wind(12.5 + day, 200 + day) }, { "WindGust", wind(25.0 + day, 210) },
        { "TotalLiquid", measurement(1.2, "mm", 3) }, { "Rain", measurement(1.2, "mm", 3) },
        { "Snow", measurement(0.0, "cm", 4) }, { "Ice", measurement(0.0, "mm", 3) },
        { "HoursOfPrecipitation", 1.5 }, { "HoursOfRain", 1.5 }, { "CloudCover", 60 } };
}

// `days` may be at most 30, the last day `apiDate` can write.
std::string dailyText(int days)
{
    json forecasts = json::array();
    for (int day = 0; day < days; ++day) {
        json airAndPollen = json::array();
        for (const char* name : { "AirQuality", "Grass", "Mold", "Ragweed", "Tree", "UVIndex" })
            airAndPollen.push_back({ { "Name", name }, { "Value", 3 }, { "Category", "Low" }, { "CategoryValue", 1 }, { "Type", "Ozone" } });
        // Each epoch is the same instant as the text beside it: day 0's 1414843200 is 12:00 UTC,
        // which is 07:00 at -05:00. Change one and the other must follow. The sums stay within a
        // 32-bit int for these few days.
        forecasts.push_back({
            { "Date", apiDate(day, 7, 0) }, { "EpochDate", 1414843200 + day * 86400 },
            { "Sun", { { "Rise", apiDate(day, 6, 41) }, { "EpochRise", 1414842060 + day * 86400 },
                         { "Set", apiDate(day, 16, 52) }, { "EpochSet", 1414878720 + day * 86400 } } },
            { "Moon", { { "Rise", apiDate(day, 14, 2) }, { "EpochRise", 1414868520 + day * 86400 },
                          { "Set", apiDate(day, 2, 5) }, { "EpochSet", 1414825500 + day * 86400 },
                          { "Phase", "WaxingGibbous" }, { "Age", day % 29 } } },
            { "Temperature", { { "Minimum", measurement(2.5, "C", 17) }, { "Maximum", measurement(9.1, "C", 17) } } },
            { "ThermaraTemperature", { { "Minimum", measurement(-1.0, "C", 17) }, { "Maximum", measurement(8.0, "C", 17) } } },
            { "ThermaraTemperatureShade", { { "Minimum", measurement(-1.0, "C", 17) }, { "Maximum", measurement(7.0, "C", 17) } } },
            { "HoursOfSun", 3.4 }, { "AirAndPollen", airAndPollen },
            { "Day", halfDay(day, false) }, { "Night", halfDay(day, true) },
            { "Sources", { "Nimbrix" } },
            { "MobileLink", "http://m.example.com/en/us/city/daily-weather-forecast/349727?day=1" },
            { "Link", "http://www.example.com/en/us/city/daily-weather-forecast/349727?day=1" } });
    }
    json answer = { { "Headline", { { "EffectiveDate", apiDate(1, 7, 0) }, { "EffectiveEpochDate", 1414929600 },
                                        { "Severity", 4 }, { "Text", "Rain Tuesday" }, { "Category", "rain" },
                                        { "EndDate", apiDate(1, 19, 0) }, { "EndEpochDate", 1414972800 },
                                        { "MobileLink", "http://m.example.com/" }, { "Link", "http://www.example.com/" } } },
        { "DailyForecasts", forecasts } };
    return answer.dump();
}

// Hours count from local midnight on the 1st, the instant 1414818000. Hour 30 becomes day offset 1
// at 06:00 with 108000 seconds added, and `IsDaylight` is false for it, since only hours 7 to 23
// of a day pass the test.
std::string hourlyText(int hours)
{
    // The root is a bare array, unlike the other two answers, which is why `buildRecords` hands it
    // to `parseFromArray`.
    json answer = json::array();
    for (int hour = 0; hour < hours; ++hour) {
        answer.push_back({ { "DateTime", apiDate(hour / 24, hour % 24, 0) }, { "EpochDateTime", 1414818000 + hour * 3600 },
            { "WeatherIcon", 6 }, { "IconPhrase", "Mostly cloudy" }, { "IsDaylight", hour % 24 > 6 },
            { "Temperature", measurement(7.2, "C", 17) }, { "ThermaraTemperature", measurement(4.4, "C", 17) },
            { "WetBulbTemperature", measurement(5.0, "C", 17) }, { "DewPoint", measurement(2.2, "C", 17) },
            { "Wind", wind(11.1, 230) }, { "WindGust", wind(20.4, 230) }, { "RelativeHumidity", 70 },
            { "Visibility", measurement(16.1, "km", 6) }, { "Ceiling", measurement(1524.0, "m", 5) },
            { "UVIndex", 1 }, { "UVIndexText", "Low" }, { "PrecipitationProbability", 20 },
            { "RainProbability", 20 }, { "SnowProbability", 0 }, { "IceProbability", 0 },
            { "TotalLiquid", measurement(0.0, "mm", 3) }, { "Rain", measurement(0.0, "mm", 3) },
            { "Snow", measurement(0.0, "cm", 4) }, { "Ice", measurement(0.0, "mm", 3) }, { "CloudCover", 75 },
            { "MobileLink", "http://m.example.com/en/us/city/hourly-weather-forecast/349727?day=1&hbhhour=1" },
            { "Link", "http://www.example.com/en/us/city/hourly-weather-forecast/349727?day=1&hbhhour=1" } });
    }
    return answer.dump();
}

// Minutes count from 09:00 local time, the instant 1414850400. Minute 75 is written as 10:15 with
// 4500 seconds added. From minute 900 on the hour would reach 24, which is no valid time.
std::string minuteText(int minutes)
{
    json intervals = json::array();
    for (int minute = 0; minute < minutes; ++minute) {
        intervals.push_back({ { "StartDateTime", apiDate(0, 9 + minute / 60, minute % 60) },
            { "StartEpochDateTime", 1414850400 + minute * 60 }, { "Minute", minute }, { "Dbz", 12.5 },
            { "ShortPhrase", "Light rain" }, { "Threshold", "LIGHT" }, { "PrecipitationType", "Rain" },
            { "Color", { { "Red", 122 }, { "Green", 206 }, { "Blue", 255 }, { "Hex", "#7ACEFF" } } },
            { "SimplifiedColor", { { "Red", 0 }, { "Green", 180 }, { "Blue", 255 }, { "Hex", "#00B4FF" } } } });
    }
    // The two summaries are fixed, whatever `minutes` is: 0 to 44 (45 minutes) and 45 to 119 (75
    // minutes) together cover exactly the 120 intervals asked for in `Texts`.
    json answer = { { "Summary", { { "Phrase", "Light rain ending in 45 min" }, { "Type", "RAIN" }, { "TypeId", 1 } } },
        { "Summaries", { { { "StartMinute", 0 }, { "EndMinute", 44 }, { "CountMinute", 45 }, { "MinuteText", "Rain ending in {0} min" },
                             { "MinutesText", "Rain ending in {0} min" }, { "Type", "RAIN" }, { "TypeId", 1 } },
                           { { "StartMinute", 45 }, { "EndMinute", 119 }, { "CountMinute", 75 }, { "MinuteText", "No precipitation" },
                             { "MinutesText", "No precipitation" } } } },
        { "Intervals", intervals } };
    return answer.dump();
}

// The default initialisers generate the answers, so constructing a `Texts` is the costly step and
// belongs outside any timed loop.
struct Texts {
    std::string daily = dailyText(25);
    std::string hourly = hourlyText(72);
    std::string minute = minuteText(120);
};

// The first call sets up the container and builds the texts; later calls, from the other benchmark
// or a further repetition, get the same object. Both benchmarks call it before their loop, so this
// work is not timed.
const Texts& texts()
{
    static const Texts shared = [] {
        // The wind parser reads the unit system; keep its store out of the user's own folders.
        plat::Container::setCurrent(std::filesystem::temp_directory_path() / "veldrin-nbkit-bench", "bench");
        // Must come after the container is set. Fixing the value keeps a stored preference from
        // changing what the parsers do.
        NBUnitPreferences::sharedPreferences()->setUnitSystem(1);
        return Texts {};
    }();
    return shared;
}

struct Decoded {
    json daily;
    json hourly;
    json minute;
};

// Both benchmarks decode through here, so their JSON work is the same. json::parse throws on
// malformed text and nothing catches it; the texts come from dump(), so they are well formed.
Decoded decode(const Texts& t)
{
    return { json::parse(t.daily), json::parse(t.hourly), json::parse(t.minute) };
}

// The parsers and records are locals, so their destruction falls inside the caller's building
// time. The sum is 25 + 72 + 120 = 217 when every entry yields a record, and a lower figure shows
// that some were dropped.
std::size_t buildRecords(const Decoded& decoded)
{
    // Fresh parsers per answer, as each service owns its own.
    NBForecastSummaryParser dailyParser;
    NBHourlyForecastParser hourlyParser;
    NBPrecipioParser minuteParser;
    auto summary = dailyParser.parseRecord(&decoded.daily);
    auto hours = hourlyParser.parseFromArray(&decoded.hourly);
    auto precipio = minuteParser.parseRecord(&decoded.minute);
    return summary.dailyForecasts().size() + hours.size() + precipio.intervals().size();
}

void BM_JsonOnly(benchmark::State& state)
{
    const auto& t = texts();
    for (auto _ : state) {
        // The trees are destroyed at the end of each pass, inside the timing.
        auto decoded = decode(t);
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(state.iterations() * (t.daily.size() + t.hourly.size() + t.minute.size()));
}
BENCHMARK(BM_JsonOnly)->Unit(benchmark::kMicrosecond);

// The library's own timing covers the whole pass, so the split between decoding and building is
// taken with separate clock readings.
void BM_JsonToRecords(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const auto& t = texts();
    Clock::duration decoding {};
    Clock::duration building {};
    std::size_t count = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        // The optional lets the trees be destroyed at a chosen point between two clock readings
        // instead of at the end of the scope.
        auto decoded = std::make_optional(decode(t));
        auto decodedAt = Clock::now();
        count = buildRecords(*decoded); // the records it builds are gone when it returns
        auto builtAt = Clock::now();
        // The JSON side pays for its tree's destruction, as BM_JsonOnly does in its loop.
        decoded.reset();
        auto destroyedAt = Clock::now();
        // With readings at 0, 400, 520 and 560 us, decoding gets 400 + 40 = 440 us and building
        // 120 us, a share of about 0.27.
        decoding += (decodedAt - start) + (destroyedAt - builtAt);
        building += builtAt - decodedAt;
        benchmark::DoNotOptimize(count);
    }
    state.counters["records"] = static_cast<double>(count);
    // A ratio of the totals over all iterations, so a single odd pass weighs only by its length.
    // The closing table then shows the median of this ratio over the repetitions.
    state.counters["records/json"] = std::chrono::duration<double>(building).count() / std::chrono::duration<double>(decoding).count();
}
BENCHMARK(BM_JsonToRecords)->Unit(benchmark::kMicrosecond);

}

// Uses the default reporter and five repetitions. No goals are printed, so "records/json" has to
// be read from the table and compared with 0.5 by hand; the exit code does not depend on it.
int main(int argc, char** argv)
{
    return bench::runWithMedianTable(argc, argv);
}
