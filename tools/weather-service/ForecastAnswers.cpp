/*
 * Builds the current, hourly and daily weather answers by sampling the weather model at chosen
 * instants and writing the results as JSON. A request is checked for length, where it has one,
 * then its key is resolved to a place, and only then is the model asked. Daily answers first
 * reduce each day to two twelve-hour summaries plus its sun and moon, and the day objects, phrases
 * and headline are all derived from those. Nothing is kept between requests here, and members
 * appear in the order of the writer calls.
 */
#include "tools/weather-service/AnswerSupport.h"

#include "tools/weather-service/Astronomy.h"
#include "tools/weather-service/WeatherIcons.h"

#include "Platform/Location/Gazetteer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string_view>

namespace weather::detail {

namespace {

// A "Wind" or "WindGust" member of one unit system: its direction when there is one, its speed.
void windSingle(JsonWriter& out, std::string_view name, std::optional<int> degrees, double kmh, bool metric)
{
    out.key(name).beginObject();
    // Without a direction the member is left out altogether, not written as null; hourly gusts use
    // this.
    if (degrees) {
        out.key("Direction");
        direction(out, *degrees);
    }
    out.key("Speed");
    speedSingle(out, kmh, metric);
    out.endObject();
}

const char* precipitationName(PrecipitationType type)
{
    switch (type) {
    case PrecipitationType::Rain: return "Rain";
    case PrecipitationType::Snow: return "Snow";
    case PrecipitationType::Ice: return "Ice";
    case PrecipitationType::Mix: return "Mixed";
    case PrecipitationType::None: break;
    }
    // No precipitation has no name. Callers have to test for null before writing it as text.
    return nullptr;
}

void optionalTime(JsonWriter& out, const std::optional<UnixTime>& at, int offset)
{
    // A missing event, such as a moonrise that does not fall in the day, becomes JSON null, so the
    // key is present either way.
    at ? out.value(localtime::formatLocal(*at, offset)) : out.value(nullptr);
}

void optionalEpoch(JsonWriter& out, const std::optional<UnixTime>& at) { at ? out.value(*at) : out.value(nullptr); }

// Rise and set of the sun or the moon.
void riseAndSet(JsonWriter& out, const std::optional<UnixTime>& rise, const std::optional<UnixTime>& set, int offset)
{
    out.key("EpochRise");
    optionalEpoch(out, rise);
    out.key("EpochSet");
    optionalEpoch(out, set);
    out.key("Rise");
    optionalTime(out, rise, offset);
    out.key("Set");
    optionalTime(out, set, offset);
}

}

// Walks the twelve hours in steps, adding up amounts and hours weighted by the step, keeping
// extremes as they come, and averaging cloud and wind at the end. The step must be positive, or
// the loop would not advance.
HalfDay summarizeHalf(const WeatherModel& model, double lat, double lon, UnixTime start, bool day, int stepHours)
{
    HalfDay half;
    int counted = 0;
    // Indexed by the numeric value of PrecipitationType, so a new type with a higher value needs a
    // larger array.
    std::array<int, 5> typeHours {};
    for (int h = 0; h < 12; h += stepHours) {
        // Samples the middle of the step, the fairest single instant for it: from 07:00 with a
        // one-hour step the first is 07:30, and with two hours it is 08:00.
        WeatherSample s = model.sample(lat, lon, start + h * 3600 + stepHours * 1800);
        ++counted;
        half.cloud += s.cloudCover;
        half.windKmh += s.windKmh;
        if (h == 6)
            half.windDegrees = s.windDegrees;
        half.gustKmh = std::max(half.gustKmh, s.gustKmh);
        // The summary's minimum starts at 1e9 and its maximum at -1e9, so the first sample
        // replaces both.
        half.minC = std::min(half.minC, s.temperatureC);
        half.maxC = std::max(half.maxC, s.temperatureC);
        // Feels-like values are computed per sample and then compared, since the hottest hour need
        // not be the one that feels hottest once wind, humidity and sun count.
        double feels = feelsLike(s, false), shade = feelsLike(s, true);
        half.minFeels = std::min(half.minFeels, feels);
        half.maxFeels = std::max(half.maxFeels, feels);
        half.minShade = std::min(half.minShade, shade);
        half.maxShade = std::max(half.maxShade, shade);
        half.maxUv = std::max(half.maxUv, s.uvIndex);
        // The field starts at 16, so the summary never reports more than 16 km however clear the
        // samples are.
        half.visibilityKm = std::min(half.visibilityKm, s.visibilityKm);
        const int n = stepHours;
        if (s.isDaylight) {
            // Clouds take their share of the daylight: a two-hour step with 25 % cover adds 1.5
            // hours of sun.
            half.sunHours += (1.0 - s.cloudCover / 100.0) * n;
            half.daylightHours += n;
        }
        // Dry samples stop here. Whatever must cover all twelve hours has to be gathered above
        // this line.
        if (s.type == PrecipitationType::None)
            continue;
        // The sampled rate is held for the whole step: 1.5 mm/h over two hours makes 3 mm.
        double mm = s.rateMmPerHour * n;
        half.liquidMm += mm;
        half.wetHours += n;
        typeHours[static_cast<std::size_t>(s.type)] += n;
        half.maxThreshold = std::max(half.maxThreshold, s.threshold);
        if (s.thunder)
            half.thunderHours += n;
        // Snow depth takes 1 cm for each millimetre of water. A mix splits its amount but counts
        // its hours on both sides: 4 mm over one hour adds 2 mm of rain, 2 cm of snow, and an hour
        // to each. Rain and snow hours together can therefore exceed wetHours.
        switch (s.type) {
        case PrecipitationType::Rain: half.rainMm += mm; half.rainHours += n; break;
        case PrecipitationType::Snow: half.snowCm += mm; half.snowHours += n; break;
        case PrecipitationType::Ice: half.iceMm += mm; half.iceHours += n; break;
        case PrecipitationType::Mix: half.rainMm += mm / 2; half.snowCm += mm / 2; half.rainHours += n; half.snowHours += n; break;
        case PrecipitationType::None: break;
        }
    }
    // Divides by the number of samples, not by twelve hours; with two-hour steps that is six.
    half.cloud /= counted;
    half.windKmh /= counted;
    PrecipitationType dominant = PrecipitationType::None;
    if (half.wetHours > 0) {
        // Starts at index 1 to pass over None, which relies on None being 0. On a tie max_element
        // returns the first, so the type with the lower value wins.
        auto most = std::max_element(typeHours.begin() + 1, typeHours.end());
        dominant = static_cast<PrecipitationType>(most - typeHours.begin());
    }
    // A wet half is given at least 60 % cloud for choosing the icon, so that a short shower in a
    // bright half does not get a clear sky. half.cloud itself keeps the true mean for the answer.
    // The temperature passed on is the high for a day and the low for a night.
    half.icon = iconFor({ .cloudCover = static_cast<int>(std::lround(half.wetHours > 0 ? std::max(half.cloud, 60.0) : half.cloud)),
        .type = dominant,
        .threshold = half.maxThreshold,
        .thunder = half.thunderHours > 0,
        // In polar night even the day half is dark.
        .isDaylight = day && half.daylightHours > 0,
        .visibilityKm = half.visibilityKm,
        .temperatureC = day ? half.maxC : half.minC,
        .windKmh = half.windKmh });
    return half;
}

namespace {

// The order of the tests is the ranking: thunder hides everything else, then snow, freezing rain
// and rain. Hours count sampled time, so with two-hour steps they grow by two.
std::string shortPhrase(const HalfDay& half)
{
    if (half.thunderHours > 0)
        return half.thunderHours > 3 ? "Thunderstorms" : "A thunderstorm in spots";
    // Snow wins a tie with rain. A half of nothing but mixed precipitation has equal hours of both
    // and is therefore described as snow.
    if (half.snowHours > 0 && half.snowHours >= half.rainHours)
        return half.snowCm > 5 ? "Snow" : (half.snowHours > 3 ? "Periods of snow" : "A little snow");
    if (half.iceHours > 0)
        return "Freezing rain";
    if (half.rainHours > 0) {
        if (half.rainMm > 15)
            return "Rain, heavy at times";
        return half.rainHours > 4 ? "Periods of rain" : "A couple of showers";
    }
    // Only a dry half gets this far, since a wet sample adds to the snow, ice or rain hours tested
    // above.
    return std::string(iconPhrase(half.icon));
}

// Extends the short phrase with wind and temperature. A dry, sunlit half with 10 % cloud, 30 km/h
// of wind and a high of 33 C reads "Plenty of sunshine; breezy; hot".
std::string longPhrase(const HalfDay& half, bool day)
{
    std::string text = shortPhrase(half);
    day = day && half.daylightHours > 0;   // polar night has no sunshine to speak of
    // Cloud wording replaces the icon's phrase only at the extremes; from 25 to 80 % cover the
    // short phrase stays.
    if (half.wetHours == 0) {
        if (half.cloud < 25)
            text = day ? "Plenty of sunshine" : "Clear";
        else if (half.cloud > 80)
            text = day ? "Cloudy" : "Overcast";
    }
    if (half.windKmh > 40)
        text += "; windy";
    else if (half.windKmh > 25)
        text += "; breezy";
    // Heat is mentioned for daylight halves alone, bitter cold for nights too. The cold test reads
    // the maximum, so the whole half has to stay at -15 C or below.
    if (day && half.maxC >= 32)
        text += "; hot";
    else if (half.maxC <= -15)
        text += "; bitterly cold";
    return text;
}

int probability(const HalfDay& half, int hours)
{
    // Three sampled hours give 68 %, and nine or more reach the cap of 100.
    if (hours > 0)
        return std::min(100, 50 + 6 * hours);
    // With no hours of the kind asked about, a half that is wet in some other way still gets 20 %.
    // A dry one rises with cloud above 40 %: 90 % cover gives 50 / 4, cut to 12, and a full
    // overcast gives 15.
    return half.wetHours > 0 ? 20 : std::max(0, static_cast<int>(half.cloud - 40) / 4);
}

// Writes one summary as the "Day" or "Night" object. The summary is metric throughout; the
// requested system matters only as amounts and speeds are written.
void halfDay(JsonWriter& out, const HalfDay& half, bool day, bool metric)
{
    out.beginObject();
    out.key("CloudCover").value(static_cast<int>(std::lround(half.cloud)));
    out.key("HasPrecipitation").value(half.wetHours > 0);
    out.key("HoursOfPrecipitation").value(static_cast<double>(half.wetHours));
    out.key("HoursOfRain").value(static_cast<double>(half.rainHours));
    out.key("Ice");
    precipitationSingle(out, half.iceMm, metric);
    // Ice and snow chances are zero unless that kind was sampled, whereas the rain chance below
    // may take the fallback of probability(). A dry, cloudy half can thus show a chance of rain
    // but none of snow.
    out.key("IceProbability").value(half.iceHours > 0 ? probability(half, half.iceHours) : 0);
    out.key("Icon").value(half.icon);
    out.key("IconPhrase").value(iconPhrase(half.icon));
    out.key("LongPhrase").value(longPhrase(half, day));
    out.key("PrecipitationProbability").value(probability(half, half.wetHours));
    out.key("Rain");
    precipitationSingle(out, half.rainMm, metric);
    out.key("RainProbability").value(probability(half, half.rainHours));
    out.key("ShortPhrase").value(shortPhrase(half));
    out.key("Snow");
    snowSingle(out, half.snowCm, metric);
    out.key("SnowProbability").value(half.snowHours > 0 ? probability(half, half.snowHours) : 0);
    // Two thunder hours give 60 %, and six reach the cap.
    out.key("ThunderstormProbability").value(half.thunderHours > 0 ? std::min(100, 40 + 10 * half.thunderHours) : 0);
    out.key("TotalLiquid");
    precipitationSingle(out, half.liquidMm, metric);
    windSingle(out, "Wind", half.windDegrees, half.windKmh, metric);
    // Gusts have no direction of their own in the summary and share that of the wind.
    windSingle(out, "WindGust", half.windDegrees, half.gustKmh, metric);
    out.endObject();
}

void range(JsonWriter& out, double low, double high, bool metric)
{
    // Arguments come low first, while the object names the maximum first; mind the order when
    // calling.
    out.beginObject().key("Maximum");
    temperatureSingle(out, high, metric);
    out.key("Minimum");
    temperatureSingle(out, low, metric);
    out.endObject();
}

std::pair<const char*, int> airCategory(int value)
{
    if (value <= 50)
        return { "Good", 1 };
    if (value <= 100)
        return { "Moderate", 2 };
    if (value <= 150)
        return { "Unhealthy (Sensitive)", 3 };
    return { "Unhealthy", 4 };
}

// Shares its bounds with uvIndexText, and the category value is the index plus one: a UV index of
// 6 is "High" with value 3.
std::pair<const char*, int> uvCategory(int uv)
{
    static const char* const names[] = { "Low", "Moderate", "High", "Very High", "Extreme" };
    int index = uv <= 2 ? 0 : uv <= 5 ? 1 : uv <= 7 ? 2 : uv <= 10 ? 3 : 4;
    return { names[index], index + 1 };
}

void airAndPollen(JsonWriter& out, const ServicePlace& sp, const HalfDay& day, UnixTime dayStart)
{
    out.beginArray();
    // Mixes the place's key with the day number, so the values look varied yet come out the same
    // each time that place and day are asked for. No random source may be used here, or refreshing
    // would change the forecast.
    std::uint32_t h = sp.place->key ^ static_cast<std::uint32_t>(dayStart / 86400) * 2654435761u;
    // The mixed number gives 20 to 89, and rain lowers it by up to 15.
    int air = static_cast<int>(20 + (h % 70) - std::min(15.0, day.liquidMm));
    auto [airName, airValue] = airCategory(air);
    out.beginObject().field("Category", airName).field("CategoryValue", airValue).field("Name", "AirQuality").field("Type", "Ozone").field("Value", air).endObject();
    // Pollen needs a daytime high above 8 C; a high of 20 C starts it at 60.
    int pollenBase = day.maxC > 8 ? static_cast<int>(day.maxC * 3) : 0;
    int index = 0;
    for (const char* name : { "Grass", "Mold", "Ragweed", "Tree" }) {
        // Each name reads the mixed number from a different bit, so the four values differ, and
        // reordering the names would change them. From a base of 60, a deduction of 13 and two wet
        // hours leave 60 - 13 - 8 = 39, which is "Moderate".
        int value = std::max(0, pollenBase - static_cast<int>((h >> (index * 4)) % 40) - day.wetHours * 4);
        ++index;
        // A value of exactly 15 is already moderate, and exactly 60 is high.
        auto [category, categoryValue] = value < 15 ? std::pair { "Low", 1 } : value < 60 ? std::pair { "Moderate", 2 } : std::pair { "High", 3 };
        out.beginObject().field("Category", category).field("CategoryValue", categoryValue).field("Name", name).field("Value", value).endObject();
    }
    auto [uvName, uvValue] = uvCategory(day.maxUv);
    out.beginObject().field("Category", uvName).field("CategoryValue", uvValue).field("Name", "UVIndex").field("Value", day.maxUv).endObject();
    out.endArray();
}

}

}

