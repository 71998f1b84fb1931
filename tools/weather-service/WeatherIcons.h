#pragma once

#include "tools/weather-service/WeatherModel.h"

#include <string_view>

namespace weather {

/// The English phrase of a weather icon (1-44), e.g. 14 "Partly sunny w/ showers".
std::string_view iconPhrase(int icon);

/// The icon that describes the conditions: sky by cloud cover, then precipitation by kind and
/// strength, day and night variants, fog, wind, heat and cold.
struct IconInput {
    int cloudCover { 0 };
    PrecipitationType type { PrecipitationType::None };
    int threshold { 0 };
    bool thunder { false };
    bool isDaylight { true };
    double visibilityKm { 16 };
    double temperatureC { 15 };
    double windKmh { 0 };
};
int iconFor(const IconInput&);

/// True for the icons that show falling precipitation.
bool iconIsWet(int icon);

}
