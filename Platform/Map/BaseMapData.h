#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

/// The base map's shapes: land, lakes, islands in lakes and ponds as closed polygons with their
/// level, and national borders as polylines, all in map points (the 2^28 Web-Mercator world,
/// rounded to integers). The build tool `veldrin-basemap` makes them from the binned shoreline
/// data and writes them with `encode`; the map reads them with `decode`.
///
/// Levels follow the shoreline data: 1 land, 2 lake, 3 island in a lake, 4 pond in such an
/// island. Odd levels are land, even ones water; painting the polygons in ascending level gives
/// the right colour everywhere (a lake lies over its land, an island over its lake).
namespace plat::basemap {

struct IntPoint {
    std::int32_t x { 0 };
    std::int32_t y { 0 };
    bool operator==(const IntPoint&) const = default;
};

struct IntRect {
    std::int32_t minX { 0 };
    std::int32_t minY { 0 };
    std::int32_t maxX { 0 };
    std::int32_t maxY { 0 };
    bool intersects(const IntRect& other) const
    {
        return minX <= other.maxX && other.minX <= maxX && minY <= other.maxY && other.minY <= maxY;
    }
};

struct Shape {
    int level { 1 };
    std::vector<IntPoint> points;
    IntRect bounds; // filled by `decode` and `computeBounds`

    void computeBounds();
};

struct Data {
    /// Closed, in ascending level.
    std::vector<Shape> polygons;
    /// Open polylines (level 1: national borders).
    std::vector<Shape> borders;
};

/// The file's bytes: a magic, counts, then each shape as its level, its point count and its
/// points as zigzag varint deltas.
std::vector<std::uint8_t> encode(const Data& data);
/// None for bytes that are not a whole, well-formed file.
std::optional<Data> decode(std::span<const std::uint8_t> bytes);

// --- Closing the shoreline segments of one bin into polygons (used by the build tool) ---

/// Coordinates inside a bin, 0 ... `BinScale` from its south-west corner.
inline constexpr int BinScale = 65535;

struct BinPoint {
    int x { 0 };
    int y { 0 };
    bool operator==(const BinPoint&) const = default;
};

/// One piece of shoreline inside a bin: a closed ring (`isClosed`), or a line that enters and
/// leaves the bin through its edges (its first and last points lie on the edges).
struct BinSegment {
    int level { 1 };
    bool isClosed { false };
    std::vector<BinPoint> points;
};

struct BinPolygon {
    int level { 0 };
    std::vector<BinPoint> points;
};

/// Corner levels in the order south-west, south-east, north-east, north-west.
using CornerLevels = std::array<int, 4>;

/// The bin's areas of level 1 and above as closed polygons, in ascending level: the regions the
/// open segments cut the bin into (closed along the bin's edges, each region's level taken from a
/// corner it holds or from the segment it shares with a neighbour: a segment of level L lies
/// between L − 1 and L), then the closed rings.
std::vector<BinPolygon> closeBin(const CornerLevels& corners, const std::vector<BinSegment>& segments);

}