namespace weather::answers {

using namespace detail;

namespace {

// Lifetimes are in seconds and are added to the request's time, not to the time of the report or
// of the first forecast hour.
constexpr UnixTime forecastLifetime = 30 * 60;
constexpr UnixTime currentLifetime = 10 * 60;

// Writes one report for the given instant. Besides that instant it samples a day earlier, for the
// temperature departure, and three hours earlier, for the pressure tendency, so the model has to
// answer for past times too.
void observation(JsonWriter& out, const AnswerContext& context, const ServicePlace& sp, UnixTime at)
{
    const auto& place = *sp.place;
    const WeatherModel& model = context.model;
    WeatherSample s = model.sample(place.latitude, place.longitude, at);
    WeatherSample dayBefore = model.sample(place.latitude, place.longitude, at - 86400);
    WeatherSample earlier = model.sample(place.latitude, place.longitude, at - 3 * 3600);
    double pastHourMm = 0;
    // Six radar rates, taken 5, 15 and so on to 55 minutes back, each stand for ten minutes, hence
    // the sixth. A steady 3 mm/h adds 0.5 mm six times and comes to 3 mm.
    for (int i = 0; i < 6; ++i)
        pastHourMm += WeatherModel::rateFromReflectivity(model.reflectivity(place.latitude, place.longitude, at - 300 - 600 * i)) / 6.0;

    // Both texts below test the same three-hour change and must keep the same limits. A change of
    // exactly 1 mb still counts as steady.
    double tendency = s.pressureMb - earlier.pressureMb;
    const char* tendencyCode = tendency > 1.0 ? "R" : (tendency < -1.0 ? "F" : "S");
    const char* tendencyText = tendency > 1.0 ? "Rising" : (tendency < -1.0 ? "Falling" : "Steady");
    // Below 1 km the code is "F" whatever is falling. From 1 km to under 5 km it is "H", but only
    // in dry air, because rain or snow would explain the poor view by itself.
    const char* obstruction = s.visibilityKm < 1.0 ? "F" : (s.visibilityKm < 5.0 && s.type == PrecipitationType::None ? "H" : "");

    out.beginObject();
    out.key("ApparentTemperature");
    temperaturePair(out, apparentTemperature(s));
    out.key("Ceiling");
    heightPair(out, s.ceilingM);
    out.field("CloudCover", s.cloudCover);
    out.key("DewPoint");
    temperaturePair(out, s.dewPointC);
    out.field("EpochTime", at);
    out.field("HasPrecipitation", s.type != PrecipitationType::None);
    out.field("IsDayTime", s.isDaylight);
    out.field("Link", link(context, sp, "current-weather", false));
    out.field("LocalObservationDateTime", localtime::formatLocal(place.timeZone, at));
    out.field("MobileLink", link(context, sp, "current-weather", true));
    out.field("ObstructionsToVisibility", obstruction);
    out.key("Past24HourTemperatureDeparture");
    // Goes through the difference helper, as a departure must not pick up the 32 degree offset of
    // the Fahrenheit scale.
    temperatureDifferencePair(out, s.temperatureC - dayBefore.temperatureC);
    out.key("Precip1hr");
    precipitationPair(out, pastHourMm);
    out.key("PrecipitationType");
    // The name is tested first because it is a null pointer when nothing falls; JSON null is
    // written then.
    precipitationName(s.type) ? out.value(precipitationName(s.type)) : out.value(nullptr);
    out.key("Pressure");
    pressurePair(out, s.pressureMb);
    out.key("PressureTendency").beginObject().field("Code", tendencyCode).field("LocalizedText", tendencyText).endObject();
    out.field("RelativeHumidity", s.relativeHumidity);
    out.key("Temperature");
    temperaturePair(out, s.temperatureC);
    out.key("ThermaraTemperature");
    temperaturePair(out, feelsLike(s, false));
    out.key("ThermaraTemperatureShade");
    temperaturePair(out, feelsLike(s, true));
    out.field("UVIndex", s.uvIndex);
    out.field("UVIndexText", uvIndexText(s.uvIndex));
    out.key("Visibility");
    distancePair(out, s.visibilityKm);
    out.field("WeatherIcon", s.icon);
    out.field("WeatherText", iconPhrase(s.icon));
    out.key("Wind").beginObject().key("Direction");
    direction(out, s.windDegrees);
    out.key("Speed");
    speedPair(out, s.windKmh);
    out.endObject();
    out.key("WindChillTemperature");
    temperaturePair(out, windChill(s.temperatureC, s.windKmh));
    out.key("WindGust").beginObject().key("Speed");
    speedPair(out, s.gustKmh);
    out.endObject();
    out.endObject();
}

}

Answer currentConditions(const AnswerContext& context, std::string_view key, bool historical, bool)
{
    Answer failure;
    // Built before the key is checked, because a failed lookup puts it into the error body.
    std::string reference = "/currentconditions/v1/" + std::string(key) + (historical ? "/historical" : "");
    auto place = placeForKey(context, key, failure, reference);
    if (!place)
        return failure;
    // Stations report every ten minutes; the history is the last 24 hourly reports, newest first.
    UnixTime latest = context.now / 600 * 600;
    JsonWriter out;
    out.reserve(historical ? 24 * 2200 : 2200);
    out.beginArray();
    // At 10:47 UTC the single report is that of 10:40, while the history starts at 10:00 and goes
    // back to 11:00 of the day before.
    if (!historical)
        observation(out, context, *place, latest);
    else
        for (int i = 0; i < 24; ++i)
            observation(out, context, *place, (latest / 3600 - i) * 3600);
    out.endArray();
    return jsonAnswer(out, context.now + currentLifetime);
}

Answer hourlyForecast(const AnswerContext& context, int hours, std::string_view key, bool metric)
{
    std::string reference = "/forecasts/v1/hourly/" + std::to_string(hours) + "hour/" + std::string(key);
    // Checked before the key, so a bad length is reported first, and before the length is used to
    // size the buffer.
    if (hours < 1 || hours > 240)
        return error(400, "400", "The forecast length must be between 1 and 240 hours", reference);
    Answer failure;
    auto sp = placeForKey(context, key, failure, reference);
    if (!sp)
        return failure;
    const auto& place = *sp->place;
    JsonWriter out;
    out.reserve(static_cast<std::size_t>(hours) * 1300);
    out.beginArray();
    // Begins with the next full hour, not the running one: both 10:00 and 10:47 start the forecast
    // at 11:00.
    UnixTime first = (context.now / 3600 + 1) * 3600;
    // The links do not depend on the hour, so they are built once and repeated in each entry.
    const std::string mobileLink = link(context, *sp, "hourly-weather-forecast", true);
    const std::string webLink = link(context, *sp, "hourly-weather-forecast", false);
    for (int i = 0; i < hours; ++i) {
        UnixTime start = first + i * 3600;
        // Amounts and probabilities come from the summary of the hour, conditions such as cloud
        // and temperature from the sample inside it.
        HourSummary h = context.model.hour(place.latitude, place.longitude, start);
        const WeatherSample& s = h.sample;
        out.beginObject();
        out.key("Ceiling");
        heightSingle(out, s.ceilingM, metric);
        out.field("CloudCover", s.cloudCover);
        out.field("DateTime", localtime::formatLocal(place.timeZone, start));
        out.key("DewPoint");
        temperatureSingle(out, s.dewPointC, metric);
        out.field("EpochDateTime", start);
        out.field("HasPrecipitation", s.type != PrecipitationType::None);
        out.key("Ice");
        precipitationSingle(out, h.iceMm, metric);
        out.field("IceProbability", h.iceProbability);
        out.field("IconPhrase", iconPhrase(s.icon));
        out.field("IsDaylight", s.isDaylight);
        out.field("Link", webLink);
        out.field("MobileLink", mobileLink);
        out.field("PrecipitationProbability", h.precipitationProbability);
        out.key("Rain");
        precipitationSingle(out, h.rainMm, metric);
        out.field("RainProbability", h.rainProbability);
        out.field("RelativeHumidity", s.relativeHumidity);
        out.key("Snow");
        snowSingle(out, h.snowCm, metric);
        out.field("SnowProbability", h.snowProbability);
        out.key("Temperature");
        temperatureSingle(out, s.temperatureC, metric);
        out.key("ThermaraTemperature");
        temperatureSingle(out, feelsLike(s, false), metric);
        out.field("ThunderstormProbability", h.thunderstormProbability);
        out.key("TotalLiquid");
        precipitationSingle(out, h.liquidMm, metric);
        out.field("UVIndex", s.uvIndex);
        out.field("UVIndexText", uvIndexText(s.uvIndex));
        out.key("Visibility");
        distanceSingle(out, s.visibilityKm, metric);
        out.key("WeatherIcon").value(s.icon);
        out.key("WetBulbTemperature");
        temperatureSingle(out, wetBulb(s.temperatureC, s.relativeHumidity), metric);
        windSingle(out, "Wind", s.windDegrees, s.windKmh, metric);
        windSingle(out, "WindGust", std::nullopt, s.gustKmh, metric);
        out.endObject();
    }
    out.endArray();
    return jsonAnswer(out, context.now + forecastLifetime);
}

namespace {

// One forecast day, with its night running from 19:00 into the next morning; the night belongs to
// the date on which it begins.
struct ForecastDay {
    UnixTime start { 0 };       // local midnight
    int offset { 0 };
    HalfDay day, night;
    DayAstronomy sky;
};

std::vector<ForecastDay> forecastDays(const AnswerContext& context, const plat::GazetteerPlace& place, int count)
{
    std::vector<ForecastDay> days;
    // Later midnights are found by going 26 hours on and back to the start of that local day.
    // Local days of 23, 24 or 25 hours are all passed by that much, whereas adding 24 would fall
    // short of the next midnight on a 25-hour day.
    UnixTime midnight = localtime::startOfLocalDay(place.timeZone, context.now);
    for (int i = 0; i < count; ++i) {
        ForecastDay d;
        d.start = midnight;
        // Read at about noon, after the night hours in which clocks usually change, so that one
        // offset serves for the day's printed times.
        d.offset = localtime::offsetAt(place.timeZone, midnight + 12 * 3600);
        UnixTime morning = midnight + 7 * 3600;
        // The first days hour by hour; further out, where detail means little, every two hours.
        int step = i < 3 ? 1 : 2;
        d.day = summarizeHalf(context.model, place.latitude, place.longitude, morning, true, step);
        d.night = summarizeHalf(context.model, place.latitude, place.longitude, morning + 12 * 3600, false, step);
        // Takes the local midnight, not the 07:00 start of the halves, because rise and set times
        // belong to the calendar day.
        d.sky = astronomy::forDay(place.latitude, place.longitude, midnight);
        days.push_back(std::move(d));
        // The next local midnight, also across a change of clocks.
        midnight = localtime::startOfLocalDay(place.timeZone, midnight + 26 * 3600);
    }
    return days;
}

// The weekday a forecast day is named by: read at its noon, clear of the hour a change of clocks
// may move its midnight by.
const char* weekday(const ForecastDay& d) { return localtime::weekdayName(d.start + 12 * 3600, d.offset); }

// Chooses one sentence for the forecast in three tries: the earliest day with thunder, heavy snow
// or much rain, then a marked change of temperature, then a general summary. Each later try runs
// only while the text is still empty. The list must hold at least one day, which dailyForecast
// ensures by refusing a count below 1.
void headline(JsonWriter& out, const AnswerContext& context, const ServicePlace& sp, const std::vector<ForecastDay>& days)
{
    std::string text, category;
    int severity = 7;
    // The run of days the text names, first to last.
    const ForecastDay* first = days.empty() ? nullptr : &days.front();
    const ForecastDay* last = first;
    std::size_t horizon = std::min<std::size_t>(days.size(), 7);
    // Stops at the first day that yields a text, so rain tomorrow is chosen over thunder the day
    // after. Within one day thunder comes before snow and snow before rain.
    for (std::size_t i = 0; i < horizon && text.empty(); ++i) {
        const auto& d = days[i];
        // Includes the water of snow and ice, so a day with 5 cm of snow or less can still pass
        // the rain test below.
        double liquid = d.day.liquidMm + d.night.liquidMm;
        std::string dayName = i == 0 ? "today" : weekday(d);
        if (d.day.thunderHours + d.night.thunderHours > 0) {
            text = "Thunderstorms " + dayName;
            category = "thunderstorm";
            severity = 3;
        } else if (d.day.snowCm + d.night.snowCm > 5) {
            text = "Snow " + dayName + (d.day.snowCm + d.night.snowCm > 15 ? ", heavy at times" : "");
            category = "snow";
            severity = 3;
        } else if (liquid > 10) {
            text = "Expect rainy weather " + dayName;
            category = "rain";
            severity = 4;
        }
        // Points into the vector, not at a loop copy, so the pointers remain good after the loop
        // as long as days is not altered.
        if (!text.empty())
            first = last = &d;
    }
    if (text.empty() && days.size() > 2) {
        // Compares the daytime highs of today and the day after tomorrow. From 12 to 18 C is a
        // change of 6 and makes the headline; exactly 5 does not.
        double change = days[2].day.maxC - days[0].day.maxC;
        if (change > 5) {
            text = std::string("Noticeably warmer ") + weekday(days[2]);
            category = "warmer";
            first = last = &days[2];
        } else if (change < -5) {
            text = std::string("Turning colder ") + weekday(days[2]);
            category = "cooler";
            first = last = &days[2];
        }
    }
    if (text.empty()) {
        // Looks at up to four days and ends the named run at the last of them. The first pointer
        // still stands at today.
        std::size_t span = std::min<std::size_t>(days.size(), 4);
        last = &days[span - 1];
        double cloud = 0;
        for (std::size_t i = 0; i < span; ++i)
            cloud += days[i].day.cloud / span;
        double warmest = -100;
        for (std::size_t i = 0; i < span; ++i)
            warmest = std::max(warmest, days[i].day.maxC);
        // Tested in order, so heavy cloud hides the temperature. With 40 % mean cloud and a
        // warmest high of 6 C the text is "Dry and chilly".
        const char* kind = cloud > 65 ? "Mostly cloudy" : warmest < 0 ? "Cold" : warmest > 32 ? "Hot" : warmest < 10 ? "Dry and chilly" : "Pleasant weather";
        text = std::string(kind) + " through " + weekday(*last);
        // Repeats the tests above and has to stay in step with them; the chilly and pleasant cases
        // leave the category empty.
        category = cloud > 65 ? "cloudy" : warmest < 0 ? "cold" : warmest > 32 ? "heat" : "";
    }
    // From the morning of the first named day to the evening of the last, as the days' own halves
    // run: a reader that takes the calendar days of the two dates gets exactly the days named.
    UnixTime effective = first->start + 7 * 3600;
    UnixTime end = last->start + 19 * 3600;
    // The two dates are formatted with the offsets of their own days, as the clocks may change
    // between the first and the last.
    out.beginObject()
        .field("Category", category)
        .field("EffectiveDate", localtime::formatLocal(effective, first->offset))
        .field("EffectiveEpochDate", effective)
        .field("EndDate", localtime::formatLocal(end, last->offset))
        .field("EndEpochDate", end)
        .field("Link", link(context, sp, "extended-weather-forecast", false))
        .field("MobileLink", link(context, sp, "extended-weather-forecast", true))
        .field("Severity", severity)
        .field("Text", text)
        .endObject();
}

}

Answer dailyForecast(const AnswerContext& context, int count, std::string_view key, bool metric)
{
    std::string reference = "/forecasts/v1/daily/" + std::to_string(count) + "day/" + std::string(key);
    if (count < 1 || count > 45)
        return error(400, "400", "The forecast length must be between 1 and 45 days", reference);
    Answer failure;
    auto sp = placeForKey(context, key, failure, reference);
    if (!sp)
        return failure;
    // All days are computed before writing starts, because the headline is chosen from the whole
    // list.
    auto days = forecastDays(context, *sp->place, count);
    JsonWriter out;
    out.reserve(static_cast<std::size_t>(count) * 3000 + 1024);
    out.beginObject().key("DailyForecasts").beginArray();
    for (const auto& d : days) {
        // A day is dated by the 07:00 start of its daytime half, not by midnight, matching the
        // headline's effective date.
        UnixTime date = d.start + 7 * 3600;
        // The low includes the night that follows, while the high further down is the daytime one.
        // A day between 14 and 22 C followed by a night down to 9 C is given as 9 to 22.
        double minC = std::min(d.day.minC, d.night.minC);
        out.beginObject();
        out.key("AirAndPollen");
        airAndPollen(out, *sp, d.day, d.start);
        out.field("Date", localtime::formatLocal(date, d.offset));
        out.key("Day");
        halfDay(out, d.day, true, metric);
        out.field("EpochDate", date);
        // Rounded to a tenth before writing, so a sum of 7.46 hours appears as 7.5.
        out.field("HoursOfSun", std::round(d.day.sunHours * 10) / 10);
        out.field("Link", link(context, *sp, "daily-weather-forecast", false));
        out.field("MobileLink", link(context, *sp, "daily-weather-forecast", true));
        out.key("Moon").beginObject();
        out.field("Age", d.sky.moonAge);
        riseAndSet(out, d.sky.moonrise, d.sky.moonset, d.offset);
        out.field("Phase", d.sky.moonPhase);
        out.endObject();
        out.key("Night");
        halfDay(out, d.night, false, metric);
        out.key("Sources").beginArray().value(weatherSource(context, *sp)).endArray();
        out.key("Sun").beginObject();
        riseAndSet(out, d.sky.sunrise, d.sky.sunset, d.offset);
        out.endObject();
        out.key("Temperature");
        range(out, minC, d.day.maxC, metric);
        out.key("ThermaraTemperature");
        // Feels-like ranges follow the same rule as the temperature: lowest of day and night,
        // highest of the day.
        range(out, std::min(d.day.minFeels, d.night.minFeels), d.day.maxFeels, metric);
        out.key("ThermaraTemperatureShade");
        range(out, std::min(d.day.minShade, d.night.minShade), d.day.maxShade, metric);
        out.endObject();
    }
    out.endArray().key("Headline");
    headline(out, context, *sp, days);
    out.endObject();
    return jsonAnswer(out, context.now + forecastLifetime);
}

}
