#pragma once

#include "tools/weather-service/LocalTime.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace weather {

class PinnedWeather;

/// Precipitation kinds, numbered as the minute forecast's types.
enum class PrecipitationType { None = 0, Rain = 1, Snow = 2, Ice = 3, Mix = 4 };

/// The weather at one point and instant.
struct WeatherSample {
    double temperatureC { 0 };
    double dewPointC { 0 };
    int relativeHumidity { 0 };
    double windKmh { 0 };
    double gustKmh { 0 };
    int windDegrees { 0 };          // where the wind comes from
    double pressureMb { 1013 };
    int cloudCover { 0 };           // percent
    double visibilityKm { 16 };
    double ceilingM { 12000 };
    double reflectivity { 0 };      // radar dBZ; 0 when nothing falls
    double rateMmPerHour { 0 };     // liquid equivalent
    PrecipitationType type { PrecipitationType::None };
    int threshold { 0 };            // 0 none, 1 light, 2 light-moderate, 3 moderate, 4 heavy
    bool thunder { false };
    bool isDaylight { false };
    int uvIndex { 0 };
    int icon { 1 };                 // weather icon 1-44
};

/// One forecast hour: the weather at its middle plus what falls during it.
struct HourSummary {
    WeatherSample sample;
    double liquidMm { 0 };
    double rainMm { 0 };
    double snowCm { 0 };
    double iceMm { 0 };
    int precipitationProbability { 0 };
    int rainProbability { 0 };
    int snowProbability { 0 };
    int iceProbability { 0 };
    int thunderstormProbability { 0 };
};

/// A precipitation cell at one instant: where it is, how big and how strong.
struct PrecipitationCell {
    double latitude { 0 };
    double longitude { 0 };
    double radiusKm { 0 };
    double peak { 0 };          // core reflectivity now, dBZ
    double envelope { 0 };      // 0..1 over its life: grows, matures, decays
};

/// Synthetic but plausible weather, a pure function of (latitude, longitude, time, seed): a
/// seasonal and diurnal temperature cycle by latitude, slow weather systems, and precipitation
/// cells that are born, drift with the prevailing wind of their latitude band and die. Every
/// product (current conditions, hourly, daily, minute forecast, radar tiles) samples this one
/// field, so they agree. Immutable and thread-safe.
///
/// Pinned weather states (PinnedWeather) lie over that field where and while they rule: the
/// precipitation, clouds, temperature, humidity, wind and visibility of every product follow
/// them, so the products agree under a pin too (rain-soon changes the precipitation and clouds
/// only). Without pins the field is untouched.
class WeatherModel {
public:
    explicit WeatherModel(std::uint64_t seed, std::shared_ptr<const PinnedWeather> pins = nullptr)
        : m_seed(seed)
        , m_pins(std::move(pins))
    {
    }

    std::uint64_t seed() const { return m_seed; }
    /// The pinned states, or null when none are pinned.
    const PinnedWeather* pins() const { return m_pins.get(); }

    /// The radar reflectivity where a pin rules, from the synthetic value there (textured,
    /// before the wet threshold); the synthetic value elsewhere. The radar tiles draw with it.
    double pinnedReflectivity(double latitude, double longitude, UnixTime at, double synthetic) const;

    /// Whether what falls here is rain whatever the temperature: where a rain-soon pin rules. Every
    /// product that tells rain from snow asks this before it looks at the temperature.
    bool isPinnedRain(double latitude, double longitude, UnixTime at) const;

    /// Radar reflectivity in dBZ (0 where dry), the quantity the radar tiles draw.
    double reflectivity(double latitude, double longitude, UnixTime at) const;
    /// Cloud cover in percent, the quantity the satellite tiles draw.
    int cloudCover(double latitude, double longitude, UnixTime at) const;

    WeatherSample sample(double latitude, double longitude, UnixTime at) const;
    HourSummary hour(double latitude, double longitude, UnixTime hourStart) const;

    /// The cells alive at `at` that may reach into the box (degrees; the box must not cross the
    /// antimeridian). The radar tiles draw from these.
    std::vector<PrecipitationCell> cellsNear(double latMin, double latMax, double lonMin, double lonMax, UnixTime at) const;
    /// How far a cell reaches, in multiples of its radius.
    static constexpr double cellReach = 2.5;
    /// The reflectivity one cell gives at a point, before texture.
    static double cellReflectivity(const PrecipitationCell&, double latitude, double longitude);
    /// Banding inside the cells, a factor near 1 that moves with the weather.
    double texture(double latitude, double longitude, UnixTime at) const;

    /// Cloud cover from cells gathered beforehand with `cellsNear` (for drawing many points).
    int cloudCover(const std::vector<PrecipitationCell>& cells, double latitude, double longitude, UnixTime at) const;
    /// Cloud cover at every crossing of `latitudes` (rows) and `longitudes` (columns, ascending and
    /// within -180..180), row after row: the values `cloudCover` gives at each point, but each cell
    /// only visits the points within its reach.
    std::vector<int> cloudCoverGrid(const std::vector<double>& latitudes, const std::vector<double>& longitudes, UnixTime at) const;

    /// A coarse height of the land in metres: the great highlands (Rockies, Mexican plateau,
    /// Andes, Alps, Ethiopian highlands, Iranian and Tibetan plateaus), lowland elsewhere. The
    /// air there is colder, and locations report it as their elevation.
    static double terrainElevationMeters(double latitude, double longitude);

    /// Minimum reflectivity that reaches the ground as precipitation.
    static constexpr double wetReflectivity = 15.0;
    static double rateFromReflectivity(double dbz);
    static int thresholdFromReflectivity(double dbz);

private:
    struct Field {
        double reflectivity { 0 };
        double cloudShield { 0 };   // 0..1, the cloud deck around precipitation cells
        double peak { 0 };          // strongest cell core nearby, for thunder
    };
    struct SeedSet;
    void gatherSeeds(SeedSet&, double latMin, double latMax, double lonMin, double lonMax, UnixTime from, UnixTime to) const;
    const SeedSet& seedsAround(double latitude, double longitude, UnixTime at) const;
    Field field(double latitude, double longitude, UnixTime at) const;
    static void addCell(Field&, const PrecipitationCell&, double latitude, double longitude);
    int cloudCoverFrom(const Field&, double latitude, double longitude, UnixTime at) const;
    /// With the place's chance of precipitation cells already known.
    int cloudCoverFrom(const Field&, double latitude, double longitude, UnixTime at, double chance) const;
    double noise(double x, double y, double z, std::uint64_t salt) const;
    /// Lays the pin that rules here over a field that has its texture and wet threshold.
    void applyPins(Field&, double latitude, double longitude, UnixTime at) const;

    std::uint64_t m_seed;
    std::shared_ptr<const PinnedWeather> m_pins;
};

}
