/*
 * Turns metric readings into the JSON pieces that weather answers share, and supplies the
 * temperature formulas, key lookup, page links and error bodies around them. A quantity helper
 * converts its metric input, chooses units and decimals, and hands the result to measurement,
 * which rounds it and labels the unit. The helpers come in two forms, one returning a json
 * document and one writing through a JsonWriter; a change to a factor or precision has to be made
 * in both. Answer builders call placeForKey first, because the link and pin helpers need the place
 * it finds.
 */
#include "tools/weather-service/AnswerSupport.h"

#include "tools/weather-service/PinnedWeather.h"

#include "Platform/Location/Gazetteer.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace weather::detail {

namespace {

// Scales, rounds half away from zero and scales back: 2.25 to one decimal becomes 22.5, then 23,
// then 2.3.
double rounded(double value, int decimals)
{
    double scale = std::pow(10.0, decimals);
    double r = std::round(value * scale) / scale;
    // Negative zero compares equal to 0.0, so -0.04 to one decimal, which rounds to -0.0, leaves
    // here as plain 0.0.
    return r == 0.0 ? 0.0 : r;   // no "-0.0" in answers
}

const char* unitText(Unit unit)
{
    switch (unit) {
    case Unit::Feet: return "ft";
    case Unit::Inches: return "in";
    case Unit::Miles: return "mi";
    case Unit::Millimeters: return "mm";
    case Unit::Centimeters: return "cm";
    case Unit::Meters: return "m";
    case Unit::Kilometers: return "km";
    case Unit::KilometersPerHour: return "km/h";
    case Unit::MilesPerHour: return "mi/h";
    case Unit::InchesOfMercury: return "inHg";
    case Unit::Millibars: return "mb";
    case Unit::Celsius: return "C";
    case Unit::Fahrenheit: return "F";
    }
    // Reached only by a value outside the enumerators. With no default case above, a compiler can
    // still warn when a new unit lacks its text.
    return "";
}

double fahrenheit(double c) { return c * 9.0 / 5.0 + 32.0; }

json pair(json metric, json imperial) { return json { { "Metric", std::move(metric) }, { "Imperial", std::move(imperial) } }; }

}

json measurement(double value, Unit unit, int decimals)
{
    json m;
    // Zero decimals stores an integer, so the document prints 71 and not 71.0.
    if (decimals == 0)
        m["Value"] = static_cast<long long>(std::llround(value));
    else
        m["Value"] = rounded(value, decimals);
    m["Unit"] = unitText(unit);
    // The enumerator's number goes out to readers as it is (17 for Celsius), so renumbering Unit
    // changes the answers.
    m["UnitType"] = static_cast<int>(unit);
    return m;
}

// Fahrenheit is given in whole degrees and Celsius to a tenth: 21.5 C pairs with 70.7 F, written
// as 71.
json temperaturePair(double c) { return pair(measurement(c, Unit::Celsius, 1), measurement(fahrenheit(c), Unit::Fahrenheit, 0)); }
json temperatureSingle(double c, bool metric)
{
    return metric ? measurement(c, Unit::Celsius, 1) : measurement(fahrenheit(c), Unit::Fahrenheit, 0);
}
json speedPair(double kmh) { return pair(measurement(kmh, Unit::KilometersPerHour, 1), measurement(kmh / 1.609344, Unit::MilesPerHour, 1)); }
json speedSingle(double kmh, bool metric)
{
    return metric ? measurement(kmh, Unit::KilometersPerHour, 1) : measurement(kmh / 1.609344, Unit::MilesPerHour, 1);
}
json distancePair(double km) { return pair(measurement(km, Unit::Kilometers, 1), measurement(km / 1.609344, Unit::Miles, 0)); }
json distanceSingle(double km, bool metric)
{
    return metric ? measurement(km, Unit::Kilometers, 1) : measurement(km / 1.609344, Unit::Miles, 0);
}
json heightPair(double m) { return pair(measurement(m, Unit::Meters, 0), measurement(m / 0.3048, Unit::Feet, 0)); }
json heightSingle(double m, bool metric) { return metric ? measurement(m, Unit::Meters, 0) : measurement(m / 0.3048, Unit::Feet, 0); }
// Inches of mercury need the second decimal because the whole range of weather spans few of them:
// 1013.25 mb becomes 29.92.
json pressurePair(double mb) { return pair(measurement(mb, Unit::Millibars, 1), measurement(mb * 0.0295299830714, Unit::InchesOfMercury, 2)); }
// With one decimal, 1 mm of rain would read 0.0 in; with two it reads 0.04.
json precipitationPair(double mm) { return pair(measurement(mm, Unit::Millimeters, 1), measurement(mm / 25.4, Unit::Inches, 2)); }
json precipitationSingle(double mm, bool metric)
{
    return metric ? measurement(mm, Unit::Millimeters, 1) : measurement(mm / 25.4, Unit::Inches, 2);
}
json snowSingle(double cm, bool metric) { return metric ? measurement(cm, Unit::Centimeters, 1) : measurement(cm / 2.54, Unit::Inches, 1); }

