/*
 * Writes and reads the base map's shape file, and closes the shoreline segments of a bin into
 * polygons. encode() sorts the polygons by level, groups all shapes into cells and writes a head,
 * a directory and then the cells' bytes. Reading takes the same path: directoryLength() on the
 * head, decodeDirectory() on the bytes after it, then decodeCell() for a single entry, checked
 * against the counts and bounds the directory gave. The decoders answer nothing when the bytes
 * break a rule. closeBin() works apart from the file format, on segments and corner levels alone.
 */
#include "Platform/Map/BaseMapData.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <numeric>

namespace plat::basemap {

namespace {

constexpr char Magic[4] = { 'V', 'B', 'M', '2' };
// A file of the intermediate shorelines holds well under a million points; more is a damaged file.
constexpr std::uint64_t MaximumShapes = 4'000'000;
// Cells of 2^22 map points, 64 to the world's side (some 5.6° of longitude): about the bins of the
// intermediate shorelines, whose pieces the polygons are, so a regional map reads a cell or four.
constexpr int CellShift = 22;
constexpr std::int64_t CellsPerSide = std::int64_t(1) << (28 - CellShift);

// Seven bits to a byte, lowest first, with the high bit set while more follow: 300 becomes 0xAC
// 0x02.
void putVarint(std::vector<std::uint8_t>& out, std::uint64_t value)
{
    while (value >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(value));
}

// Folds the sign into the lowest bit so that small negative numbers stay short too: 0, -1, 1, -2
// become 0, 1, 2, 3.
void putSigned(std::vector<std::uint8_t>& out, std::int64_t value)
{
    putVarint(out, (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63));
}

// Reads numbers one after another and answers nothing at the end of the bytes. A failed read may
// leave the offset inside a number, so callers must give up rather than read on.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes)
        : m_bytes(bytes)
    {
    }
    std::optional<std::uint64_t> varint()
    {
        std::uint64_t value = 0;
        // At most ten bytes make a number; if the tenth still has its high bit set, the number is
        // refused.
        for (int shift = 0; shift < 64; shift += 7) {
            if (m_offset >= m_bytes.size())
                return std::nullopt;
            std::uint8_t byte = m_bytes[m_offset++];
            value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
            if (!(byte & 0x80))
                return value;
        }
        return std::nullopt;
    }
    std::optional<std::int64_t> signedVarint()
    {
        auto raw = varint();
        if (!raw)
            return std::nullopt;
        // Undoes the folding of putSigned(): 3 gives 1 ^ -1, which is -2.
        return static_cast<std::int64_t>(*raw >> 1) ^ -static_cast<std::int64_t>(*raw & 1);
    }
    std::size_t remaining() const { return m_bytes.size() - m_offset; }
    bool atEnd() const { return m_offset == m_bytes.size(); }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_offset { 0 };
};

bool fitsInt32(std::int64_t value) { return value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max(); }

IntRect boundsOf(const std::vector<IntPoint>& points)
{
    if (points.empty())
        return {};
    IntRect bounds { points[0].x, points[0].y, points[0].x, points[0].y };
    for (auto& p : points) {
        bounds.minX = std::min(bounds.minX, p.x);
        bounds.minY = std::min(bounds.minY, p.y);
        bounds.maxX = std::max(bounds.maxX, p.x);
        bounds.maxY = std::max(bounds.maxY, p.y);
    }
    return bounds;
}

IntRect unite(const IntRect& a, const IntRect& b)
{
    return { std::min(a.minX, b.minX), std::min(a.minY, b.minY), std::max(a.maxX, b.maxX), std::max(a.maxY, b.maxY) };
}

// The cell holding the middle of a shape's bounds.
std::int64_t cellOf(const IntRect& bounds)
{
    // Bounds from 4,000,000 to 5,000,000 have their middle at 4,500,000, which lies in cell 1. The
    // clamp puts a middle outside the world into the nearest edge cell. Cells are numbered row by
    // row, so column 1 of row 2 is 129.
    auto cellAlong = [](std::int64_t low, std::int64_t high) { return std::clamp<std::int64_t>(((low + high) / 2) >> CellShift, 0, CellsPerSide - 1); };
    return cellAlong(bounds.minY, bounds.maxY) * CellsPerSide + cellAlong(bounds.minX, bounds.maxX);
}

// The polygons or the borders of one cell as they are written.
struct CellPart {
    std::vector<std::uint8_t> bytes;
    IntRect bounds;
    std::uint32_t count { 0 };
    // The ordinal that would be written as a gap of 0.
    std::uint64_t nextOrdinal { 0 };
};

void encodeShape(CellPart& part, const Shape& shape, std::uint64_t ordinal)
{
    auto& out = part.bytes;
    // Only the gap since the last shape of this part is stored: ordinals 5, 6 and 9 are written as
    // 5, 0 and 2. Ordinals must rise within a part, or the unsigned subtraction wraps.
    putVarint(out, ordinal - part.nextOrdinal);
    part.nextOrdinal = ordinal + 1;
    putVarint(out, static_cast<std::uint64_t>(shape.level));
    putVarint(out, shape.points.size());
    std::int64_t x = 0, y = 0;
    for (auto& point : shape.points) {
        // Each point is stored as its step from the one before, the first from (0, 0): (100, 50),
        // (103, 48) becomes 100, 50, 3, -2. The running x and y are 64 bits wide, so a step
        // between far-apart points does not overflow.
        putSigned(out, point.x - x);
        putSigned(out, point.y - y);
        x = point.x;
        y = point.y;
    }
    IntRect bounds = boundsOf(shape.points);
    // The first shape sets the bounds outright; uniting it with the part's initial bounds would
    // mix in a rectangle that belongs to no shape.
    part.bounds = part.count == 0 ? bounds : unite(part.bounds, bounds);
    ++part.count;
}

// Reads back what encodeShape() wrote. The count has to come from a checked directory, because
// room for that many shapes is reserved at once. The total is that of the whole file: a gap must
// be smaller than what is left of it, which keeps each ordinal below the total and the subtraction
// from wrapping.
bool decodeShapes(ByteReader& reader, std::uint64_t count, std::uint64_t total, const IntRect& cellBounds, std::vector<Shape>& shapes)
{
    shapes.reserve(static_cast<std::size_t>(count));
    std::uint64_t next = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        auto skipped = reader.varint();
        auto level = reader.varint();
        auto n = reader.varint();
        // Each point takes at least two bytes: a count beyond that is a damaged file.
        if (!skipped || !level || !n || *skipped >= total - next || *level > 255 || *n == 0 || *n > reader.remaining() / 2)
            return false;
        Shape shape;
        shape.ordinal = static_cast<std::uint32_t>(next + *skipped);
        next = shape.ordinal + std::uint64_t(1);
        shape.level = static_cast<int>(*level);
        shape.points.reserve(static_cast<std::size_t>(*n));
        std::int64_t x = 0, y = 0;
        for (std::uint64_t k = 0; k < *n; ++k) {
            auto dx = reader.signedVarint();
            auto dy = reader.signedVarint();
            if (!dx || !dy)
                return false;
            x += *dx;
            y += *dy;
            if (!fitsInt32(x) || !fitsInt32(y))
                return false;
            shape.points.push_back({ static_cast<std::int32_t>(x), static_cast<std::int32_t>(y) });
        }
        shape.computeBounds();
        // A drawing looks for shapes only in the cells whose bounds it meets.
        if (!cellBounds.contains(shape.bounds))
            return false;
        shapes.push_back(std::move(shape));
    }
    return true;
}

}

