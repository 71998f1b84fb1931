#pragma once

// Private to the answer builders: JSON pieces that several answers share.

#include "tools/weather-service/Answers.h"
#include "tools/weather-service/JsonWriter.h"
#include "tools/weather-service/Places.h"
#include "tools/weather-service/WeatherModel.h"

#include <nlohmann/json.hpp>

#include <string>

namespace weather {
struct Pin;
}

namespace weather::detail {

using nlohmann::json;

/// The pin in force for the place at the answer's time, or null.
const Pin* pinFor(const AnswerContext&, const ServicePlace&);
/// The source the answers name for the place's weather: its pinned data partner, else ours.
std::string weatherSource(const AnswerContext&, const ServicePlace&);

enum class Unit {
    Feet = 0, Inches = 1, Miles = 2, Millimeters = 3, Centimeters = 4, Meters = 5, Kilometers = 6,
    KilometersPerHour = 7, MilesPerHour = 9, InchesOfMercury = 12, Millibars = 14, Celsius = 17, Fahrenheit = 18,
};

json measurement(double value, Unit unit, int decimals);

// Metric/imperial pairs and the single measurement of the requested system.
json temperaturePair(double celsius);
json temperatureSingle(double celsius, bool metric);
json speedPair(double kmh);
json speedSingle(double kmh, bool metric);
json distancePair(double km);
json distanceSingle(double km, bool metric);
json heightPair(double meters);
json heightSingle(double meters, bool metric);
json pressurePair(double millibars);
json precipitationPair(double mm);
json precipitationSingle(double mm, bool metric);
json snowSingle(double cm, bool metric);

json direction(int degrees);

// The same pieces written straight into an answer's text (the large answers are written, not
// built as documents).
void measurement(JsonWriter&, double value, Unit unit, int decimals);
void temperaturePair(JsonWriter&, double celsius);
/// A difference of two temperatures (a departure): converted by the factor alone, since the
/// offset of the scales cancels out.
void temperatureDifferencePair(JsonWriter&, double celsius);
void temperatureSingle(JsonWriter&, double celsius, bool metric);
void speedPair(JsonWriter&, double kmh);
void speedSingle(JsonWriter&, double kmh, bool metric);
void distancePair(JsonWriter&, double km);
void distanceSingle(JsonWriter&, double km, bool metric);
void heightPair(JsonWriter&, double meters);
void heightSingle(JsonWriter&, double meters, bool metric);
void pressurePair(JsonWriter&, double millibars);
void precipitationPair(JsonWriter&, double mm);
void precipitationSingle(JsonWriter&, double mm, bool metric);
void snowSingle(JsonWriter&, double cm, bool metric);
void direction(JsonWriter&, int degrees);
std::string compassPoint(int degrees);
std::string uvIndexText(int uvIndex);

// Feels-like temperatures from temperature, humidity, wind and sun.
double feelsLike(const WeatherSample&, bool inShade);
double windChill(double celsius, double kmh);
double apparentTemperature(const WeatherSample&);
double wetBulb(double celsius, int relativeHumidity);

std::string link(const AnswerContext&, const ServicePlace&, std::string_view page, bool mobile);

/// The place of a location key, or the 400/404 error answer for it.
std::optional<ServicePlace> placeForKey(const AnswerContext&, std::string_view key, Answer& errorAnswer, std::string_view reference);

/// A location object; `full` adds everything beyond names and codes (autocomplete leaves it out).
void locationJson(JsonWriter&, const AnswerContext&, const ServicePlace&, bool full, bool withDetails);

/// Twelve hours of a forecast day (07:00-19:00 or 19:00-07:00) summed up from hourly samples.
struct HalfDay {
    double liquidMm { 0 }, rainMm { 0 }, snowCm { 0 }, iceMm { 0 };
    int wetHours { 0 }, rainHours { 0 }, snowHours { 0 }, iceHours { 0 }, thunderHours { 0 };
    double cloud { 0 };
    double windKmh { 0 };
    int windDegrees { 0 };
    double gustKmh { 0 };
    int maxThreshold { 0 };
    double minC { 1e9 }, maxC { -1e9 };
    double minFeels { 1e9 }, maxFeels { -1e9 }, minShade { 1e9 }, maxShade { -1e9 };
    int maxUv { 0 };
    double sunHours { 0 };
    int daylightHours { 0 };
    double visibilityKm { 16 };
    int icon { 1 };
};

/// `stepHours` (1, 2, 3, 4 or 6): how often to sample; each sample stands for that many hours.
HalfDay summarizeHalf(const WeatherModel&, double latitude, double longitude, UnixTime start, bool day, int stepHours);

Answer jsonAnswer(const json&, UnixTime expires);
Answer jsonAnswer(JsonWriter&, UnixTime expires);

std::string dump(const json&);

}
