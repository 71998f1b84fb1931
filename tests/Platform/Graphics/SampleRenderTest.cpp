/*
 * Draws text, gradients, a decoded PNG, a shadow, a blur and emoji into one context, then takes a
 * single image from it, which is both saved and probed. Smaller pictures are built in contexts of
 * their own and drawn into the main one. Probe points are in the screen's points and depend on
 * where each part was placed, so moving a part means moving its probes too.
 */
#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/Blur.h"
#include "Platform/Graphics/Gradient.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/TextLayout.h"
#include "tests/Support/TestOutput.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

TextAttributes label(const Font& font, Color color = Color::white())
{
    TextAttributes a;
    a.font = font;
    a.foregroundColor = color;
    return a;
}

}

// One screen of everything the drawing code offers, written to a PNG for people to look at and
// checked here at chosen pixels.
TEST(SampleRenderTest, AScreenOfLabelsImageGradientShadowBlurAndEmoji)
{
    auto context = GraphicsContext::create({ 320, 568 }, 2, true);
    ASSERT_TRUE(context);
    context->drawLinearGradient(Gradient({ Color::fromHex(0x1B3A6B), Color::fromHex(0x6FA8DC) }), { 0, 0 }, { 0, 568 });

    // Labels in each cut.
    const char* cuts[] = { "HelveticaNeue-Thin", "HelveticaNeue-UltraLight", "HelveticaNeue-Light", "HelveticaNeue",
        "HelveticaNeue-Medium", "HelveticaNeue-Bold", "HelveticaNeue-LightItalic", "HelveticaNeue-Italic" };
    // Eight rows of 28 points run from 20 to 244, clear of the image that starts at 260.
    double y = 20;
    for (const char* cut : cuts) {
        context->drawText(AttributedString(std::string(cut) + " 72°", label(*Font::named(cut, 18))), Rect(16, y, 300, 28));
        y += 28;
    }

    // An image: drawn in code, through PNG and back, scaled into a rect.
    auto art = GraphicsContext::create({ 40, 40 }, 2);
    art->setFillColor(Color::fromHex(0xFFC83D));
    art->fillEllipse(Rect(4, 4, 32, 32));
    auto png = art->takeImage()->pngData();
    auto sun = Image::fromPNGData(*png);
    ASSERT_TRUE(sun);
    context->drawImage(*sun, Rect(16, 260, 80, 80));

    // A shadowed rounded card.
    {
        // The saver lives only within these braces, keeping the shadow off the text drawn next.
        GraphicsContext::StateSaver saver(*context);
        context->setShadow({ .offset = { 0, 6 }, .blur = 10, .color = Color::black().withAlpha(0.6) });
        context->setFillColor(Color::white());
        context->fill(BezierPath::roundedRect(Rect(120, 270, 180, 60), 12));
    }
    context->drawText(AttributedString("Shadowed card", label(*Font::named("HelveticaNeue-Medium", 17), Color::black())),
        Rect(136, 290, 160, 24));

    // A radial gradient.
    context->drawRadialGradient(Gradient({ Color::fromHex(0xFF5E3A), Color::fromHex(0xFF5E3A, 0) }), { 60, 420 }, 0, { 60, 420 }, 50);

    // A blurred patch: stripes, blurred and tinted.
    auto stripes = GraphicsContext::create({ 120, 80 }, 2);
    // Six stripes of 20 points fill the width of 120, the even ones light and the odd ones dark.
    for (int i = 0; i < 6; ++i) {
        stripes->setFillColor(i % 2 ? Color::fromHex(0x202020) : Color::fromHex(0xF0F0F0));
        stripes->fillRect(Rect(i * 20, 0, 20, 80));
    }
    auto frosted = blurredImage(*stripes->takeImage(), { .radius = 6, .tintColor = Color::white().withAlpha(0.2), .saturationDeltaFactor = 1.8 });
    context->drawImage(*frosted, Rect(180, 380, 120, 80));

    // Emoji.
    context->drawText(AttributedString("🔍 🌜 ☔️", label(Font::system(30))), Rect(16, 490, 300, 50));

    auto screen = context->takeImage();
    // Left for a person to look at.
    ASSERT_TRUE(screen->writePNG(veldrin::test::testOutputFolder("SampleRenderTest") / "graphics-sample.png"));

    EXPECT_EQ(screen->colorAt({ 56, 300 }), Color::fromHex(0xFFC83D)) << "the sun image";
    // The card spans 120 to 300 across and its text starts at 136, so 125 meets plain white.
    EXPECT_EQ(screen->colorAt({ 125, 300 }), Color::white()) << "the card";
    // The card ends at 330, so 333 lies in the shadow, which is shifted down by 6, and 360 lies
    // well below it. The background also lightens downwards, but over 27 of 568 points that adds
    // only about 0.06 to the sum of the channels, far less than the 0.3 asked for.
    Color underCard = screen->colorAt({ 210, 333 });
    Color besideCard = screen->colorAt({ 210, 360 });
    EXPECT_LT(underCard.red + underCard.green + underCard.blue, besideCard.red + besideCard.green + besideCard.blue - 0.3)
        << "the shadow darkens the background below the card";
    Color blurMiddle = screen->colorAt({ 200, 420 }); // on the edge between two stripes
    // An even mix of 0xF0 and 0x20 is 136 / 255, about 0.53, and the white tint lifts it. The
    // bounds leave room for that but exclude the bare light stripe at 0.94.
    EXPECT_GT(blurMiddle.red, 0.3);
    EXPECT_LT(blurMiddle.red, 0.85);
    EXPECT_FALSE(screen->isTransparentIn(Rect(16, 20, 200, 20))) << "label ink";
    Color radialCentre = screen->colorAt({ 60, 420 });
    // The background's red here is only about 0.35, so a value above 0.9 has to come from the
    // radial gradient's opaque centre.
    EXPECT_GT(radialCentre.red, 0.9);
}