void Shape::computeBounds() { bounds = boundsOf(points); }

std::vector<std::uint8_t> encode(const Data& data)
{
    std::vector<const Shape*> polygons, borders;
    // Shapes without points are dropped before anything is counted or numbered, since
    // decodeShapes() refuses a shape of no points.
    for (auto& shape : data.polygons) {
        if (!shape.points.empty())
            polygons.push_back(&shape);
    }
    for (auto& shape : data.borders) {
        if (!shape.points.empty())
            borders.push_back(&shape);
    }
    // An ordinal is a place in this sorted list, so polygons gathered from several cells can be
    // put back into level order by ordinal alone. The sort is stable, so polygons of one level
    // keep the order they were given in.
    std::stable_sort(polygons.begin(), polygons.end(), [](const Shape* a, const Shape* b) { return a->level < b->level; });

    // In the order of their cells; each cell's polygons, then its borders, in the map's order.
    std::map<std::int64_t, std::array<CellPart, 2>> cells;
    for (std::size_t i = 0; i < polygons.size(); ++i)
        encodeShape(cells[cellOf(boundsOf(polygons[i]->points))][0], *polygons[i], i);
    for (std::size_t i = 0; i < borders.size(); ++i)
        encodeShape(cells[cellOf(boundsOf(borders[i]->points))][1], *borders[i], i);

    std::vector<std::uint8_t> directory;
    putVarint(directory, polygons.size());
    putVarint(directory, borders.size());
    putVarint(directory, cells.size());
    for (auto& [index, parts] : cells) {
        auto& [ownPolygons, ownBorders] = parts;
        // A part without shapes has no bounds to contribute, so the other part's are taken alone.
        // Each cell here holds at least one shape, as it was created by adding one.
        IntRect bounds = ownPolygons.count == 0 ? ownBorders.bounds : ownBorders.count == 0 ? ownPolygons.bounds : unite(ownPolygons.bounds, ownBorders.bounds);
        putSigned(directory, bounds.minX);
        putSigned(directory, bounds.minY);
        putVarint(directory, static_cast<std::uint64_t>(std::int64_t(bounds.maxX) - bounds.minX));
        putVarint(directory, static_cast<std::uint64_t>(std::int64_t(bounds.maxY) - bounds.minY));
        putVarint(directory, ownPolygons.count);
        putVarint(directory, ownBorders.count);
        // No offset is written: cells follow each other without gaps, and a reader finds each by
        // adding up the lengths before it.
        putVarint(directory, ownPolygons.bytes.size() + ownBorders.bytes.size());
    }

    std::vector<std::uint8_t> out(Magic, Magic + sizeof Magic);
    // Lowest byte first, whatever the machine's own order: a directory of 300 bytes is written
    // 0x2C 0x01 0x00 0x00.
    for (int byte = 0; byte < 4; ++byte)
        out.push_back(static_cast<std::uint8_t>(directory.size() >> (8 * byte)));
    out.insert(out.end(), directory.begin(), directory.end());
    // Must walk the cells in the same order as the directory did, and write polygons before
    // borders, as decodeCell() reads them.
    for (auto& [index, parts] : cells) {
        for (auto& part : parts)
            out.insert(out.end(), part.bytes.begin(), part.bytes.end());
    }
    return out;
}

