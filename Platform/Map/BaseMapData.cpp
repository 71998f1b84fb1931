#include "Platform/Map/BaseMapData.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <limits>
#include <numeric>

namespace plat::basemap {

namespace {

constexpr char Magic[4] = { 'V', 'B', 'M', '1' };
// A file of the intermediate shorelines holds well under a million points; more is a damaged file.
constexpr std::uint64_t MaximumShapes = 4'000'000;

void putVarint(std::vector<std::uint8_t>& out, std::uint64_t value)
{
    while (value >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(value));
}

void putSigned(std::vector<std::uint8_t>& out, std::int64_t value)
{
    putVarint(out, (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63));
}

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes)
        : m_bytes(bytes)
    {
    }
    std::optional<std::uint64_t> varint()
    {
        std::uint64_t value = 0;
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
        return static_cast<std::int64_t>(*raw >> 1) ^ -static_cast<std::int64_t>(*raw & 1);
    }
    std::size_t remaining() const { return m_bytes.size() - m_offset; }
    bool atEnd() const { return m_offset == m_bytes.size(); }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_offset { 0 };
};

void encodeShapes(std::vector<std::uint8_t>& out, const std::vector<Shape>& shapes)
{
    for (auto& shape : shapes) {
        putVarint(out, static_cast<std::uint64_t>(shape.level));
        putVarint(out, shape.points.size());
        std::int64_t x = 0, y = 0;
        for (auto& point : shape.points) {
            putSigned(out, point.x - x);
            putSigned(out, point.y - y);
            x = point.x;
            y = point.y;
        }
    }
}

bool decodeShapes(ByteReader& reader, std::uint64_t count, std::vector<Shape>& shapes)
{
    shapes.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        auto level = reader.varint();
        auto n = reader.varint();
        // Each point takes at least two bytes: a count beyond that is a damaged file.
        if (!level || !n || *level > 255 || *n > reader.remaining() / 2)
            return false;
        Shape shape;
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
            if (x < std::numeric_limits<std::int32_t>::min() || x > std::numeric_limits<std::int32_t>::max()
                || y < std::numeric_limits<std::int32_t>::min() || y > std::numeric_limits<std::int32_t>::max())
                return false;
            shape.points.push_back({ static_cast<std::int32_t>(x), static_cast<std::int32_t>(y) });
        }
        shape.computeBounds();
        shapes.push_back(std::move(shape));
    }
    return true;
}

}

void Shape::computeBounds()
{
    if (points.empty()) {
        bounds = {};
        return;
    }
    bounds = { points[0].x, points[0].y, points[0].x, points[0].y };
    for (auto& p : points) {
        bounds.minX = std::min(bounds.minX, p.x);
        bounds.minY = std::min(bounds.minY, p.y);
        bounds.maxX = std::max(bounds.maxX, p.x);
        bounds.maxY = std::max(bounds.maxY, p.y);
    }
}

std::vector<std::uint8_t> encode(const Data& data)
{
    std::vector<std::uint8_t> out(Magic, Magic + sizeof Magic);
    putVarint(out, data.polygons.size());
    putVarint(out, data.borders.size());
    encodeShapes(out, data.polygons);
    encodeShapes(out, data.borders);
    return out;
}

std::optional<Data> decode(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < sizeof Magic || std::memcmp(bytes.data(), Magic, sizeof Magic) != 0)
        return std::nullopt;
    ByteReader reader(bytes.subspan(sizeof Magic));
    auto polygonCount = reader.varint();
    auto borderCount = reader.varint();
    if (!polygonCount || !borderCount || *polygonCount > MaximumShapes || *borderCount > MaximumShapes)
        return std::nullopt;
    Data data;
    if (!decodeShapes(reader, *polygonCount, data.polygons) || !decodeShapes(reader, *borderCount, data.borders) || !reader.atEnd())
        return std::nullopt;
    std::stable_sort(data.polygons.begin(), data.polygons.end(), [](const Shape& a, const Shape& b) { return a.level < b.level; });
    return data;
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
    return t % Perimeter;
}

constexpr BinPoint CornerPoints[4] = { { 0, 0 }, { BinScale, 0 }, { BinScale, BinScale }, { 0, BinScale } };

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
                std::size_t arrival = halfEdge ^ 1;
                std::size_t next = order[(rank[arrival] + 1) % endpointCount];
                std::int64_t span = ccwDistance(position[arrival], position[next]);
                if (span == 0 && next != arrival && rank[next] < rank[arrival])
                    span = Perimeter; // the walk wraps all the way round to a point at the same place
                // The corners passed on the way, in the order met.
                for (std::int64_t step = 0; step < 4; ++step) {
                    int corner = static_cast<int>((position[arrival] / Side + 1 + step) % 4);
                    std::int64_t d = ccwDistance(position[arrival], corner * Side);
                    if (d == 0 || d >= span)
                        continue;
                    face.points.push_back(CornerPoints[corner]);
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
            for (std::size_t h = 0; h < endpointCount; ++h) {
                if (faceOfHalfEdge[h] != f)
                    continue;
                std::size_t other = faceOfHalfEdge[h ^ 1];
                if (other == SIZE_MAX || faces[other].level)
                    continue;
                int segmentLevel = open[h / 2]->level;
                faces[other].level = *faces[f].level == segmentLevel ? segmentLevel - 1 : segmentLevel;
                queue.push_back(other);
            }
        }
        for (auto& face : faces) {
            if (face.level && *face.level > 0 && face.points.size() >= 3)
                result.push_back({ *face.level, std::move(face.points) });
        }
    }

    for (auto& segment : segments) {
        if (segment.isClosed && segment.points.size() >= 3 && segment.level > 0)
            result.push_back({ segment.level, segment.points });
    }
    std::stable_sort(result.begin(), result.end(), [](const BinPolygon& a, const BinPolygon& b) { return a.level < b.level; });
    return result;
}

}
