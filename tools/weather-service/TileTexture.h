#pragma once

#include "tools/weather-service/LocalTime.h"

#include <cstdint>
#include <array>

namespace weather::tiles {

/// The fine structure the radar and satellite tiles draw into the weather model's fields: what a
/// coarse field of precipitation cells and cloud cover does not hold (storm cores, rain bands,
/// the lumps of a cloud deck). Pure functions of the place, the instant and the model's seed, in
/// world coordinates, so neighbouring tiles and the tiles of every zoom level show the same
/// structures, and they drift with the weather from one frame to the next.
///
/// `detailKm` is the spacing of the samples the caller takes: features much smaller than it are
/// left out rather than aliased into noise, so a tile of the whole continent is as calm as it
/// should be and a city's tile shows every core.
class TileTexture {
public:
    TileTexture(std::uint64_t seed, UnixTime at);

    /// Convective structure of a precipitation area, 0 (light, stratiform rain) to 1 (a storm
    /// core): cells that grow and decay over an hour or two, embedded in bands.
    double stormStructure(double latitude, double longitude, double detailKm) const;
    /// Lumps and gaps of a cloud deck, -1..1.
    double cloudTexture(double latitude, double longitude, double detailKm) const;

private:
    struct Plane {
        double x;   // km east in the frame that drifts with the weather
        double y;   // km north
    };
    Plane plane(double latitude, double longitude) const;
    double noise(double x, double y, double z, std::uint64_t salt) const;
    double fractal(double x, double y, double wavelengthKm, int octaves, double detailKm, std::uint64_t salt) const;
    double cells(const Plane&, double detailKm) const;

    // The storm cell of a square of the cell grid at this instant.
    struct Cell {
        bool present { false };
        double x { 0 }, y { 0 };    // the centre, in the drifting frame
        double radius { 0 };        // km
        double strength { 0 };      // 0..1 at this point of its life
    };
    const Cell& cellOf(std::int64_t gx, std::int64_t gy) const;

    std::uint64_t m_seed;
    double m_hours;
    // The squares asked about lately, by a hash of their place: a tile asks about each many
    // times. An instance serves one tile on one thread.
    struct Remembered {
        std::int64_t gx { 0 }, gy { 0 };
        bool valid { false };
        Cell cell;
    };
    mutable std::array<Remembered, 512> m_cells {};
};

}
