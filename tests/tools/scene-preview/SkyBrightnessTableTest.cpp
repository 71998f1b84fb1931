#include "tools/scene-preview/ScenePreview.h"

#include "Platform/Foundation/Resources.h"

#include <gtest/gtest.h>

// The app reads how bright each weather's day sky is from the shipped table: it must be what the
// scene draws now. When the scene's pictures or the icon table change, write it again:
//   build/bin/veldrin-scene --sky-brightness Resources/SkyBrightness.txt
TEST(SkyBrightnessTableTest, TheShippedTableIsWhatTheSceneDraws)
{
    const auto path = plat::resources::pathForResource("SkyBrightness", "txt");
    ASSERT_TRUE(path);
    const auto shipped = NBSkyBrightness::readTable(*path);
    ASSERT_TRUE(shipped);
    const auto measured = scenepreview::daySkyBrightness();
    ASSERT_EQ(shipped->size(), measured.size()) << "a row for every weather of the icon table";
    for (std::size_t icon = 0; icon < measured.size(); ++icon) {
        SCOPED_TRACE(testing::Message() << "icon " << icon);
        EXPECT_NEAR((*shipped)[icon].darkest, measured[icon].darkest, 0.005);
        EXPECT_NEAR((*shipped)[icon].brightest, measured[icon].brightest, 0.005);
    }
}
