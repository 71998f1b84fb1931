#include "tools/assets/AssetCatalog.h"

#include "Platform/Graphics/Image.h"

#include <gtest/gtest.h>

#include <algorithm>

// The scene scales and overlaps its clouds freely: a cloud image must fade to nothing before its
// edges, or each cloud shows as a rectangle with a straight cut through its puffs.
TEST(SceneArtTest, EveryCloudFadesOutBeforeTheEdgesOfItsImage)
{
    for (const char* name : { "cloud1", "cloud2", "cloud3", "cloud4", "cloud5", "cloud6", "cloud7" }) {
        SCOPED_TRACE(name);
        const auto* asset = assets::findAsset(name);
        ASSERT_TRUE(asset);
        auto image = assets::render(*asset);
        ASSERT_TRUE(image);
        const plat::Size size = image->size();
        // The outermost ring of points, and the cloud itself inside.
        double edge = 0;
        for (double x = 0.25; x < size.width; x += 0.5) {
            edge = std::max({ edge, image->colorAt({ x, 0.25 }).alpha, image->colorAt({ x, size.height - 0.25 }).alpha });
        }
        for (double y = 0.25; y < size.height; y += 0.5) {
            edge = std::max({ edge, image->colorAt({ 0.25, y }).alpha, image->colorAt({ size.width - 0.25, y }).alpha });
        }
        EXPECT_LT(edge, 0.03);
        EXPECT_GT(image->colorAt({ size.width / 2, size.height * 0.55 }).alpha, 0.4);
    }
}
