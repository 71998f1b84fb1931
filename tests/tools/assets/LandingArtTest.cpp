#include "tools/assets/AssetCatalog.h"

#include "Platform/Graphics/Image.h"

#include <gtest/gtest.h>

using plat::Point;

// The landing card shows these beside its button titles and on its circle: white shapes on
// transparent that tell the drop, the flake, the pellets, the mix, the sun, the moon and the
// warning apart.
TEST(LandingArtTest, TheLandingGlyphsAreWhiteShapesThatTellThemApart)
{
    struct Case {
        const char* name;
        std::vector<Point> inked;
        std::vector<Point> clear;
    };
    const Case cases[] = {
        { "landing_precipio_glyph", { { 8, 11 }, { 8, 4 } }, { { 2, 2 }, { 14, 2 } } },
        { "landing_precipio_snow_glyph", { { 8, 8 }, { 8, 2 }, { 13.3, 11 } }, { { 1, 1 }, { 15, 15 } } },
        { "landing_precipio_ice_glyph", { { 8, 5 }, { 4.5, 11.5 }, { 11.5, 11.5 } }, { { 8, 11.5 }, { 1, 1 } } },
        { "landing_precipio_mix_glyph", { { 4.5, 10 }, { 11.5, 9 } }, { { 1, 1 }, { 15, 1 } } },
        { "landing_today_glyph", { { 8, 8 }, { 8, 2 } }, { { 2, 5 }, { 5, 2 } } },
        { "landing_tonight_glyph", { { 4, 9 }, { 8, 13 } }, { { 11, 5 }, { 1, 1 } } },
        { "landing_alert_icon", { { 12, 12 }, { 12, 18 }, { 3, 21 } }, { { 4, 4 }, { 12, 16 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto* asset = assets::findAsset(c.name);
        ASSERT_TRUE(asset);
        EXPECT_TRUE(asset->isWhiteGlyph);
        auto image = assets::render(*asset);
        ASSERT_TRUE(image);
        for (Point at : c.inked)
            EXPECT_GT(image->colorAt(at).alpha, 0.5) << at.x << "," << at.y;
        for (Point at : c.clear)
            EXPECT_LT(image->colorAt(at).alpha, 0.5) << at.x << "," << at.y;
    }
}
