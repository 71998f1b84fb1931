#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

/// The base map's shapes: land, lakes, islands in lakes and ponds as closed polygons with their
/// level, and national borders as polylines, all in map points (the 2^28 Web-Mercator world,
/// rounded to integers). The build tool `veldrin-basemap` makes them from the binned shoreline
/// data and writes them with `encode`; the map reads a file's directory with `decodeDirectory`
/// and the shapes of each cell it draws with `decodeCell` (see `basemap::File`).
///
/// Levels follow the shoreline data: 1 land, 2 lake, 3 island in a lake, 4 pond in such an
/// island. Odd levels are land, even ones water; painting the polygons in ascending level gives
/// the right colour everywhere (a lake lies over its land, an island over its lake).
///
/// The file is cut into cells of the world, so that a map of a region reads and decodes only the
/// shapes around it (the intermediate shorelines of the whole world are half a million points): a
/// head (a magic and the directory's length), the directory (the counts of shapes, then each
/// cell's bounds, shape counts and length in bytes), then each cell's shapes as their place in
/// the whole map's order, their level, their point count and their points as zigzag varint deltas.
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
    bool contains(const IntRect& other) const
    {
        return minX <= other.minX && other.maxX <= maxX && minY <= other.minY && other.maxY <= maxY;
    }
};

struct Shape {
    int level { 1 };
    std::vector<IntPoint> points;
    IntRect bounds; // filled by `decodeCell` and `computeBounds`
    /// Its place among the map's shapes of its kind (filled by `decodeCell`): drawing the shapes
    /// of several cells in this order draws them as the whole map's order would.
    std::uint32_t ordinal { 0 };

    void computeBounds();
};

struct Data {
    /// Closed, in ascending level (`encode` sorts them so, keeping the order within a level).
    std::vector<Shape> polygons;
    /// Open polylines (level 1: national borders).
    std::vector<Shape> borders;
};

/// Where one cell's shapes lie in the file, and the bounds they cover together.
struct CellEntry {
    IntRect bounds;
    std::uint32_t polygonCount { 0 };
    std::uint32_t borderCount { 0 };
    /// From the start of the file.
    std::uint64_t offset { 0 };
    std::uint64_t length { 0 };
};

struct Directory {
    std::uint32_t polygonCount { 0 };
    std::uint32_t borderCount { 0 };
    std::vector<CellEntry> cells;
};

struct Cell {
    /// Each in ascending `ordinal`.
    std::vector<Shape> polygons;
    std::vector<Shape> borders;
};

/// The file's bytes (a shape without points is left out: there is nothing of it to draw).
std::vector<std::uint8_t> encode(const Data& data);

/// The head's length, and the directory's length the head gives (none for bytes that are no
/// base-map file of this kind).
inline constexpr std::size_t HeadLength = 8;
std::optional<std::uint32_t> directoryLength(std::span<const std::uint8_t> head);
/// The directory's bytes, which follow the head, of a file of `fileSize` bytes: none when they
/// are damaged or do not account for the file's bytes exactly.
std::optional<Directory> decodeDirectory(std::span<const std::uint8_t> bytes, std::uint64_t fileSize);
/// A cell's bytes: none when they are damaged or are not what the directory says.
std::optional<Cell> decodeCell(const Directory& directory, const CellEntry& entry, std::span<const std::uint8_t> bytes);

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