std::optional<std::uint32_t> directoryLength(std::span<const std::uint8_t> head)
{
    if (head.size() < HeadLength || std::memcmp(head.data(), Magic, sizeof Magic) != 0)
        return std::nullopt;
    std::uint32_t length = 0;
    for (int byte = 0; byte < 4; ++byte)
        length |= static_cast<std::uint32_t>(head[sizeof Magic + static_cast<std::size_t>(byte)]) << (8 * byte);
    return length;
}

std::optional<Directory> decodeDirectory(std::span<const std::uint8_t> bytes, std::uint64_t fileSize)
{
    ByteReader reader(bytes);
    auto polygonCount = reader.varint();
    auto borderCount = reader.varint();
    auto cellCount = reader.varint();
    // Each cell's entry takes at least seven bytes.
    if (!polygonCount || !borderCount || !cellCount || *polygonCount > MaximumShapes || *borderCount > MaximumShapes
        || *cellCount > reader.remaining() / 7)
        return std::nullopt;
    Directory directory;
    directory.polygonCount = static_cast<std::uint32_t>(*polygonCount);
    directory.borderCount = static_cast<std::uint32_t>(*borderCount);
    directory.cells.reserve(static_cast<std::size_t>(*cellCount));
    // Where the next cell starts, counted from the file's beginning. If the first cell has 100
    // bytes, the second starts 100 after the directory's end.
    std::uint64_t offset = HeadLength + bytes.size(), polygons = 0, borders = 0;
    for (std::uint64_t i = 0; i < *cellCount; ++i) {
        auto minX = reader.signedVarint();
        auto minY = reader.signedVarint();
        auto width = reader.varint();
        auto height = reader.varint();
        auto cellPolygons = reader.varint();
        auto cellBorders = reader.varint();
        auto length = reader.varint();
        // Counts are compared with what is left of the totals, which never drops below zero
        // because every accepted cell fits. The min makes the remaining length zero, not a huge
        // wrapped number, when the directory alone is longer than the file.
        if (!minX || !minY || !width || !height || !cellPolygons || !cellBorders || !length || !fitsInt32(*minX) || !fitsInt32(*minY)
            || *width > std::numeric_limits<std::uint32_t>::max() || *height > std::numeric_limits<std::uint32_t>::max()
            || !fitsInt32(*minX + std::int64_t(*width)) || !fitsInt32(*minY + std::int64_t(*height)) || *cellPolygons > *polygonCount - polygons
            || *cellBorders > *borderCount - borders || *length > fileSize - std::min(offset, fileSize))
            return std::nullopt;
        CellEntry entry;
        entry.bounds = { static_cast<std::int32_t>(*minX), static_cast<std::int32_t>(*minY), static_cast<std::int32_t>(*minX + std::int64_t(*width)),
            static_cast<std::int32_t>(*minY + std::int64_t(*height)) };
        entry.polygonCount = static_cast<std::uint32_t>(*cellPolygons);
        entry.borderCount = static_cast<std::uint32_t>(*cellBorders);
        entry.offset = offset;
        entry.length = *length;
        offset += *length;
        polygons += *cellPolygons;
        borders += *cellBorders;
        directory.cells.push_back(entry);
    }
    // Everything has to add up exactly: no bytes left in the directory, the last cell ending where
    // the file ends, and both totals used up.
    if (!reader.atEnd() || offset != fileSize || polygons != *polygonCount || borders != *borderCount)
        return std::nullopt;
    return directory;
}

