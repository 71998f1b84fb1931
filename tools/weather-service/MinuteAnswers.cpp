/*
 * Answers two short-lived requests: the precipitation forecast for each of the next 120 minutes at
 * a coordinate, and the list of frames for a map overlay. The forecast makes one pass over the
 * minutes, turning the model's reflectivity into type, colour and phrase, and gathers neighbouring
 * minutes of one type into runs. The summaries and the headline are then worded from those runs,
 * so they agree with the intervals. Both answers expire after five minutes.
 */
#include "tools/weather-service/AnswerSupport.h"

#include "tools/weather-service/PinnedWeather.h"
#include "tools/weather-service/Products.h"

#include "Platform/Location/Gazetteer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace weather::answers {

using namespace detail;

namespace {

constexpr int minuteCount = 120;
// Farthest the asked position may lie from its nearest known place before the forecast is refused.
constexpr double minuteForecastReachKm = 300.0;

// Callers write JSON null for None before they get here, so the word is asked for wet types.
const char* typeWord(PrecipitationType type)
{
    switch (type) {
    case PrecipitationType::Rain: return "Rain";
    case PrecipitationType::Snow: return "Snow";
    case PrecipitationType::Ice: return "Ice";
    case PrecipitationType::Mix: return "Mix";
    case PrecipitationType::None: break;
    }
    return "Dry";
}

// Lower case, for use inside a sentence; `capitalized` adjusts it at the start of one. Ice reads
// "freezing rain" here but "Ice" in typeWord.
const char* typeNoun(PrecipitationType type)
{
    switch (type) {
    case PrecipitationType::Rain: return "rain";
    case PrecipitationType::Snow: return "snow";
    case PrecipitationType::Ice: return "freezing rain";
    case PrecipitationType::Mix: return "rain and snow";
    case PrecipitationType::None: break;
    }
    return "precipitation";
}

std::string capitalized(std::string text)
{
    // Changes ASCII letters alone, whatever the locale, and lets an empty string through.
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

void color(JsonWriter& out, std::uint32_t rgb)
{
    // Eight bytes hold '#', six digits and the terminator exactly; the mask below keeps a larger
    // value from needing more digits. 0x76D860 comes out as red 118, green 216, blue 96.
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%06X", rgb & 0xffffffu);
    out.beginObject()
        .field("Blue", rgb & 0xff)
        .field("Green", (rgb >> 8) & 0xff)
        .field("Hex", std::string_view(hex))
        .field("Red", (rgb >> 16) & 0xff)
        .endObject();
}

std::uint32_t minuteColor(PrecipitationType type, int threshold)
{
    // Rows are picked by the numeric value of PrecipitationType, so they must follow the order of
    // that enum, with None first. Columns stand for thresholds 1 to 4.
    static constexpr std::array<std::array<std::uint32_t, 4>, 5> scales { {
        { 0xE6E6E6, 0xE6E6E6, 0xE6E6E6, 0xE6E6E6 },
        { 0x76D860, 0x3BA53B, 0xF4D33A, 0xE5332A },   // rain
        { 0x9BD3F5, 0x5AA9E6, 0x2E6FD1, 0x1B3FA0 },   // snow
        { 0xF5A3D6, 0xE26BB8, 0xC63C9B, 0x99187A },   // ice
        { 0xD8A6F2, 0xB77BE0, 0x9350C8, 0x6E2BA8 },   // mix
    } };
    // Threshold 0 shares the first column with 1. Rain at threshold 3 takes index 2, 0xF4D33A.
    int index = std::clamp(threshold - 1, 0, 3);
    return scales[static_cast<std::size_t>(type)][static_cast<std::size_t>(index)];
}

const char* thresholdWord(int threshold)
{
    static const char* const words[] = { "None", "Light", "Light-Moderate", "Moderate", "Heavy" };
    return words[std::clamp(threshold, 0, 4)];
}

// A stretch of neighbouring minutes with the same type. Both ends are inclusive, so its length is
// end - start + 1. The runs cover all the minutes without gaps, and two neighbours never have the
// same type.
struct Run {
    PrecipitationType type;
    int start;
    int end;
};

// Words a run by looking at the one after it. The minutes are the run's own length, counted from
// its start and not from now. Dry for minutes 0 to 14 and rain from 15 to 119 gives "Rain starting
// in 15 min", then "Rain for at least 105 min". The last run says "at least" because the forecast
// ends before the run is known to.
std::string runText(const std::vector<Run>& runs, std::size_t i)
{
    const Run& run = runs[i];
    int count = run.end - run.start + 1;
    bool last = i + 1 == runs.size();
    std::string minutes = std::to_string(last ? count : count) + " min";
    if (run.type == PrecipitationType::None) {
        if (last)
            return "No precipitation for at least " + minutes;
        // The next run is wet for certain, since neighbours differ in type and this one is dry.
        return capitalized(typeNoun(runs[i + 1].type)) + " starting in " + minutes;
    }
    if (last)
        return capitalized(typeNoun(run.type)) + " for at least " + minutes;
    if (runs[i + 1].type == PrecipitationType::None)
        return capitalized(typeNoun(run.type)) + " ending in " + minutes;
    return capitalized(typeNoun(run.type)) + " changing to " + typeNoun(runs[i + 1].type) + " in " + minutes;
}

}

Answer minuteForecast(const AnswerContext& context, std::string_view query)
{
    const char* reference = "/forecasts/v1/minute/1minute";
    auto coordinate = parseCoordinate(query);
    if (!coordinate)
        return error(400, "400", "Invalid position: " + std::string(query), reference);
    auto [lat, lon] = *coordinate;
    auto place = context.places.nearest(lat, lon);
    // Where rain-soon is pinned the minute forecast is offered, since it is what tells the start.
    auto pinned = context.model.pins() ? context.model.pins()->at(lat, lon, context.now) : std::nullopt;
    bool rainSoon = pinned && pinned->pin->state == PinnedState::RainSoon;
    // The missing place is tested first because the distance and the offer check both dereference
    // it.
    if (!place || plat::Gazetteer::distanceKm(lat, lon, place->place->latitude, place->place->longitude) > minuteForecastReachKm
        || !(PlaceDirectory::offersMinuteForecast(*place) || rainSoon))
        return error(404, "404", "The minute forecast is not offered at this position", reference);
    const std::string& zone = place->place->timeZone;

    // Rounded down to the minute, so minute 0 is the one already under way.
    UnixTime start = context.now / 60 * 60;
    // Temperature changes slowly: three samples decide rain or snow over the two hours.
    std::array<WeatherSample, 3> samples {
        context.model.sample(lat, lon, start),
        context.model.sample(lat, lon, start + 3600),
        context.model.sample(lat, lon, start + 7200),
    };

    JsonWriter out;
    out.reserve(minuteCount * 360);
    out.beginObject().key("Intervals").beginArray();
    std::vector<Run> runs;
    for (int m = 0; m < minuteCount; ++m) {
        UnixTime at = start + m * 60;
        double dbz = context.model.reflectivity(lat, lon, at);
        // Rounds to the nearest hourly sample: minutes 0 to 29 use the first, 30 to 89 the second,
        // 90 to 119 the third. The highest index is 149 / 60 = 2.
        const WeatherSample& nearest = samples[static_cast<std::size_t>((m + 30) / 60)];
        PrecipitationType type = PrecipitationType::None;
        if (dbz > 0) {
            double t = nearest.temperatureC;
            // The order matters. Pinned rain stays rain even in frost, and ice comes from the
            // sample because temperature alone cannot tell it from snow. The rest goes by
            // temperature: 0 °C or less is snow, up to 1.5 °C a mix, above that rain.
            type = context.model.isPinnedRain(lat, lon, at) ? PrecipitationType::Rain
                : nearest.type == PrecipitationType::Ice        ? PrecipitationType::Ice
                : t <= 0.0                                      ? PrecipitationType::Snow
                : t <= 1.5                                      ? PrecipitationType::Mix
                                                                : PrecipitationType::Rain;
        }
        int threshold = WeatherModel::thresholdFromReflectivity(dbz);
        // Thresholds below 3 all read "Light" once there is a type.
        std::string phrase = type == PrecipitationType::None
            ? "No precipitation"
            : std::string(threshold >= 4 ? "Heavy " : threshold == 3 ? "Moderate " : "Light ") + typeNoun(type);
        out.beginObject();
        out.field("CloudCover", nearest.cloudCover);
        out.key("Color");
        color(out, minuteColor(type, threshold));
        out.field("Dbz", std::round(dbz * 10) / 10);
        out.field("Minute", m);
        out.key("PrecipitationType");
        type == PrecipitationType::None ? out.value(nullptr) : out.value(typeWord(type));
        out.field("ShortPhrase", phrase);
        out.key("SimplifiedColor");
        // A fixed threshold leaves one colour per type, whatever the intensity.
        color(out, minuteColor(type, 2));
        out.field("StartDateTime", localtime::formatLocal(zone, at));
        out.field("StartEpochDateTime", at);
        out.field("Threshold", thresholdWord(threshold));
        out.endObject();
        // The type is compared with the last run's alone, so rain that returns after a dry spell
        // opens a new run.
        if (runs.empty() || runs.back().type != type)
            runs.push_back({ type, m, m });
        else
            runs.back().end = m;
    }
    out.endArray();
    out.field("Link", link(context, *place, "minute-weather-forecast", false));
    out.field("MobileLink", link(context, *place, "minute-weather-forecast", true));

    // There is at least one run, because minute 0 always opens one. When it is dry now, the
    // headline takes the type of the next run, so "Rain starting in 15 min" is headed by Rain; it
    // stays None when all the minutes are dry.
    const Run& firstRun = runs.front();
    PrecipitationType headlineType = firstRun.type != PrecipitationType::None ? firstRun.type
        : runs.size() > 1                                                     ? runs[1].type
                                                                              : PrecipitationType::None;
    out.key("Summaries").beginArray();
    for (std::size_t i = 0; i < runs.size(); ++i) {
        std::string text = runText(runs, i);
        out.beginObject()
            .field("CountMinute", runs[i].end - runs[i].start + 1)
            .field("EndMinute", runs[i].end)
            .field("MinuteText", text)
            .field("MinutesText", text)
            .field("StartMinute", runs[i].start);
        out.key("Type");
        runs[i].type == PrecipitationType::None ? out.value(nullptr) : out.value(typeWord(runs[i].type));
        out.field("TypeId", static_cast<int>(runs[i].type));
        out.endObject();
    }
    out.endArray();
    out.key("Summary").beginObject().field("Phrase", runText(runs, 0)).key("Type");
    headlineType == PrecipitationType::None ? out.value(nullptr) : out.value(typeWord(headlineType));
    out.field("TypeId", static_cast<int>(headlineType)).endObject();
    out.endObject();
    return jsonAnswer(out, context.now + 5 * 60);
}

Answer overlayMetadata(const AnswerContext& context, std::string_view code, std::string_view format)
{
    const char* reference = "/tiles/client/nimbwxios7tiles/";
    const OverlayProduct* product = overlayProduct(code);
    if (!product)
        return error(400, "400", "Unknown product: " + std::string(code), reference);
    if (format != "json")
        return error(400, "400", "Unsupported format: " + std::string(format), reference);
    // Frames appear five minutes after their time, as a radar network delivers them.
    UnixTime valid = (context.now - 300) / frameSpacingSeconds * frameSpacingSeconds;
    json frames = json::array();
    // Counts down so that the oldest frame comes first and the last one equals validTime. The
    // times are whole multiples of the spacing, so requests within one slot list the same frames.
    for (int i = frameCount - 1; i >= 0; --i) {
        UnixTime frame = valid - static_cast<UnixTime>(i) * frameSpacingSeconds;
        std::string stamp = localtime::formatUTC(frame);   // "2015-03-08T09:00:00Z"
        // Positions 11, 12, 14 and 15 of the stamp are the digits of hour and minute; 13 is the
        // colon.
        frames.push_back(std::string { stamp[11], stamp[12], stamp[14], stamp[15] });   // "0900"
    }
    json answer {
        { "validTime", localtime::formatOverlayValidTime(valid) },
        { "url", context.baseURL + "/tiles/" + std::string(product->code) },
        { "maxLevels", product->maxLevels },
        { "frames", frames },
    };
    return jsonAnswer(answer, context.now + 5 * 60);
}

}
