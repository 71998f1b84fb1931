/*
 * Follows the base map from geometry to pixels: shorelines of a bin are closed into polygons,
 * shapes are encoded into a file divided into cells, and the file is read back and drawn. Levels
 * count the nesting of sea 0, land 1, lake 2, island 3 and pond 4, and polygons have to come in
 * ascending level so that inner shapes are painted over outer ones. A file is read in two steps,
 * first a directory and then the cells that are wanted, so damage can show up at either. The tests
 * build small maps in memory and check decoded shapes, refused bytes, pixel colours, and how long
 * data stays loaded.
 */
#include "Platform/Foundation/Log.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Map/BaseMap.h"
#include "Platform/Map/BaseMapData.h"
#include "Platform/Map/BaseMapFile.h"
#include "tests/Support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>

using namespace plat;
namespace bm = plat::basemap;
using bm::BinScale; using bm::BinPoint; using bm::BinSegment; using bm::BinPolygon; using bm::CornerLevels; using bm::Shape; using bm::closeBin; using bm::encode;

namespace basemap_test {

// The side of a bin in its own units. Points run from 0 to S with y growing northwards: the case
// with land to the south expects land at small y.
constexpr int S = BinScale;

// Even-odd point-in-polygon, enough to ask which level covers a point of a bin.
bool polygonContains(const std::vector<BinPoint>& polygon, double x, double y)
{
    bool inside = false;
    // j trails i and starts at the last point, so the closing edge is covered without repeating
    // the first point. For an empty polygon size() - 1 wraps round, but the loop does not run and
    // j is not used.
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        double xi = polygon[i].x, yi = polygon[i].y, xj = polygon[j].x, yj = polygon[j].y;
        // Counts the edges crossed to the right of the point. The first test skips horizontal
        // edges, so the division is never by zero, and counts a corner shared by two edges
        // consistently. For (5, 5) in a square from 0 to 10 only the edge at x = 10 counts, and
        // one crossing means inside.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside;
}

// The level painted at a point: the polygons come in ascending level, the last one holding the
// point wins, as when they are painted in order.
int levelAt(const std::vector<BinPolygon>& polygons, double x, double y)
{
    // Open sea has no polygon of its own, so a point that none contains stays at level 0.
    int level = 0;
    for (auto& polygon : polygons) {
        if (polygonContains(polygon.points, x, y))
            level = polygon.level;
    }
    return level;
}

// The corners go round once and the first is not repeated at the end; polygonContains joins the
// last to the first.
std::vector<BinPoint> ring(int x0, int y0, int x1, int y1) { return { { x0, y0 }, { x1, y0 }, { x1, y1 }, { x0, y1 } }; }

struct BinCase {
    const char* name;
    // The two southern corners come first: { 1, 1, 0, 0 } stands for land along the south edge and
    // sea along the north.
    CornerLevels corners;
    // The flag is true for a ring closed within the bin and false for a line that starts and ends
    // on the bin's edges. In the open lines below, land lies on the right of the direction they
    // run in.
    std::vector<BinSegment> segments;
    // Points (in bin units) and the level expected there.
    std::vector<std::tuple<int, int, int>> expected;
};

TEST(BaseMapBinTest, ClosesEachBinIntoTheLevelsOfLandLakesAndIslands)
{
    const std::vector<BinCase> cases = {
        { "coast crossing the bin from west to east, land to the south", { 1, 1, 0, 0 },
            { { 1, false, { { 0, S / 2 }, { S / 3, S / 2 + 2000 }, { S, S / 2 } } } },
            { { S / 2, S / 4, 1 }, { S / 2, 3 * S / 4, 0 }, { 100, 100, 1 }, { S - 100, S - 100, 0 } } },
        { "coast entering and leaving through the south edge: a cape of land in the sea", { 0, 0, 0, 0 },
            { { 1, false, { { S / 4, 0 }, { S / 4, S / 2 }, { 3 * S / 4, S / 2 }, { 3 * S / 4, 0 } } } },
            { { S / 2, S / 4, 1 }, { S / 2, 3 * S / 4, 0 }, { 100, 100, 0 } } },
        { "a lake inside land", { 1, 1, 1, 1 }, { { 2, true, ring(S / 4, S / 4, 3 * S / 4, 3 * S / 4) } },
            { { S / 2, S / 2, 2 }, { 100, 100, 1 } } },
        { "an island in a lake, and a pond on it", { 1, 1, 1, 1 },
            { { 2, true, ring(S / 8, S / 8, 7 * S / 8, 7 * S / 8) }, { 3, true, ring(S / 4, S / 4, 3 * S / 4, 3 * S / 4) },
                { 4, true, ring(3 * S / 8, 3 * S / 8, 5 * S / 8, 5 * S / 8) } },
            { { S / 2, S / 2, 4 }, { S / 3 - 500, S / 2, 3 }, { S / 5, S / 2, 2 }, { 100, 100, 1 } } },
        { "a lake's shore crossing the west edge and back: the lobe takes its level from the shore", { 1, 1, 1, 1 },
            { { 2, false, { { 0, S / 4 }, { S / 3, S / 4 }, { S / 3, 3 * S / 4 }, { 0, 3 * S / 4 } } } },
            { { S / 6, S / 2, 2 }, { 2 * S / 3, S / 2, 1 } } },
        { "no shoreline: the corners' level", { 1, 1, 1, 1 }, {}, { { S / 2, S / 2, 1 } } },
        { "open sea", { 0, 0, 0, 0 }, {}, { { S / 2, S / 2, 0 } } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto polygons = closeBin(c.corners, c.segments);
        // levelAt, like painting, lets the last polygon win, so a list out of order would hide a
        // lake under its own land.
        EXPECT_TRUE(std::is_sorted(polygons.begin(), polygons.end(), [](auto& a, auto& b) { return a.level < b.level; }));
        for (auto& [x, y, level] : c.expected)
            EXPECT_EQ(levelAt(polygons, x, y), level) << "at " << x << "," << y;
    }
}

// A tiny base map: a square of land with a lake holding an island, and a border across it.
bm::Data islandInALakeFixture()
{
    auto square = [](int level, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
        Shape s { level, { { x0, y0 }, { x1, y0 }, { x1, y1 }, { x0, y1 } } };
        s.computeBounds();
        return s;
    };
    bm::Data data;
    data.polygons = { square(1, 1000, 1000, 9000, 9000), square(2, 3000, 3000, 7000, 7000), square(3, 4500, 4500, 5500, 5500) };
    Shape border { 1, { { 1000, 8000 }, { 9000, 8000 } } };
    border.computeBounds();
    data.borders = { border };
    return data;
}

// Compares each channel on its own, with a tolerance of 0.02 for rounding; five steps of an 8-bit
// channel are about as much.
void expectNearColor(const Image& image, Point at, Color expected)
{
    Color actual = image.colorAt(at);
    SCOPED_TRACE(testing::Message() << "at " << at.x << "," << at.y);
    EXPECT_NEAR(actual.red, expected.red, 0.02);
    EXPECT_NEAR(actual.green, expected.green, 0.02);
    EXPECT_NEAR(actual.blue, expected.blue, 0.02);
}

// Cells are 2^22 map points square, 64 to the world's side.
constexpr std::int32_t Cell = 1 << 22;

// Leaves the bounds uncomputed, unlike the lambda in the fixture above, so bounds checked after
// reading come from the encoding and decoding.
Shape squareShape(int level, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1)
{
    return { level, { { x0, y0 }, { x1, y0 }, { x1, y1 }, { x0, y1 } } };
}

// Shapes over several cells of the world, the polygons not in level order: the land around a lake
// lies in a later cell than the lake; far away, an island with a pond, and a rock.
bm::Data spreadOverCellsFixture()
{
    bm::Data data;
    // The cells noted here agree with the middle of each shape. The land runs from Cell / 4 to 2 *
    // Cell, so its middle is 1.125 cells along both axes: row 1, column 1, and 1 * 64 + 1 = 65.
    // Island and pond share a cell, which makes four cells for five drawable shapes.
    data.polygons = {
        squareShape(2, Cell / 2, Cell / 2, 3 * Cell / 4, 3 * Cell / 4),                                 // lake, cell 0
        squareShape(1, Cell / 4, Cell / 4, 2 * Cell, 2 * Cell),                                          // its land, cell 65
        squareShape(1, 40 * Cell, 30 * Cell, 41 * Cell, 31 * Cell),                                      // island far away
        squareShape(4, 40 * Cell + Cell / 2, 30 * Cell + Cell / 2, 40 * Cell + 3 * Cell / 4, 30 * Cell + 3 * Cell / 4), // its pond
        squareShape(1, 10 * Cell, 50 * Cell, 10 * Cell + 10, 50 * Cell + 10),                            // a rock
        { 1, {} },                                                                                       // nothing to draw
    };
    // Neither border adds a cell: the first, one unit short of 41 * Cell, stays in the island's
    // column, and the second has its middle in the land's cell. The far one is listed first, so
    // reading cell by cell meets them in the other order.
    data.borders = { { 1, { { 41 * Cell - 1, 30 * Cell }, { 41 * Cell - 1, 31 * Cell } } }, { 1, { { Cell / 4, Cell }, { 2 * Cell, Cell } } } };
    return data;
}

void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before a test opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Every cell of a file's bytes read, the shapes put back in the map's order: none when any part is
// damaged.
std::optional<bm::Data> readWhole(std::span<const std::uint8_t> bytes)
{
    // first() may not be asked for more bytes than there are, hence the min. A head cut short must
    // give no length here, or the subtraction in the next condition would wrap round.
    auto length = bm::directoryLength(bytes.first(std::min(bytes.size(), bm::HeadLength)));
    if (!length || *length > bytes.size() - bm::HeadLength)
        return std::nullopt;
    // The size of the whole file goes in as well, because the directory's entries are used below
    // as offsets from the file's start and must stay within it.
    auto directory = bm::decodeDirectory(bytes.subspan(bm::HeadLength, *length), bytes.size());
    if (!directory)
        return std::nullopt;
    bm::Data data;
    for (auto& entry : directory->cells) {
        auto cell = bm::decodeCell(*directory, entry, bytes.subspan(entry.offset, entry.length));
        if (!cell)
            return std::nullopt;
        data.polygons.insert(data.polygons.end(), cell->polygons.begin(), cell->polygons.end());
        data.borders.insert(data.borders.end(), cell->borders.begin(), cell->borders.end());
    }
    // Cells group shapes by place, so joining them loses the map's order; the ordinal stored with
    // each shape restores it.
    for (auto* shapes : { &data.polygons, &data.borders })
        std::sort(shapes->begin(), shapes->end(), [](const Shape& a, const Shape& b) { return a.ordinal < b.ordinal; });
    return data;
}

// Reduces shapes to their outlines, because the fixture's shapes carry no ordinals or bounds that
// could match those read back.
std::vector<std::vector<bm::IntPoint>> pointsOf(const std::vector<Shape>& shapes)
{
    std::vector<std::vector<bm::IntPoint>> points;
    for (auto& shape : shapes)
        points.push_back(shape.points);
    return points;
}

TEST(BaseMapFileTest, CellsReadBackGiveTheShapesInLevelOrderWithTheirPlacesAndBounds)
{
    auto fixture = spreadOverCellsFixture();
    auto bytes = encode(fixture);
    auto length = bm::directoryLength(std::span(bytes).first(bm::HeadLength));
    ASSERT_TRUE(length);
    auto directory = bm::decodeDirectory(std::span(bytes).subspan(bm::HeadLength, *length), bytes.size());
    ASSERT_TRUE(directory);
    EXPECT_EQ(directory->cells.size(), 4u) << "the lake's, its land's, the island's and the rock's cells";
    EXPECT_EQ(directory->polygonCount, 5u) << "the shape without points left out";
    EXPECT_EQ(directory->borderCount, 2u);

    auto whole = readWhole(bytes);
    ASSERT_TRUE(whole);
    // In ascending level, in their given order within one: the lake's land, the island, the rock,
    // then the lake and the pond.
    std::vector<Shape> expected = { fixture.polygons[1], fixture.polygons[2], fixture.polygons[4], fixture.polygons[0], fixture.polygons[3] };
    EXPECT_EQ(pointsOf(whole->polygons), pointsOf(expected));
    EXPECT_EQ(pointsOf(whole->borders), pointsOf(fixture.borders));
    for (std::uint32_t i = 0; i < whole->polygons.size(); ++i) {
        // The places run on without a gap, although the fixture held a sixth shape that was left
        // out.
        EXPECT_EQ(whole->polygons[i].ordinal, i);
        EXPECT_EQ(whole->polygons[i].level, expected[i].level);
    }
    EXPECT_EQ(whole->polygons[2].bounds.maxX, 10 * Cell + 10);
}

TEST(BaseMapFileTest, DamagedBytesAreRefused)
{
    auto bytes = encode(spreadOverCellsFixture());
    // The untouched bytes must be readable first, or the refusals below would prove nothing.
    ASSERT_TRUE(readWhole(bytes));
    auto length = *bm::directoryLength(bytes);
    // Where the first cell begins, straight after the head and the directory.
    std::size_t body = bm::HeadLength + length;
    struct Damage {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> apply;
    };
    // Byte 3 still belongs to the magic, and byte 4 is the low byte of the directory's length.
    // Setting the top bit of the first count makes it run on into the next. The value 0x7f is 127,
    // far beyond the few shapes this map has.
    const std::vector<Damage> damages = {
        { "empty", [](auto& b) { b.clear(); } },
        { "the head cut", [](auto& b) { b.resize(5); } },
        { "another magic", [](auto& b) { b[3] = '1'; } },
        { "the directory cut", [&](auto& b) { b.resize(bm::HeadLength + length / 2); } },
        { "a cell cut", [&](auto& b) { b.resize(b.size() - 1); } },
        { "trailing bytes", [](auto& b) { b.push_back(0); } },
        { "the directory's length one short", [](auto& b) { --b[4]; } },
        { "the directory's counts run together", [](auto& b) { b[bm::HeadLength] |= 0x80; } },
        // The first cell's first shape (the lake: its place, level and point count, a byte each).
        { "a place beyond the map's shapes", [&](auto& b) { b[body] = 0x7f; } },
        { "a shape of no points", [&](auto& b) { b[body + 2] = 0; } },
    };
    for (auto& damage : damages) {
        SCOPED_TRACE(damage.name);
        auto damaged = bytes;
        damage.apply(damaged);
        EXPECT_FALSE(readWhole(damaged));
    }

    // A cell whose bounds do not hold its shapes: a drawing would not look for them there.
    auto directory = bm::decodeDirectory(std::span(bytes).subspan(bm::HeadLength, length), bytes.size());
    ASSERT_TRUE(directory);
    auto& first = directory->cells[0];
    ASSERT_TRUE(bm::decodeCell(*directory, first, std::span(bytes).subspan(first.offset, first.length)));
    // Only the decoded directory is changed, not the bytes. The same call succeeded just above, so
    // the refusal can come only from the box now being one unit too narrow.
    first.bounds.maxX -= 1;
    EXPECT_FALSE(bm::decodeCell(*directory, first, std::span(bytes).subspan(first.offset, first.length)));
}

TEST(BaseMapFileTest, WrittenFileIsReadBackAndDrawnWithLakesAsWater)
{
    veldrin::test::TemporaryDirectory folder;
    auto path = folder.path() / "basemap_i.vbm";
    writeFile(path, encode(islandInALakeFixture()));

    // The files are given in the order crude, low, intermediate, so only the intermediate
    // resolution has one here.
    auto baseMap = BaseMap::createWithFiles({ std::nullopt, std::nullopt, path });
    auto draw = [&baseMap](std::shared_ptr<const void>& shapes) {
        auto context = GraphicsContext::create({ 100, 100 }, 1, true);
        // 10000 map points fall on 100 pixels, 100 to a pixel: the land covers 10 to 90, the lake
        // 30 to 70 and the island 45 to 55, so pixel (35, 50) is lake.
        shapes = baseMap->drawMapRect(MapRect::make(0, 0, 10000, 10000), BaseMap::Resolution::Intermediate, *context, { { 0, 0 }, { 100, 100 } });
        return context->takeImage();
    };
    std::shared_ptr<const void> shapes;
    auto image = draw(shapes);
    expectNearColor(*image, { 5, 5 }, BaseMap::waterColor());   // sea
    expectNearColor(*image, { 20, 50 }, BaseMap::landColor());  // land
    expectNearColor(*image, { 35, 50 }, BaseMap::waterColor()); // lake
    expectNearColor(*image, { 50, 50 }, BaseMap::landColor());  // island in the lake
    // Row 80 is below the lake, with plain land under the border at 8000. A thin line may blend
    // with what is under it, so the check is only that the colour is no longer land.
    EXPECT_NE(image->colorAt({ 50, 80 }), BaseMap::landColor()); // the border line

    // The shapes stay in memory while the drawing's answer is held, and are read again after.
    EXPECT_TRUE(shapes);
    EXPECT_TRUE(baseMap->holdsData(BaseMap::Resolution::Intermediate));
    EXPECT_FALSE(baseMap->holdsData(BaseMap::Resolution::Crude));
    // The drawing's answer was what kept the shapes loaded; once it is released the base map no
    // longer holds them.
    shapes.reset();
    EXPECT_FALSE(baseMap->holdsData(BaseMap::Resolution::Intermediate));
    auto again = draw(shapes);
    EXPECT_TRUE(baseMap->holdsData(BaseMap::Resolution::Intermediate));
    EXPECT_EQ(again->pngData(), image->pngData()) << "read again, drawn the same";
}

TEST(BaseMapFileTest, ARegionReadsOnlyTheCellsAroundItAndPaintsThemInTheMapsOrder)
{
    veldrin::test::TemporaryDirectory folder;
    auto path = folder.path() / "basemap_i.vbm";
    writeFile(path, encode(spreadOverCellsFixture()));
    auto file = bm::File::open(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->cellCount(), 4u);
    EXPECT_EQ(file->decodedCellCount(), 0u) << "opening reads the directory only";

    // Around the lake: its cell and its land's.
    auto polygons = file->polygonsIn({ 0, 0, 2 * Cell, 2 * Cell });
    EXPECT_EQ(file->decodedCellCount(), 2u);
    ASSERT_EQ(polygons.size(), 2u);
    EXPECT_EQ(polygons[0]->level, 1) << "the land first, though its cell comes after the lake's";
    EXPECT_EQ(polygons[1]->level, 2);
    // Only the border at y = Cell reaches this region; it lies in the land's cell, already decoded
    // for the polygons.
    EXPECT_EQ(file->bordersIn({ 0, 0, 2 * Cell, 2 * Cell }).size(), 1u);
    EXPECT_EQ(file->decodedCellCount(), 2u) << "cells are decoded once";
    EXPECT_TRUE(file->polygonsIn({ 60 * Cell, 60 * Cell, 61 * Cell, 61 * Cell }).empty());
    EXPECT_EQ(file->decodedCellCount(), 2u) << "no cell's shapes reach there";

    // Drawn, the lake lies over its land.
    auto baseMap = BaseMap::createWithFiles({ std::nullopt, std::nullopt, path });
    auto context = GraphicsContext::create({ 100, 100 }, 1, true);
    baseMap->drawMapRect(MapRect::make(0, 0, 2 * Cell, 2 * Cell), BaseMap::Resolution::Intermediate, *context, { { 0, 0 }, { 100, 100 } });
    auto image = context->takeImage();
    // Two cells across 100 pixels make Cell / 50 a pixel, so the lake covers 25 to 37.5 and the
    // land starts at 12.5.
    expectNearColor(*image, { 30, 30 }, BaseMap::waterColor()); // the lake
    expectNearColor(*image, { 80, 80 }, BaseMap::landColor());
    expectNearColor(*image, { 5, 5 }, BaseMap::waterColor()); // the sea
}

TEST(BaseMapFileTest, DamagedOrMissingFilesDrawWaterAndLogOneError)
{
    auto bytes = encode(islandInALakeFixture());
    veldrin::test::TemporaryDirectory folder;
    auto damaged = folder.path() / "basemap_c.vbm";
    writeFile(damaged, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 10));
    // Whole but for its one cell's first shape, found damaged only when a drawing reads it.
    auto damagedCell = folder.path() / "basemap_i.vbm";
    auto cellBytes = bytes;
    // Overwrites the first byte after the directory, the shape's place, with 127. The directory
    // stays intact, so opening succeeds and the fault appears on decoding the cell.
    cellBytes[bm::HeadLength + *bm::directoryLength(bytes)] = 0x7f;
    writeFile(damagedCell, cellBytes);

    std::atomic<int> errors { 0 };
    log::setListener([&](log::Level level, const std::string& message) {
        if (level == log::Level::Error && message.find("basemap") != std::string::npos)
            ++errors;
    });
    auto baseMap = BaseMap::createWithFiles({ damaged, folder.path() / "missing.vbm", damagedCell });
    // Crude and intermediate are drawn twice. Logging at every drawing would give five errors
    // instead of the three expected below.
    for (auto resolution : { BaseMap::Resolution::Crude, BaseMap::Resolution::Low, BaseMap::Resolution::Intermediate, BaseMap::Resolution::Crude,
             BaseMap::Resolution::Intermediate }) {
        auto context = GraphicsContext::create({ 100, 100 }, 1, true);
        baseMap->drawMapRect(MapRect::make(0, 0, 10000, 10000), resolution, *context, { { 0, 0 }, { 100, 100 } });
        // This pixel is land in the intact map, so water here shows that nothing of the damaged
        // file was painted.
        expectNearColor(*context->takeImage(), { 20, 50 }, BaseMap::waterColor());
    }
    // The listener refers to the local counter and has to be removed before this function returns.
    log::setListener({});
    EXPECT_EQ(errors.load(), 3) << "one error per file, however often it is drawn";
}

}