namespace {

// Imperial goes before Metric because the writer emits members in call order, while a json
// document sorts its keys; this way both forms list them alike.
void pairOf(JsonWriter& out, double metricValue, Unit metricUnit, int metricDecimals, double imperialValue, Unit imperialUnit, int imperialDecimals)
{
    out.beginObject();
    out.key("Imperial");
    measurement(out, imperialValue, imperialUnit, imperialDecimals);
    out.key("Metric");
    measurement(out, metricValue, metricUnit, metricDecimals);
    out.endObject();
}

}

void measurement(JsonWriter& out, double value, Unit unit, int decimals)
{
    out.beginObject();
    out.field("Unit", unitText(unit));
    out.field("UnitType", static_cast<int>(unit));
    out.key("Value");
    if (decimals == 0)
        out.value(static_cast<long long>(std::llround(value)));
    else
        out.value(rounded(value, decimals));
    out.endObject();
}

void temperaturePair(JsonWriter& out, double c) { pairOf(out, c, Unit::Celsius, 1, fahrenheit(c), Unit::Fahrenheit, 0); }
// A rise of 5 C is written as 9.0 F; passing it through fahrenheit() would give 41.
void temperatureDifferencePair(JsonWriter& out, double c) { pairOf(out, c, Unit::Celsius, 1, c * 9.0 / 5.0, Unit::Fahrenheit, 1); }
void temperatureSingle(JsonWriter& out, double c, bool metric)
{
    metric ? measurement(out, c, Unit::Celsius, 1) : measurement(out, fahrenheit(c), Unit::Fahrenheit, 0);
}
void speedPair(JsonWriter& out, double kmh) { pairOf(out, kmh, Unit::KilometersPerHour, 1, kmh / 1.609344, Unit::MilesPerHour, 1); }
void speedSingle(JsonWriter& out, double kmh, bool metric)
{
    metric ? measurement(out, kmh, Unit::KilometersPerHour, 1) : measurement(out, kmh / 1.609344, Unit::MilesPerHour, 1);
}
void distancePair(JsonWriter& out, double km) { pairOf(out, km, Unit::Kilometers, 1, km / 1.609344, Unit::Miles, 0); }
void distanceSingle(JsonWriter& out, double km, bool metric)
{
    metric ? measurement(out, km, Unit::Kilometers, 1) : measurement(out, km / 1.609344, Unit::Miles, 0);
}
void heightPair(JsonWriter& out, double m) { pairOf(out, m, Unit::Meters, 0, m / 0.3048, Unit::Feet, 0); }
void heightSingle(JsonWriter& out, double m, bool metric)
{
    metric ? measurement(out, m, Unit::Meters, 0) : measurement(out, m / 0.3048, Unit::Feet, 0);
}
void pressurePair(JsonWriter& out, double mb) { pairOf(out, mb, Unit::Millibars, 1, mb * 0.0295299830714, Unit::InchesOfMercury, 2); }
void precipitationPair(JsonWriter& out, double mm) { pairOf(out, mm, Unit::Millimeters, 1, mm / 25.4, Unit::Inches, 2); }
void precipitationSingle(JsonWriter& out, double mm, bool metric)
{
    metric ? measurement(out, mm, Unit::Millimeters, 1) : measurement(out, mm / 25.4, Unit::Inches, 2);
}
void snowSingle(JsonWriter& out, double cm, bool metric)
{
    metric ? measurement(out, cm, Unit::Centimeters, 1) : measurement(out, cm / 2.54, Unit::Inches, 1);
}

