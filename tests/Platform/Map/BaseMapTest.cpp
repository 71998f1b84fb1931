#include "Platform/Foundation/Log.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Map/BaseMap.h"
#include "Platform/Map/BaseMapData.h"
#include "tests/Support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>

using namespace plat;
namespace bm = plat::basemap;
using bm::BinScale; using bm::BinPoint; using bm::BinSegment; using bm::BinPolygon; using bm::CornerLevels; using bm::Shape; using bm::closeBin; using bm::encode; using bm::decode;

namespace basemap_test {

constexpr int S = BinScale;

// Even-odd point-in-polygon, enough to ask which level covers a point of a bin.
bool polygonContains(const std::vector<BinPoint>& polygon, double x, double y)
{
    bool inside = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        double xi = polygon[i].x, yi = polygon[i].y, xj = polygon[j].x, yj = polygon[j].y;
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside;
}

// The level painted at a point: the polygons come in ascending level, the last one holding the
// point wins, as when they are painted in order.
int levelAt(const std::vector<BinPolygon>& polygons, double x, double y)
{
    int level = 0;
    for (auto& polygon : polygons) {
        if (polygonContains(polygon.points, x, y))
            level = polygon.level;
    }
    return level;
}

std::vector<BinPoint> ring(int x0, int y0, int x1, int y1) { return { { x0, y0 }, { x1, y0 }, { x1, y1 }, { x0, y1 } }; }

struct BinCase {
    const char* name;
    CornerLevels corners;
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

void expectNearColor(const Image& image, Point at, Color expected)
{
    Color actual = image.colorAt(at);
    SCOPED_TRACE(testing::Message() << "at " << at.x << "," << at.y);
    EXPECT_NEAR(actual.red, expected.red, 0.02);
    EXPECT_NEAR(actual.green, expected.green, 0.02);
    EXPECT_NEAR(actual.blue, expected.blue, 0.02);
}

TEST(BaseMapFileTest, WrittenFileIsReadBackAndDrawnWithLakesAsWater)
{
    veldrin::test::TemporaryDirectory folder;
    auto path = folder.path() / "basemap_i.vbm";
    auto bytes = encode(islandInALakeFixture());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    auto decoded = decode(bytes);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->polygons.size(), 3u);
    EXPECT_EQ(decoded->polygons[1].points, islandInALakeFixture().polygons[1].points);
    EXPECT_EQ(decoded->polygons[2].bounds.minX, 4500);

    auto baseMap = BaseMap::createWithFiles({ std::nullopt, std::nullopt, path });
    auto draw = [&baseMap](std::shared_ptr<const void>& shapes) {
        auto context = GraphicsContext::create({ 100, 100 }, 1, true);
        shapes = baseMap->drawMapRect(MapRect::make(0, 0, 10000, 10000), BaseMap::Resolution::Intermediate, *context, { { 0, 0 }, { 100, 100 } });
        return context->takeImage();
    };
    std::shared_ptr<const void> shapes;
    auto image = draw(shapes);
    expectNearColor(*image, { 5, 5 }, BaseMap::waterColor());   // sea
    expectNearColor(*image, { 20, 50 }, BaseMap::landColor());  // land
    expectNearColor(*image, { 35, 50 }, BaseMap::waterColor()); // lake
    expectNearColor(*image, { 50, 50 }, BaseMap::landColor());  // island in the lake
    EXPECT_NE(image->colorAt({ 50, 80 }), BaseMap::landColor()); // the border line

    // The shapes stay in memory while the drawing's answer is held, and are read again after.
    EXPECT_TRUE(shapes);
    EXPECT_TRUE(baseMap->holdsData(BaseMap::Resolution::Intermediate));
    EXPECT_FALSE(baseMap->holdsData(BaseMap::Resolution::Crude));
    shapes.reset();
    EXPECT_FALSE(baseMap->holdsData(BaseMap::Resolution::Intermediate));
    auto again = draw(shapes);
    EXPECT_TRUE(baseMap->holdsData(BaseMap::Resolution::Intermediate));
    EXPECT_EQ(again->pngData(), image->pngData()) << "read again, drawn the same";
}

TEST(BaseMapFileTest, DamagedOrMissingFilesDrawWaterAndLogOneError)
{
    auto bytes = encode(islandInALakeFixture());
    for (std::size_t cut : { std::size_t(0), std::size_t(3), bytes.size() / 2, bytes.size() - 1 }) {
        SCOPED_TRACE(cut);
        EXPECT_FALSE(decode(std::span(bytes).first(cut)));
    }
    auto extended = bytes;
    extended.push_back(0);
    EXPECT_FALSE(decode(extended)) << "trailing bytes";
    std::vector<std::uint8_t> hugeCount = { 'V', 'B', 'M', '1', 0xff, 0xff, 0xff, 0x7f, 0 };
    EXPECT_FALSE(decode(hugeCount));

    veldrin::test::TemporaryDirectory folder;
    auto damaged = folder.path() / "basemap_c.vbm";
    std::ofstream(damaged, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 10);

    std::atomic<int> errors { 0 };
    log::setListener([&](log::Level level, const std::string& message) {
        if (level == log::Level::Error && message.find("basemap") != std::string::npos)
            ++errors;
    });
    auto baseMap = BaseMap::createWithFiles({ damaged, folder.path() / "missing.vbm", std::nullopt });
    for (auto resolution : { BaseMap::Resolution::Crude, BaseMap::Resolution::Low, BaseMap::Resolution::Crude }) {
        auto context = GraphicsContext::create({ 10, 10 }, 1, true);
        baseMap->drawMapRect(MapRect::make(0, 0, 10000, 10000), resolution, *context, { { 0, 0 }, { 10, 10 } });
        expectNearColor(*context->takeImage(), { 5, 5 }, BaseMap::waterColor());
    }
    log::setListener({});
    EXPECT_EQ(errors.load(), 2) << "one error per file, however often it is drawn";
}

}