// Expects the entry's own bytes, cut out at its offset. One reader runs through polygons and then
// borders, and bytes left over afterwards make the cell invalid.
std::optional<Cell> decodeCell(const Directory& directory, const CellEntry& entry, std::span<const std::uint8_t> bytes)
{
    if (bytes.size() != entry.length)
        return std::nullopt;
    ByteReader reader(bytes);
    Cell cell;
    if (!decodeShapes(reader, entry.polygonCount, directory.polygonCount, entry.bounds, cell.polygons)
        || !decodeShapes(reader, entry.borderCount, directory.borderCount, entry.bounds, cell.borders) || !reader.atEnd())
        return std::nullopt;
    return cell;
}

// --- Closing a bin ---

namespace {

constexpr std::int64_t Side = BinScale;
constexpr std::int64_t Perimeter = 4 * Side;

// Where a point on the bin's edge lies along the edge, counter-clockwise from the south-west
// corner: south edge 0 ... Side, east edge up to 2 Side, north edge (westward) up to 3 Side, west
// edge (southward) up to 4 Side. The nearest edge wins, so a point a little off (rounding) still
// finds its place.
std::int64_t perimeterPosition(BinPoint p)
{
    // On a corner two distances tie, and the tests below settle it in the order south, east,
    // north, west. The point (10, Side) is on the north edge and lies at 3 Side - 10.
    std::int64_t dS = p.y, dE = Side - p.x, dN = Side - p.y, dW = p.x;
    std::int64_t nearest = std::min({ dS, dE, dN, dW });
    std::int64_t t;
    if (nearest == dS)
        t = std::clamp<std::int64_t>(p.x, 0, Side);
    else if (nearest == dE)
        t = Side + std::clamp<std::int64_t>(p.y, 0, Side);
    else if (nearest == dN)
        t = 2 * Side + (Side - std::clamp<std::int64_t>(p.x, 0, Side));
    else
        t = 3 * Side + (Side - std::clamp<std::int64_t>(p.y, 0, Side));
    // The end of the west edge is the start of the south edge: (-1, 0) is nearest the west, gets 4
    // Side and becomes 0.
    return t % Perimeter;
}

// Corner k lies at k times Side along the edge, the order in which closeBin() also reads the
// corner levels.
constexpr BinPoint CornerPoints[4] = { { 0, 0 }, { BinScale, 0 }, { BinScale, BinScale }, { 0, BinScale } };

// From 3 Side to Side the way is 2 Side, through the south-west corner. Equal positions give 0,
// never a full round.
std::int64_t ccwDistance(std::int64_t from, std::int64_t to) { return ((to - from) % Perimeter + Perimeter) % Perimeter; }

}