void direction(JsonWriter& out, int degrees)
{
    std::string point = compassPoint(degrees);
    // The % operator keeps the sign of its left side, so 360 is added and the remainder taken
    // again: -90 becomes 270, and 360 becomes 0.
    out.beginObject().field("Degrees", ((degrees % 360) + 360) % 360).field("English", point).field("Localized", point).endObject();
}

std::string compassPoint(int degrees)
{
    static const char* const points[] = { "N", "NNE", "NE", "ENE", "E", "ESE", "SE", "SSE", "S", "SSW", "SW", "WSW", "W",
        "WNW", "NW", "NNW" };
    // Sixteen points lie 22.5 degrees apart, and rounding picks the nearest. The last % 16 wraps
    // the top of the circle back to north: 350 / 22.5 is 15.56, which rounds to 16 and becomes
    // index 0.
    int index = static_cast<int>(std::lround(((degrees % 360) + 360) % 360 / 22.5)) % 16;
    return points[index];
}

json direction(int degrees)
{
    std::string point = compassPoint(degrees);
    return json { { "Degrees", ((degrees % 360) + 360) % 360 }, { "Localized", point }, { "English", point } };
}

// Upper bounds are inclusive and match those of uvCategory in the forecast answers; change them
// together, or one index gets two names.
std::string uvIndexText(int uv)
{
    if (uv <= 2)
        return "Low";
    if (uv <= 5)
        return "Moderate";
    if (uv <= 7)
        return "High";
    if (uv <= 10)
        return "Very High";
    return "Extreme";
}

double windChill(double c, double kmh)
{
    // The formula holds for cold, moving air only. In calm air at 0 C it would give about 13 C, so
    // outside its range the air temperature is returned unchanged.
    if (c > 10.0 || kmh < 4.8)
        return c;
    // At -10 C and 20 km/h this power is about 1.615, and the result about -17.9 C.
    double v = std::pow(kmh, 0.16);
    return 13.12 + 0.6215 * c - 11.37 * v + 0.3965 * c * v;
}

double apparentTemperature(const WeatherSample& s)
{
    // Steadman's apparent temperature with the water vapour pressure of the air.
    double vapour = s.relativeHumidity / 100.0 * 6.105 * std::exp(17.27 * s.temperatureC / (237.7 + s.temperatureC));
    // Dividing by 3.6 turns km/h into the m/s the formula expects. 25 C at 50 % humidity with 10.8
    // km/h of wind gives about 24.1 C.
    return s.temperatureC + 0.33 * vapour - 0.70 * (s.windKmh / 3.6) - 4.0;
}

// Picks one of three bands by air temperature: wind chill up to 10 C, heat index from 27 C, and
// between them a small deduction for wind, so 20 C with 25 km/h feels like 19 C.
double feelsLike(const WeatherSample& s, bool inShade)
{
    double t = s.temperatureC;
    double value = t;
    if (t <= 10.0)
        value = windChill(t, s.windKmh);
    else if (t >= 27.0) {
        // Heat index (Rothfusz), in Fahrenheit.
        double f = fahrenheit(t), rh = s.relativeHumidity;
        double hi = -42.379 + 2.04901523 * f + 10.14333127 * rh - 0.22475541 * f * rh - 0.00683783 * f * f
            - 0.05481717 * rh * rh + 0.00122874 * f * f * rh + 0.00085282 * f * rh * rh - 0.00000199 * f * f * rh * rh;
        // The regression can fall below the air temperature when the air is dry: 30 C at 10 %
        // humidity yields about 28 C. The maximum keeps heat from feeling cooler than it is.
        value = std::max(t, (hi - 32.0) * 5.0 / 9.0);
    } else
        value = t - 0.04 * s.windKmh;
    // Applies on top of whichever band was chosen; a UV index of 6 adds 2.1 degrees. After dark
    // the sun and shade values are equal.
    if (!inShade && s.isDaylight)
        value += 0.35 * s.uvIndex;   // sunshine on the skin
    return value;
}

