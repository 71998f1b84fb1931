// One screen with a bit of everything the renderer draws, checked at chosen pixels. Set
// VELDRIN_SAMPLE_PNG to a path to keep the picture.

#include "Platform/UI/ScreenRenderer.h"

#include "Platform/Graphics/Blur.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/GradientLayer.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/Window.h"
#include "tests/Support/ManualClockTest.h"
#include "tests/Support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace plat;

namespace {

class SampleScreenTest : public veldrin::test::ManualClockTest { };

std::shared_ptr<const Image> drawnSun(const std::filesystem::path& folder)
{
    auto context = GraphicsContext::create({ 60, 60 }, 2);
    context->setFillColor(Color::fromRGB(1, 0.8, 0));
    context->fillEllipse({ 10, 10, 40, 40 });
    auto file = folder / "sun.png";
    EXPECT_TRUE(context->takeImage()->writePNG(file));
    return Image::fromPNGFile(file, 2);
}

TEST_F(SampleScreenTest, RendersEveryKindOfContent)
{
    veldrin::test::TemporaryDirectory folder;
    auto window = Window::create({ 0, 0, 320, 568 });
    window->setBackgroundColor(Color::fromHex(0x1E3A5F));
    window->makeKeyAndVisible();

    // Labels in each cut.
    double y = 24;
    for (const char* cut : { "HelveticaNeue-Thin", "HelveticaNeue-UltraLight", "HelveticaNeue-Light", "HelveticaNeue",
             "HelveticaNeue-Medium", "HelveticaNeue-Bold", "HelveticaNeue-LightItalic", "HelveticaNeue-Italic" }) {
        auto label = Label::create({ 16, y, 200, 24 });
        auto font = Font::named(cut, 18);
        ASSERT_TRUE(font) << cut;
        label->setFont(*font);
        label->setTextColor(Color::white());
        label->setText(std::string("Oslo 23° ") + cut);
        window->addSubview(label);
        y += 26;
    }
    auto emoji = Label::create({ 230, 24, 80, 60 });
    emoji->setFont(Font::system(40));
    emoji->setText("🌜");
    window->addSubview(emoji);

    // An image from PNG data and the same image as a template in the tint colour.
    auto sun = drawnSun(folder.path());
    ASSERT_TRUE(sun);
    auto image = ImageView::create(sun);
    image->setFrame({ 230, 100, 60, 60 });
    window->addSubview(image);
    auto tinted = ImageView::create(sun->withRenderingMode(ImageRenderingMode::AlwaysTemplate));
    tinted->setFrame({ 230, 170, 60, 60 });
    tinted->setTintColor(Color::fromRGB(1, 0, 0));
    window->addSubview(tinted);

    // A gradient card with rounded corners and a shadow.
    auto card = View::create({ 16, 250, 288, 120 });
    auto gradient = GradientLayer::create();
    gradient->setFrame(card->bounds());
    gradient->setColors({ Color::fromRGB(1, 0.5, 0), Color::fromRGB(0.5, 0, 1) });
    gradient->setCornerRadius(12);
    card->layer()->addSublayer(gradient);
    card->layer()->setShadowOpacity(0.8);
    card->layer()->setShadowRadius(6);
    card->layer()->setShadowOffset({ 0, 8 });
    window->addSubview(card);

    // A blurred snapshot of the card, tinted.
    auto snapshot = ScreenRenderer::snapshot(*card);
    auto blurred = blurredImage(*snapshot, { .radius = 8, .tintColor = Color::fromWhite(1, 0.3), .saturationDeltaFactor = 1.8 });
    auto frosted = ImageView::create(blurred);
    frosted->setFrame({ 16, 400, 288, 120 });
    window->addSubview(frosted);

    ScreenRenderer screen;
    auto frame = screen.render();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->pixelWidth(), 640);
    EXPECT_EQ(frame->pixelHeight(), 1136);
    if (const char* keep = std::getenv("VELDRIN_SAMPLE_PNG"))
        frame->writePNG(keep);