std::vector<BinPolygon> closeBin(const CornerLevels& corners, const std::vector<BinSegment>& segments)
{
    std::vector<const BinSegment*> open;
    for (auto& segment : segments) {
        if (!segment.isClosed && segment.points.size() >= 2)
            open.push_back(&segment);
    }

    std::vector<BinPolygon> result;
    if (open.empty()) {
        // No shoreline crosses the bin: it is all of its corners' level.
        if (corners[0] > 0)
            result.push_back({ corners[0], { CornerPoints[0], CornerPoints[1], CornerPoints[2], CornerPoints[3] } });
    } else {
        // Endpoint 2i is the first point of open segment i, 2i + 1 its last.
        std::size_t endpointCount = open.size() * 2;
        std::vector<std::int64_t> position(endpointCount);
        for (std::size_t i = 0; i < open.size(); ++i) {
            position[2 * i] = perimeterPosition(open[i]->points.front());
            position[2 * i + 1] = perimeterPosition(open[i]->points.back());
        }
        std::vector<std::size_t> order(endpointCount);
        std::iota(order.begin(), order.end(), 0);
        // Positions 5, 90, 40, 70 give the order 0, 2, 3, 1 and, as its inverse, the ranks 0, 3,
        // 1, 2. Endpoints at one place keep their index order, which the wrap test below relies
        // on.
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return position[a] < position[b]; });
        std::vector<std::size_t> rank(endpointCount);
        for (std::size_t k = 0; k < endpointCount; ++k)
            rank[order[k]] = k;

        // A half-edge is a segment walked from one endpoint (the one it starts at): its index is
        // that endpoint's. Walking a segment, then the bin's edge counter-clockwise to the next
        // endpoint, then that endpoint's segment, and so on, goes round one region with the region
        // on the left.
        struct Face {
            std::vector<BinPoint> points;
            std::optional<int> level;
        };
        std::vector<Face> faces;
        std::vector<std::size_t> faceOfHalfEdge(endpointCount, SIZE_MAX);
        // With those four endpoints, the walk from 0 arrives at 1 and comes straight back to 0.
        // The walk from 1 goes on through 2 and returns to 1, and the one from 3 stands alone: two
        // segments make three regions.
        for (std::size_t start = 0; start < endpointCount; ++start) {
            if (faceOfHalfEdge[start] != SIZE_MAX)
                continue;
            Face face;
            std::size_t faceIndex = faces.size();
            std::size_t halfEdge = start;
            // Bounded: each half-edge is taken once.
            for (std::size_t steps = 0; steps <= endpointCount && faceOfHalfEdge[halfEdge] == SIZE_MAX; ++steps) {
                faceOfHalfEdge[halfEdge] = faceIndex;
                const auto& points = open[halfEdge / 2]->points;
                bool forward = halfEdge % 2 == 0;
                if (forward)
                    face.points.insert(face.points.end(), points.begin(), points.end());
                else
                    face.points.insert(face.points.end(), points.rbegin(), points.rend());
                // Flipping the lowest bit gives the segment's other endpoint, and dividing by two
                // its segment.
                std::size_t arrival = halfEdge ^ 1;
                std::size_t next = order[(rank[arrival] + 1) % endpointCount];
                std::int64_t span = ccwDistance(position[arrival], position[next]);
                // Take one segment with both ends at one place. Leaving its later end wraps round
                // past the corners, while leaving its earlier end covers no edge at all; only rank
                // tells the two apart.
                if (span == 0 && next != arrival && rank[next] < rank[arrival])
                    span = Perimeter; // the walk wraps all the way round to a point at the same place
                // The corners passed on the way, in the order met.
                for (std::int64_t step = 0; step < 4; ++step) {
                    // From position 2.5 Side the corners are tried in the order 3, 0, 1, 2.
                    int corner = static_cast<int>((position[arrival] / Side + 1 + step) % 4);
                    std::int64_t d = ccwDistance(position[arrival], corner * Side);
                    // A corner at the arrival point is already in the outline as the segment's
                    // end, and one at or beyond the next endpoint is not on this stretch.
                    if (d == 0 || d >= span)
                        continue;
                    face.points.push_back(CornerPoints[corner]);
                    // The first corner met settles the region's level; later ones only add their
                    // points.
                    if (!face.level)
                        face.level = corners[static_cast<std::size_t>(corner)];
                }
                halfEdge = next;
            }
            faces.push_back(std::move(face));
        }

        // Regions without a corner take their level across a shared segment: a segment of level
        // L has L on one side and L − 1 on the other.
        std::deque<std::size_t> queue;
        for (std::size_t f = 0; f < faces.size(); ++f) {
            if (faces[f].level)
                queue.push_back(f);
        }
        while (!queue.empty()) {
            std::size_t f = queue.front();
            queue.pop_front();
            // Half-edge h and its partner h ^ 1 walk the same segment in opposite directions, so
            // the partner's face lies across it. A face is queued only when it gets its level, so
            // the loop ends.
            for (std::size_t h = 0; h < endpointCount; ++h) {
                if (faceOfHalfEdge[h] != f)
                    continue;
                std::size_t other = faceOfHalfEdge[h ^ 1];
                if (other == SIZE_MAX || faces[other].level)
                    continue;
                int segmentLevel = open[h / 2]->level;
                // Across a segment of level 2, a region of level 2 has a neighbour of level 1, and
                // one of level 1 a neighbour of level 2.
                faces[other].level = *faces[f].level == segmentLevel ? segmentLevel - 1 : segmentLevel;
                queue.push_back(other);
            }
        }
        // Regions of level 0 yield no polygon, nor do those that no corner or neighbour gave a
        // level.
        for (auto& face : faces) {
            if (face.level && *face.level > 0 && face.points.size() >= 3)
                result.push_back({ *face.level, std::move(face.points) });
        }
    }

    // A closed segment never touches the walk above: it is a whole outline already and brings its
    // own level.
    for (auto& segment : segments) {
        if (segment.isClosed && segment.points.size() >= 3 && segment.level > 0)
            result.push_back({ segment.level, segment.points });
    }
    // Ascending levels let a region be painted over the lower one around it.
    std::stable_sort(result.begin(), result.end(), [](const BinPolygon& a, const BinPolygon& b) { return a.level < b.level; });
    return result;
}

}
