/*
 * Checks how the text size category set on the shared application drives the fonts. A category
 * becomes a level from 1 to 7, fontSizeForLevel turns that level and a minimum, middle and maximum
 * into a point size, and the font getters pair the size with a Helvetica Neue cut. The tests set a
 * category first and then ask for fonts, since the getters read the category at the time of the
 * call.
 */
#include "Platform/UI/Application.h"
#include "UIToolkit/NBApplicationAdditions.h"
#include "UIToolkit/NBFont.h"

#include <gtest/gtest.h>

using plat::ContentSizeCategory;

namespace {

class NBFontTest : public ::testing::Test {
protected:
    // The category lives in the shared application object, so one left behind would change the
    // sizes seen by later tests.
    void TearDown() override { plat::Application::shared().setPreferredContentSizeCategory(ContentSizeCategory::Large); }
    static void use(ContentSizeCategory category) { plat::Application::shared().setPreferredContentSizeCategory(category); }
};

}

TEST_F(NBFontTest, SizesFollowTheTextSizeCategory)
{
    // The accessibility categories add no levels above 7 but fold back onto 5, 6, 6, 7 and 7. With
    // 17 / 20 / 23 each level is worth one point, so the title size is 16 plus the level.
    struct Case {
        ContentSizeCategory category;
        int level;
        double titleSize; // the card title: 17 / 20 / 23
        int sizeClass;
    } cases[] = {
        { ContentSizeCategory::ExtraSmall, 1, 17, 0 },
        { ContentSizeCategory::Small, 2, 18, 0 },
        { ContentSizeCategory::Medium, 3, 19, 0 },
        { ContentSizeCategory::Large, 4, 20, 1 },
        { ContentSizeCategory::ExtraLarge, 5, 21, 2 },
        { ContentSizeCategory::ExtraExtraLarge, 6, 22, 2 },
        { ContentSizeCategory::ExtraExtraExtraLarge, 7, 23, 2 },
        { ContentSizeCategory::AccessibilityMedium, 5, 21, 2 },
        { ContentSizeCategory::AccessibilityLarge, 6, 22, 2 },
        { ContentSizeCategory::AccessibilityExtraLarge, 6, 22, 2 },
        { ContentSizeCategory::AccessibilityExtraExtraLarge, 7, 23, 2 },
        { ContentSizeCategory::AccessibilityExtraExtraExtraLarge, 7, 23, 2 },
    };
    for (const auto& c : cases) {
        use(c.category);
        const char* name = plat::contentSizeCategoryName(c.category);
        EXPECT_EQ(NBFont::currentFontSizeCategory(), c.level) << name;
        EXPECT_DOUBLE_EQ(NBFont::stripElementTitleFont().pointSize(), c.titleSize) << name;
        EXPECT_EQ(NBFont::stripElementTitleFont().name(), "HelveticaNeue") << name;
        EXPECT_EQ(nb_applicationContentSize(), c.sizeClass) << name;
    }
}

TEST_F(NBFontTest, ALevelOutsideTheTableStaysWithinMinimumAndMaximum)
{
    // Levels below 1 give the minimum and levels above 7 the maximum, with no extrapolation.
    EXPECT_DOUBLE_EQ(NBFont::fontSizeForLevel(0, 17, 20, 23), 17);
    EXPECT_DOUBLE_EQ(NBFont::fontSizeForLevel(-3, 17, 20, 23), 17);
    EXPECT_DOUBLE_EQ(NBFont::fontSizeForLevel(9, 17, 20, 23), 23);
    // Level 4 is the middle size, and each side is divided into three equal steps of its own.
    // Level 2 gives 10 + (16 - 10) / 3 = 12, and level 6 gives 16 + 2 * (40 - 16) / 3 = 32.
    EXPECT_DOUBLE_EQ(NBFont::fontSizeForLevel(2, 10, 16, 40), 12);
    EXPECT_DOUBLE_EQ(NBFont::fontSizeForLevel(6, 10, 16, 40), 32);
}

TEST_F(NBFontTest, CutsByName)
{
    // ExtraLarge is level 5, one step above the middle, so 10 / 13 / 16 gives 13 + 3 / 3 = 14. The
    // fonts made with a fixed size stay at 30 whatever the category.
    use(ContentSizeCategory::ExtraLarge);
    struct Case {
        plat::Font font;
        const char* name;
        double size;
    } cases[] = {
        { NBFont::thinAppFontOfSize(30), "HelveticaNeue-Thin", 30 },
        { NBFont::ultraLightAppFontOfSize(30), "HelveticaNeue-UltraLight", 30 },
        { NBFont::lightAppFontOfSize(30), "HelveticaNeue-Light", 30 },
        { NBFont::mediumAppFontOfSize(30), "HelveticaNeue-Medium", 30 },
        { NBFont::regularAppFontOfSize(30), "HelveticaNeue", 30 },
        { NBFont::boldAppFontOfSize(30), "HelveticaNeue-Bold", 30 },
        { NBFont::mediumAppFontWithMinSize(10, 13, 16), "HelveticaNeue-Medium", 14 },
        { NBFont::regularAppFontWithMinSize(10, 13, 16), "HelveticaNeue", 14 },
        { NBFont::lightAppFontWithMinSize(10, 13, 16), "HelveticaNeue-Light", 14 },
        { NBFont::lightItalicAppFontWithMinSize(10, 13, 16), "HelveticaNeue-LightItalic", 14 },
        { NBFont::regularItalicAppFontWithMinSize(10, 13, 16), "HelveticaNeue-Italic", 14 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.font.name(), c.name);
        EXPECT_DOUBLE_EQ(c.font.pointSize(), c.size) << c.name;
    }
    EXPECT_TRUE(NBFont::lightItalicAppFontWithMinSize(10, 13, 16).isItalic());
}

TEST_F(NBFontTest, TextShadowIsASoftBlackOffsetDownwards)
{
    auto shadow = NBFont::textShadow();
    EXPECT_EQ(shadow.color, plat::Color::fromRGB(0, 0, 0, 0.3));
    EXPECT_EQ(shadow.offset.width, 0);
    EXPECT_EQ(shadow.offset.height, 0.5);
    EXPECT_EQ(shadow.blur, 0);
}