double wetBulb(double c, int rh)
{
    // Stull's approximation.
    double r = std::max(1, rh);
    return c * std::atan(0.151977 * std::sqrt(r + 8.313659)) + std::atan(c + r) - std::atan(r - 1.676331)
        + 0.00391838 * std::pow(r, 1.5) * std::atan(0.023101 * r) - 4.686035;
}

const Pin* pinFor(const AnswerContext& context, const ServicePlace& place)
{
    // A model may have no pins at all, hence the test before the lookup. The time used is the
    // answer's, not that of the hour or day being described.
    const PinnedWeather* pins = context.model.pins();
    return pins ? pins->forKey(place.key, context.now) : nullptr;
}

std::string weatherSource(const AnswerContext& context, const ServicePlace& place)
{
    const Pin* pin = pinFor(context, place);
    return pin && pin->partner ? *pin->partner : "Veldrin Synthetic Weather";
}

std::string link(const AnswerContext& context, const ServicePlace& place, std::string_view page, bool mobile)
{
    // Slashes are added here, so baseURL should end without one. The result has the form
    // base/m/en/country/slug/key/page, without the /m for the desktop page.
    return context.baseURL + (mobile ? "/m" : "") + "/en/" + place.place->countryCode + "/" + place.slug + "/" + place.key
        + "/" + std::string(page);
}

std::optional<ServicePlace> placeForKey(const AnswerContext& context, std::string_view key, Answer& errorAnswer, std::string_view reference)
{
    // An empty key or one with a non-digit, such as "12a", ends as 400; a well-formed key that
    // matches no place ends as 404. errorAnswer is written in those two cases only, so callers
    // read it only when the result is empty.
    bool numeric = !key.empty() && std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!numeric) {
        errorAnswer = answers::error(400, "400", "Invalid location key: " + std::string(key), reference);
        return std::nullopt;
    }
    auto place = context.places.byKey(key);
    if (!place)
        errorAnswer = answers::error(404, "404", "No location found for key " + std::string(key), reference);
    return place;
}

// Indent -1 keeps the text on one line. Invalid UTF-8 is replaced instead of throwing, which
// matters because error messages repeat the key as it was requested.
std::string dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// Takes the text out of the writer, so the caller must have closed all its objects and arrays and
// should not use it afterwards.
Answer jsonAnswer(JsonWriter& out, UnixTime expires)
{
    Answer answer;
    answer.body = out.take();
    answer.expires = expires;
    return answer;
}

Answer jsonAnswer(const json& value, UnixTime expires)
{
    Answer answer;
    answer.body = dump(value);
    answer.expires = expires;
    return answer;
}

}

namespace weather::answers {

Answer error(int status, std::string_view code, std::string_view message, std::string_view reference)
{
    detail::json body { { "Code", code }, { "Message", message }, { "Reference", reference } };
    // No expiry is set on an error, unlike the answers made by jsonAnswer.
    Answer answer;
    answer.status = status;
    answer.body = detail::dump(body);
    return answer;
}

std::optional<std::pair<double, double>> parseCoordinate(std::string_view text)
{
    auto comma = text.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    auto number = [](std::string_view part) -> std::optional<double> {
        // strtod needs a terminated string, which a string_view does not promise, hence the copy.
        std::string s(part);
        char* end = nullptr;
        double value = std::strtod(s.c_str(), &end);
        while (end && *end == ' ')
            ++end;
        // Text left after the number, as in "12x" or after a second comma, is refused, and so are
        // "nan" and "inf", which strtod itself accepts.
        if (s.empty() || !end || *end != '\0' || !std::isfinite(value))
            return std::nullopt;
        return value;
    };
    auto lat = number(text.substr(0, comma));
    auto lon = number(text.substr(comma + 1));
    // The limits are inclusive, so a longitude of 180 and one of -180 both pass.
    if (!lat || !lon || std::fabs(*lat) > 90 || std::fabs(*lon) > 180)
        return std::nullopt;
    return std::pair { *lat, *lon };
}

}
