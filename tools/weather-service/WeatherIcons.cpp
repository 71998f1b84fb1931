/*
 * Turns weather conditions into an icon number, and an icon number into its English phrase or a
 * wet/dry answer. The number is the only link between the three functions, so the phrase table,
 * the returns of the selection and the wet ranges have to change together. Nothing here keeps
 * state.
 */
#include "tools/weather-service/WeatherIcons.h"

#include <array>

namespace weather {

std::string_view iconPhrase(int icon)
{
    // The position is the icon number; the empty entries hold unused numbers so that later phrases
    // keep their place.
    static constexpr std::array<std::string_view, 45> phrases {
        "",
        "Sunny", "Mostly sunny", "Partly sunny", "Intermittent clouds", "Hazy sunshine",
        "Mostly cloudy", "Cloudy", "Dreary (Overcast)", "", "",
        "Fog", "Showers", "Mostly cloudy w/ showers", "Partly sunny w/ showers", "Thunderstorms",
        "Mostly cloudy w/ t-storms", "Partly sunny w/ t-storms", "Rain", "Flurries", "Mostly cloudy w/ flurries",
        "Partly sunny w/ flurries", "Snow", "Mostly cloudy w/ snow", "Ice", "Sleet",
        "Freezing rain", "", "", "Rain and snow", "Hot",
        "Cold", "Windy", "Clear", "Mostly clear", "Partly cloudy",
        "Intermittent clouds", "Hazy moonlight", "Mostly cloudy", "Partly cloudy w/ showers", "Mostly cloudy w/ showers",
        "Partly cloudy w/ t-storms", "Mostly cloudy w/ t-storms", "Mostly cloudy w/ flurries", "Mostly cloudy w/ snow",
    };
    // Numbers outside 0 to 44 give the same empty phrase as unused ones.
    return icon >= 0 && icon < static_cast<int>(phrases.size()) ? phrases[static_cast<std::size_t>(icon)] : "";
}

int iconFor(const IconInput& in)
{
    const bool day = in.isDaylight;
    const int cc = in.cloudCover;
    // How much sky shows between showers decides between "partly" and "mostly cloudy" variants.
    const bool broken = cc < 70;
    // Falling precipitation outranks fog, wind, heat and cold: each case but None returns.
    switch (in.type) {
    case PrecipitationType::Rain:
        if (in.thunder) {
            if (cc >= 90)
                return 15;
            if (day)
                return broken ? 17 : 16;
            return broken ? 41 : 42;
        }
        if (in.threshold >= 3 && cc >= 80)
            return 18;
        if (cc >= 90)
            return 12;
        if (day)
            return broken ? 14 : 13;
        return broken ? 39 : 40;
    case PrecipitationType::Snow:
        // Threshold 2 separates snow from flurries; at 60% cover by day, threshold 1 gives 21 and
        // threshold 2 gives 23.
        if (in.threshold >= 2)
            return cc >= 90 ? 22 : (day ? 23 : 44);
        if (cc >= 90)
            return 19;
        if (day)
            return broken ? 21 : 20;
        return 43;
    case PrecipitationType::Ice:
        return in.threshold >= 2 ? 26 : 24;
    case PrecipitationType::Mix:
        return in.temperatureC < 0.5 ? 25 : 29;
    case PrecipitationType::None:
        break;
    }
    // From here the first match wins, so fog hides overcast, and overcast hides cold and wind.
    if (in.visibilityKm < 1.0)
        return 11;
    if (cc >= 95)
        return in.visibilityKm < 5 ? 8 : 7;
    if (day && cc < 40 && in.temperatureC >= 37)
        return 30;
    if (in.temperatureC <= -25 && cc < 70)
        return 31;
    if (in.windKmh >= 50)
        return 32;
    if (in.visibilityKm < 5)
        return day ? 5 : 37;
    if (cc < 10)
        return day ? 1 : 33;
    if (cc < 30)
        return day ? 2 : 34;
    // Cover 45 fails the two tests above and gives 3 by day, 35 by night.
    if (cc < 50)
        return day ? 3 : 35;
    if (cc < 70)
        return day ? 4 : 36;
    return day ? 6 : 38;
}

bool iconIsWet(int icon)
{
    return (icon >= 12 && icon <= 26) || icon == 29 || (icon >= 39 && icon <= 44);
}

}