    auto near = [](Color a, Color b) {
        return std::fabs(a.red - b.red) < 0.06 && std::fabs(a.green - b.green) < 0.06 && std::fabs(a.blue - b.blue) < 0.06;
    };
    EXPECT_TRUE(near(frame->colorAt({ 300, 10 }), Color::fromHex(0x1E3A5F))); // background
    EXPECT_TRUE(near(frame->colorAt({ 260, 130 }), Color::fromRGB(1, 0.8, 0))); // image centre
    EXPECT_TRUE(near(frame->colorAt({ 260, 200 }), Color::fromRGB(1, 0, 0))); // tinted template
    EXPECT_TRUE(near(frame->colorAt({ 160, 252 }), Color::fromRGB(1, 0.5, 0))); // gradient top
    EXPECT_TRUE(near(frame->colorAt({ 160, 368 }), Color::fromRGB(0.5, 0, 1))); // gradient bottom
    EXPECT_TRUE(near(frame->colorAt({ 17, 251 }), Color::fromHex(0x1E3A5F))); // outside the rounded corner
    EXPECT_LT(frame->colorAt({ 160, 376 }).blue, Color::fromHex(0x1E3A5F).blue - 0.05); // shadow below the card
    Color frostedMiddle = frame->colorAt({ 160, 460 });
    EXPECT_GT(frostedMiddle.red, 0.5); // the card's colours, lightened by the tint
    // The emoji is drawn in colour, not as a monochrome glyph.
    bool yellow = false;
    for (double x = 230; x < 310 && !yellow; x += 1) {
        for (double yy = 24; yy < 84 && !yellow; yy += 1) {
            Color c = frame->colorAt({ x, yy });
            yellow = c.red > 0.8 && c.green > 0.6 && c.blue < 0.4;
        }
    }
    EXPECT_TRUE(yellow);
    // Each label left ink on its line.
    for (int line = 0; line < 8; ++line) {
        bool ink = false;
        for (double x = 16; x < 200 && !ink; x += 0.5)
            ink = frame->colorAt({ x, 24.0 + line * 26 + 12 }).red > 0.6;
        EXPECT_TRUE(ink) << "line " << line;
    }
}

}

namespace {

// What a screen capture shows: the windows in order of level, each placed by its transform about
// its anchor point, in an opaque picture that is black where no window draws.
TEST_F(SampleScreenTest, AnOpaqueScreenshotDrawsEveryWindowInOrderWithItsTransform)
{
    auto lower = Window::create({ 0, 0, 320, 200 });
    lower->setBackgroundColor(Color::fromRGB(0, 0, 1));
    lower->makeKeyAndVisible();
    // A 100-point square at (110, 150), doubled about its centre (160, 200): it covers the lower
    // window's bottom edge and reaches down to y 300.
    auto upper = Window::create({ 110, 150, 100, 100 });
    upper->setWindowLevel(1);
    upper->setBackgroundColor(Color::fromRGB(1, 0, 0));
    upper->setTransform(AffineTransform::makeScale(2, 2));
    upper->makeKeyAndVisible();

    auto shot = ScreenRenderer::opaqueScreenshot();
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->pixelWidth(), 640);
    EXPECT_EQ(shot->pixelHeight(), 1136);
    EXPECT_EQ(shot->colorAt({ 20, 20 }), Color::fromRGB(0, 0, 1));
    EXPECT_EQ(shot->colorAt({ 70, 110 }), Color::fromRGB(1, 0, 0)) << "the upper window, doubled, over the lower";
    EXPECT_EQ(shot->colorAt({ 250, 290 }), Color::fromRGB(1, 0, 0));
    EXPECT_EQ(shot->colorAt({ 300, 500 }), Color::fromRGB(0, 0, 0)) << "no window there: black, not clear";
    upper->setHidden(true);
    lower->setHidden(true);
}

}
