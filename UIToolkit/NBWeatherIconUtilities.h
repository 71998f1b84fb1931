#pragma once

#include <memory>
#include <optional>
#include <string>

namespace plat {
class Image;
}

/// The names of the weather-icon and precipitation images, and the images by those names.
/// Built into the app and both widgets.
class NBWeatherIconUtilities {
public:
    /// "weatherIconNoPadding%02ld" for the service's icon code; none for 0 and below.
    static std::optional<std::string> imageNameForWeatherIcon(long icon);
    /// "color_%02ld"; none for 0 and below.
    static std::optional<std::string> colorImageNameForWeatherIcon(long icon);
    /// Type part ("rain_", "snow_", "ice_", "mix_" for 1…4), intensity part ("mediumlow_",
    /// "medium_", "heavy_" for thresholds 2…4, else none) and "small" or "large"; none for a type
    /// outside 1…4.
    static std::optional<std::string> imageNameForPrecipitationType(int type, int threshold, bool small);

    static std::shared_ptr<const plat::Image> imageForWeatherIcon(long icon);
    static std::shared_ptr<const plat::Image> colorImageForWeatherIcon(long icon);
    /// Tinted: as a template image that takes the tint colour of the view showing it.
    static std::shared_ptr<const plat::Image> imageForPrecipitationType(int type, int threshold, bool tinted, bool small);
    static std::shared_ptr<const plat::Image> smallImageForPrecipitationType(int type, int threshold, bool tinted)
    {
        return imageForPrecipitationType(type, threshold, tinted, true);
    }
    static std::shared_ptr<const plat::Image> largeImageForPrecipitationType(int type, int threshold, bool tinted)
    {
        return imageForPrecipitationType(type, threshold, tinted, false);
    }
};
