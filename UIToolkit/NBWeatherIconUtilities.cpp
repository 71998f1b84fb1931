/*
 * Turns numeric weather and precipitation codes into image names and loads the images with those
 * names. Each image function asks its name function first and answers null when there is no name,
 * so a refused code never reaches the image lookup.
 */
#include "UIToolkit/NBWeatherIconUtilities.h"

#include "Platform/Foundation/TextUtilities.h"
#include "Platform/Graphics/Image.h"
#include "UIToolkit/NBImageAdditions.h"

std::optional<std::string> NBWeatherIconUtilities::imageNameForWeatherIcon(long icon)
{
    if (icon <= 0)
        return std::nullopt;
    // The precision pads to at least two digits: 7 ends in "07", 12 in "12", and 123 keeps all
    // three digits.
    return plat::formatC("weatherIconNoPadding%.2ld", icon);
}

std::optional<std::string> NBWeatherIconUtilities::colorImageNameForWeatherIcon(long icon)
{
    if (icon <= 0)
        return std::nullopt;
    return plat::formatC("color_%.2ld", icon);
}

std::optional<std::string> NBWeatherIconUtilities::imageNameForPrecipitationType(int type, int threshold, bool small)
{
    // The null at index 0 lets the type number index the table directly. The range check must stay
    // ahead of that use, since a string cannot be built from null.
    static constexpr const char* types[] = { nullptr, "rain_", "snow_", "ice_", "mix_" };
    if (type < 1 || type > 4)
        return std::nullopt;
    // Unlike the type, an unlisted threshold is accepted and adds no part: type 2, small, gives
    // "snow_medium_small" for threshold 3 but "snow_small" for threshold 1.
    const char* intensity = threshold == 2 ? "mediumlow_" : threshold == 3 ? "medium_" : threshold == 4 ? "heavy_" : "";
    return std::string(types[type]) + intensity + (small ? "small" : "large");
}

std::shared_ptr<const plat::Image> NBWeatherIconUtilities::imageForWeatherIcon(long icon)
{
    auto name = imageNameForWeatherIcon(icon);
    return name ? plat::Image::named(*name) : nullptr;
}

std::shared_ptr<const plat::Image> NBWeatherIconUtilities::colorImageForWeatherIcon(long icon)
{
    auto name = colorImageNameForWeatherIcon(icon);
    return name ? plat::Image::named(*name) : nullptr;
}

std::shared_ptr<const plat::Image> NBWeatherIconUtilities::imageForPrecipitationType(int type, int threshold,
    bool tinted, bool small)
{
    auto name = imageNameForPrecipitationType(type, threshold, small);
    if (!name)
        return nullptr;
    return tinted ? nb_tintedImageNamed(*name) : plat::Image::named(*name);
}
