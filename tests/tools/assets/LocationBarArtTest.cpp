#include "tools/assets/AssetCatalog.h"

#include "Platform/Graphics/Image.h"

#include <gtest/gtest.h>

using plat::Color;
using plat::Image;
using plat::Point;

namespace {

std::shared_ptr<const Image> draw(const char* name)
{
    const auto* asset = assets::findAsset(name);
    EXPECT_TRUE(asset) << name;
    return asset ? assets::render(*asset) : nullptr;
}

bool inkedAt(const Image& image, Point at) { return image.colorAt(at).alpha > 0.5; }

}

// The bar tints these as templates, so only their alpha counts: white glyphs on transparent,
// whose shapes tell the buttons apart.
TEST(LocationBarArtTest, TheBarsGlyphsAreWhiteShapesThatTellTheButtonsApart)
{
    struct Case {
        const char* name;
        plat::Size size;
        std::vector<Point> inked;
        std::vector<Point> clear;
    };
    const Case cases[] = {
        { "add_icon", { 22, 22 }, { { 11, 11 }, { 11, 5 }, { 5, 11 } }, { { 6, 6 }, { 16, 16 }, { 1, 1 } } },
        { "close_icon", { 22, 22 }, { { 11, 11 }, { 7, 7 }, { 15, 7 } }, { { 11, 5 }, { 5, 11 }, { 1, 1 } } },
        { "menu_icon", { 22, 22 }, { { 11, 6 }, { 11, 11 }, { 11, 16 } }, { { 11, 8.5 }, { 11, 13.5 }, { 11, 2 } } },
        { "gps_icon", { 14, 14 }, { { 7, 6 }, { 10, 4 } }, { { 2, 12 }, { 12, 12 }, { 1, 1 } } },
        // A ring with a clear middle and a handle to the lower right.
        { "FLE_MagnifyingGlass", { 16, 16 }, { { 6.5, 1.5 }, { 1.5, 6.5 }, { 13.5, 13.5 } }, { { 6.5, 6.5 }, { 14, 2 }, { 2, 14 } } },
        // An outlined arrow: its edge inked, its middle and the far corner clear.
        { "search_gps_icon", { 22, 22 }, { { 18, 4 }, { 4, 10 }, { 12, 18 } }, { { 11, 9 }, { 3, 19 }, { 20, 20 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto* asset = assets::findAsset(c.name);
        ASSERT_TRUE(asset);
        EXPECT_TRUE(asset->isWhiteGlyph);
        EXPECT_EQ(asset->size, c.size);
        auto image = draw(c.name);
        ASSERT_TRUE(image);
        for (Point at : c.inked)
            EXPECT_TRUE(inkedAt(*image, at)) << at.x << "," << at.y;
        for (Point at : c.clear)
            EXPECT_FALSE(inkedAt(*image, at)) << at.x << "," << at.y;
        for (int y = 0; y < image->pixelHeight(); ++y) {
            for (int x = 0; x < image->pixelWidth(); ++x) {
                const Color pixel = image->pixelColor(x, y);
                if (pixel.alpha > 0.2) {
                    ASSERT_GT(std::min({ pixel.red, pixel.green, pixel.blue }), 0.9) << x << "," << y;
                }
            }
        }
    }
}

TEST(LocationBarArtTest, StraightStrokesFillWholePixels)
{
    // At scale 2 the plus's and the menu's strokes cover whole pixel rows and columns: no grey seam
    // along a line, which is what keeps the small glyphs crisp.
    auto plus = draw("add_icon");
    ASSERT_TRUE(plus);
    EXPECT_EQ(plus->pixelColor(20, 30).alpha, 1) << "vertical stroke, left edge column";
    EXPECT_EQ(plus->pixelColor(23, 30).alpha, 1) << "vertical stroke, right edge column";
    EXPECT_EQ(plus->pixelColor(19, 30).alpha, 0) << "just left of it";
    EXPECT_EQ(plus->pixelColor(24, 30).alpha, 0) << "just right of it";
    auto menu = draw("menu_icon");
    ASSERT_TRUE(menu);
    for (int row : { 10, 11, 12, 13 })
        EXPECT_EQ(menu->pixelColor(22, row).alpha, 1) << row;
    EXPECT_EQ(menu->pixelColor(22, 9).alpha, 0);
    EXPECT_EQ(menu->pixelColor(22, 14).alpha, 0);
}

// The alert marker keeps its own colours on any tile: amber around a white exclamation mark.
TEST(LocationBarArtTest, TheAlertMarkerIsAnAmberTriangleWithAWhiteMark)
{
    const auto* asset = assets::findAsset("alert_icon");
    ASSERT_TRUE(asset);
    EXPECT_FALSE(asset->isWhiteGlyph);
    auto image = draw("alert_icon");
    ASSERT_TRUE(image);
    Color body = image->colorAt({ 5, 13 });
    EXPECT_GT(body.alpha, 0.9);
    EXPECT_GT(body.red, 0.8);
    EXPECT_LT(body.blue, 0.3);
    Color mark = image->colorAt({ 9, 8 });
    EXPECT_GT(std::min({ mark.red, mark.green, mark.blue }), 0.9);
    EXPECT_FALSE(inkedAt(*image, { 1, 1 }));
    EXPECT_FALSE(inkedAt(*image, { 17, 1 }));
}
