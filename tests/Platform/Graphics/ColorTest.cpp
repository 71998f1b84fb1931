/*
 * Checks how colours are made, compared, converted to hue, saturation and brightness, and
 * interpolated. Equality has no tolerance, so tests use it where the arithmetic comes out exact
 * and allow 1e-9 after the hue conversions.
 */
#include "Platform/Graphics/Color.h"

#include <gtest/gtest.h>

using namespace plat;

TEST(ColorTest, HexWhiteAndEqualityCompareComponentsExactly)
{
    EXPECT_EQ(Color::fromHex(0xFF8000), Color::fromRGB(1, 128 / 255.0, 0));
    EXPECT_EQ(Color::fromHex(0x000000, 0.5), Color::black().withAlpha(0.5));
    EXPECT_EQ(Color::fromWhite(1, 0.3), Color::white().withAlpha(0.3));
    EXPECT_NE(Color::fromRGB(0.5, 0.5, 0.5), Color::fromRGB(0.5, 0.5, 0.5 + 1e-12));
    // The packed order is alpha, red, green, blue. Half alpha is 127.5 and rounds up to 0x80, and
    // red stays at FF because it isn't multiplied by alpha.
    EXPECT_EQ(Color::fromRGB(1, 0, 0, 0.5).argb32(), 0x80FF0000u);
}

TEST(ColorTest, HueSaturationBrightnessRoundTrip)
{
    struct Case {
        Color rgb;
        double hue, saturation, brightness;
    };
    // Hue is a fraction of a turn, and a grey reports 0. For the last case the largest component
    // is 0.8 and the spread 0.6: saturation is 0.6 / 0.8 = 0.75 and hue (0.4 - 0.2) / 0.6 / 6 =
    // 1/18.
    const Case cases[] = {
        { Color::fromRGB(1, 0, 0), 0, 1, 1 },
        { Color::fromRGB(0, 1, 0), 1.0 / 3, 1, 1 },
        { Color::fromRGB(0, 0, 1), 2.0 / 3, 1, 1 },
        { Color::fromRGB(1, 0, 1), 5.0 / 6, 1, 1 },
        { Color::fromRGB(0.4, 0.4, 0.4), 0, 0, 0.4 },
        { Color::fromRGB(0.8, 0.4, 0.2), 1.0 / 18, 0.75, 0.8 },
    };
    for (const auto& c : cases) {
        auto hsb = c.rgb.hsb();
        EXPECT_NEAR(hsb.hue, c.hue, 1e-9);
        EXPECT_NEAR(hsb.saturation, c.saturation, 1e-9);
        EXPECT_NEAR(hsb.brightness, c.brightness, 1e-9);
        Color back = Color::fromHSB(hsb.hue, hsb.saturation, hsb.brightness, c.rgb.alpha);
        EXPECT_NEAR(back.red, c.rgb.red, 1e-9);
        EXPECT_NEAR(back.green, c.rgb.green, 1e-9);
        EXPECT_NEAR(back.blue, c.rgb.blue, 1e-9);
    }
    // Brightness beyond 1 is limited, as a brightened colour can be no brighter than full.
    EXPECT_EQ(Color::fromHSB(0, 0, 1.2), Color::white());
    EXPECT_EQ(Color::fromHSB(1, 1, 1), Color::fromRGB(1, 0, 0)) << "hue 1 wraps to red";
}

TEST(ColorTest, InterpolationIncludesAlpha)
{
    // Components mix without weighting by alpha, so halfway from clear black red is 0.5. Mixing
    // premultiplied values would have kept it at 1.
    Color mid = Color::clear().interpolated(Color::fromRGB(1, 0.5, 0, 1), 0.5);
    EXPECT_EQ(mid, Color::fromRGB(0.5, 0.25, 0, 0.5));
}
