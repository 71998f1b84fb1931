/*
 * Turns an icon number into its label by indexing a fixed table.
 */
#include "Animations/NBWeatherIconNames.h"

#include <iterator>

const char* nb_weatherIconName(int icon)
{
    // The position in the table is the icon number, so the empty strings must stay: without those
    // at 9 and 10, "NBIconFog" would move from 11 to 9.
    static const char* const names[] = {
        "NBIconNone", "NBIconSunny", "NBIconMostlySunny", "NBIconPartlySunny", "NBIconIntermittentClouds",
        "NBIconHazySunshine", "NBIconMostlyCloudy", "NBIconCloudy", "NBIconDreary", "", "", "NBIconFog", "NBIconShowers",
        "NBIconMostlyCloudyWithShowers", "NBIconPartlySunnyWithShowers", "NBIconThunderstorms",
        "NBIconMostlyCloudyWithThundershowers", "NBIconPartlySunnyWithThundershowers", "NBIconRain", "NBIconFlurries",
        "NBIconMostlyCloudyWithFlurries", "NBIconPartlySunnyWithFlurries", "NBIconSnow", "NBIconMostlyCloudyWithSnow",
        "NBIconIce", "NBIconSleet", "NBIconFreezingRain", "", "", "NBIconRainAndSnowMix", "NBIconHot", "NBIconCold",
        "NBIconWindy", "NBIconClearAtNight", "NBIconMostlyClearAtNight", "NBIconPartlyCloudyAtNight",
        "NBIconIntermittentCloudsAtNight", "NBIconHazyAtNight", "NBIconMostlyCloudyAtNight",
        "NBIconPartlyCloudyWithShowersAtNight", "NBIconMostlyCloudyWithShowersAtNight",
        "NBIconPartlyCloudyWithThundershowersAtNight", "NBIconMostlyCloudyWithThundershowersAtNight",
        "NBIconMostlyCloudyWithFlurriesAtNight", "NBIconMostlyCloudyWithSnowAtNight",
    };
    // Catches an added or dropped entry, but not two entries that changed places.
    static_assert(std::size(names) == 45);
    // The result is never null and points to a string literal, so callers may keep it and must not
    // free it.
    return icon >= 0 && icon < int(std::size(names)) ? names[icon] : "";
}
