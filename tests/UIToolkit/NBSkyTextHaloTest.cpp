#include "Platform/Graphics/Image.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/LayerRenderer.h"
#include "UIToolkit/NBColor.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBSkyLabel.h"
#include "UIToolkit/NBSkyTextHalo.h"
#include "tests/Support/ManualClockTest.h"
#include "tests/Support/SkyBearer.h"
#include "tests/Support/TextContrast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using veldrin::test::ManualClockTest;

namespace {

class NBSkyTextHaloTest : public ManualClockTest { };

const plat::Color skyTextTint = plat::Color::fromRGB(24 / 255.0, 111 / 255.0, 136 / 255.0);

// The grey of a relative luminance: the ground a sky's darkest or brightest stands for.
plat::Color skyGround(double luminance)
{
    const double value = luminance <= 0.0031308 ? 12.92 * luminance : 1.055 * std::pow(luminance, 1 / 2.4) - 0.055;
    return plat::Color::fromWhite(value);
}

double skyTextContrast(const plat::Color& a, const plat::Color& b)
{
    return veldrin::test::contrastRatio(veldrin::test::relativeLuminance(a), veldrin::test::relativeLuminance(b));
}

// The skies of the scene as bright as they show (its measured table, the day field joined in).
const NBSky clearDay = NBSky::Day;
const NBSky hazyDay = NBSky::day(0.238, 0.45);
const NBSky fogDay = NBSky::day(0.278, 0.958);
const NBSky snowyDay = NBSky::day(0.122, 0.386);
const NBSky stormyDay = NBSky::day(0.043, 0.382);

// A text of `color` in `font` at `alpha`, on a plain ground, with the halo of its colour on `sky`,
// as drawn: its contrast against what lies right round its letters.
double drawnContrast(plat::Color color, const plat::Font& font, double alpha, const NBSky& sky, plat::Color ground, double* shadeOpacity = nullptr)
{
    auto host = plat::View::create({ 0, 0, 220, 60 });
    host->setBackgroundColor(ground);
    auto text = plat::Label::create({ 20, 15, 180, 30 });
    text->setFont(font);
    text->setText("Partly sunny 42°");
    text->setTextColor(color);
    text->setAlpha(alpha);
    host->addSubview(text);
    NBSkyTextHalo::applyOnSky(*text, color, sky);
    if (shadeOpacity)
        *shadeOpacity = text->layer()->shadowOpacity();
    auto picture = plat::LayerRenderer({ 220, 60 }, 2).render(*host->layer());
    // A faded text shows mixed with what lies under it: its letters are found further off its colour.
    return picture ? veldrin::test::textContrast(*picture, { 10, 5, 200, 50 }, color, alpha < 1 ? 0.45 : 0.12) : 0;
}

}

// By day the tint takes a colour of its own hue by how bright the sky is: dark where a dark colour
// reads on the sky's darkest ground by itself (the clear day, haze, fog), darker the hazier the
// sky, and the half-bright tint the side menu shows on the clear day; lifted where the sky is too
// grey for a dark colour to read (snow, a storm), as by night. Dark, it wears no shade.
TEST_F(NBSkyTextHaloTest, TheTintTakesTheColourItsSkysBrightnessAllows)
{
    const plat::Color night = NBSkyTextHalo::colorOnSky(skyTextTint, NBSky::Night);
    struct Case {
        const char* what;
        NBSky sky;
        bool dark;
    };
    const Case cases[] = {
        { "the clear day", clearDay, true },
        { "a hazy day", hazyDay, true },
        { "fog", fogDay, true },
        { "a grey day of snow", snowyDay, false },
        { "a storm", stormyDay, false },
        { "the night", NBSky::Night, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const plat::Color shown = NBSkyTextHalo::colorOnSky(skyTextTint, c.sky);
        EXPECT_NE(NBSkyTextHalo::isLightText(shown), c.dark);
        if (c.dark) {
            EXPECT_GE(skyTextContrast(shown, skyGround(c.sky.darkest())), 4.5) << "reads on the sky's darkest ground by itself";
            EXPECT_FALSE(NBSkyTextHalo::textShadowOnSky(shown, c.sky)) << "and wears no shade";
        } else {
            EXPECT_GE(veldrin::test::relativeLuminance(shown), veldrin::test::relativeLuminance(night)) << "no darker than by night";
        }
        // The tint's hue: the channels keep their order and their proportions to one another.
        EXPECT_NEAR((shown.blue - shown.green) / (shown.green - shown.red), (skyTextTint.blue - skyTextTint.green) / (skyTextTint.green - skyTextTint.red), 0.03);
    }
    const plat::Color clear = NBSkyTextHalo::colorOnSky(skyTextTint, clearDay);
    EXPECT_NEAR(clear.green, skyTextTint.green / 2, 0.01) << "the half-bright tint on the clear day";
    EXPECT_LT(NBSkyTextHalo::colorOnSky(skyTextTint, hazyDay).green, clear.green) << "darker on a hazier sky";
    EXPECT_EQ(NBSkyTextHalo::colorOnSky(plat::Color::white(), fogDay), plat::Color::white()) << "white stays white";
}

// Drawn, light text by day reads at its floor over its sky's brightest ground, on a shade no
// denser than that needs: body text at 4.5:1 and not far past it, a text faded with its view's
// alpha at 3:1 (its shade made denser, as the alpha fades it too). Over the sky's darkest ground it
// reads better still; where even the brightest ground is dark enough it wears no shade at all.
TEST_F(NBSkyTextHaloTest, LightTextWearsAShadeOnlyAsDenseAsItsSkyNeeds)
{
    const plat::Font body = NBFont::regularAppFontOfSize(17);
    const plat::Font small = NBFont::mediumAppFontOfSize(12);
    struct Case {
        const char* what;
        NBSky sky;
        bool tinted;
        const plat::Font* font;
        double alpha, floor, ceiling;
    };
    const Case cases[] = {
        { "white on the clear day", clearDay, false, &body, 1, 4.5, 7.5 },
        { "white in fog", fogDay, false, &body, 1, 4.5, 7.5 },
        { "white on a grey day", snowyDay, false, &body, 1, 4.5, 7.5 },
        { "the lifted tint on a grey day", snowyDay, true, &body, 1, 4.5, 7.5 },
        { "the lifted tint in a storm", stormyDay, true, &body, 1, 4.5, 7.5 },
        { "small white on the clear day", clearDay, false, &small, 1, 4.5, 8.5 },
        { "faded white on a grey day", snowyDay, false, &small, 0.7, 3, 6 },
        { "faded white in fog", fogDay, false, &small, 0.7, 3, 6 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const plat::Color shown = c.tinted ? NBSkyTextHalo::colorOnSky(skyTextTint, c.sky) : plat::Color::white();
        ASSERT_TRUE(NBSkyTextHalo::isLightText(shown));
        const double brightest = drawnContrast(shown, *c.font, c.alpha, c.sky, skyGround(c.sky.brightest()));
        EXPECT_GE(brightest, c.floor) << "over the sky's brightest ground";
        EXPECT_LE(brightest, c.ceiling) << "on a shade no denser than it needs";
        EXPECT_GE(drawnContrast(shown, *c.font, c.alpha, c.sky, skyGround(c.sky.darkest())), c.floor) << "over its darkest";
    }
    double opacity = 1;
    const NBSky darkStorm = NBSky::day(0.04, 0.16);
    EXPECT_GE(drawnContrast(plat::Color::white(), body, 1, darkStorm, skyGround(0.16), &opacity), 4.5);
    EXPECT_EQ(opacity, 0) << "a sky dark enough for white needs no shade";
}

// A text faded on purpose in an opaque colour keeps its halo whole: by night towards its dark halo,
// by day towards its sky's brightest ground as the shade leaves it, reading there at 3:1 beside the
// full colour on the same shade (the daily low beside its high). Dark text fades with its alpha.
TEST_F(NBSkyTextHaloTest, AFadedTextReadsOverTheShadeOfItsLine)
{
    const plat::Font font = NBFont::mediumAppFontOfSize(17);
    // The range, its high in `high` and its low in `low`, with the halo of the high; and where the
    // low's letters are, drawn alone (the shade's soft edge passes through the low's grey, so its
    // letters are not found by their colour).
    auto range = [&](plat::Color high, plat::Color low, const NBSky& sky, plat::Color ground, bool shaded) {
        auto host = plat::View::create({ 0, 0, 160, 50 });
        host->setBackgroundColor(ground);
        auto label = plat::Label::create({ 20, 10, 120, 30 });
        plat::AttributedString text("42°/", { .font = font, .foregroundColor = high });
        text.append("30°", { .font = font, .foregroundColor = low });
        label->setAttributedText(text);
        host->addSubview(label);
        if (shaded)
            NBSkyTextHalo::applyOnSky(*label, high, sky);
        return plat::LayerRenderer({ 160, 50 }, 2).render(*host->layer());
    };
    for (const NBSky& sky : { snowyDay, stormyDay, fogDay }) {
        SCOPED_TRACE(testing::Message() << "the sky's brightest " << sky.brightest());
        const plat::Color high = NBSkyTextHalo::colorOnSky(plat::Color::white(), sky);
        const plat::Color low = NBSkyTextHalo::fadedColor(high, 0.7, sky);
        EXPECT_EQ(low.alpha, 1) << "opaque, so its shade stays whole";
        EXPECT_LT(low.green, high.green);
        auto picture = range(high, low, sky, skyGround(sky.brightest()), true);
        auto letters = range(plat::Color::clear(), plat::Color::black(), sky, plat::Color::clear(), false);
        ASSERT_TRUE(picture && letters);
        // The ground one to two points round the low's letters.
        std::vector<double> ground;
        for (int y = 0; y < picture->pixelHeight(); ++y) {
            for (int x = 0; x < picture->pixelWidth(); ++x) {
                if (letters->pixelColor(x, y).alpha >= 0.5)
                    continue;
                int nearest = 99;
                for (int dy = -4; dy <= 4; ++dy)
                    for (int dx = -4; dx <= 4; ++dx)
                        if (x + dx >= 0 && y + dy >= 0 && x + dx < picture->pixelWidth() && y + dy < picture->pixelHeight()
                            && letters->pixelColor(x + dx, y + dy).alpha >= 0.5)
                            nearest = std::min(nearest, std::max(std::abs(dx), std::abs(dy)));
                if (nearest >= 2 && nearest <= 4)
                    ground.push_back(veldrin::test::relativeLuminance(picture->pixelColor(x, y)));
            }
        }
        ASSERT_FALSE(ground.empty());
        std::nth_element(ground.begin(), ground.begin() + std::ptrdiff_t(ground.size() / 2), ground.end());
        EXPECT_GE(veldrin::test::contrastRatio(veldrin::test::relativeLuminance(low), ground[ground.size() / 2]), 3.0) << "the low, over the shade of the range";
    }
    const plat::Color dark = NBSkyTextHalo::colorOnSky(skyTextTint, fogDay);
    EXPECT_EQ(NBSkyTextHalo::fadedColor(dark, 0.7, fogDay), dark.withAlpha(0.7));
    EXPECT_EQ(NBSkyTextHalo::fadedColor(plat::Color::white(), 0.6, NBSky::Night), NBSkyTextHalo::fadedColor(plat::Color::white(), 0.6))
        << "by night as where the sky is not known";
}

// A white label on the scene wears the halo of the sky it lies on and follows it: the soft shade of
// a day sky, the night's halo by night, looked at again as the sky changes and as it moves. Off any
// sky it keeps the halo it is made with, which reads anywhere, or the one its screen gives it.
TEST_F(NBSkyTextHaloTest, ASkyLabelWearsTheHaloOfTheSkyItLiesOn)
{
    auto page = veldrin::test::SkyBearer::create(NBSky::Night);
    // Tinted as the app's window is, so that a move onto the page or off it changes the tint.
    page->view()->setTintColor(NBColor::appTintColor());
    auto label = NBSkyLabel::create({ 0, 0, 100, 20 });
    const auto& layer = *label->layer();
    EXPECT_EQ(label->textColor(), plat::Color::white());
    const double madeWith = layer.shadowOpacity();
    EXPECT_GT(madeWith, 0) << "made with the halo that reads on any sky";

    auto card = plat::View::create();
    card->addSubview(label);
    page->view()->addSubview(card);
    const double night = layer.shadowRadius();
    EXPECT_EQ(layer.shadowColor(), plat::Color::black()) << "the night's dark halo";

    page->shown = snowyDay;
    nb_skyDidChange(*page->view());
    EXPECT_GT(layer.shadowRadius(), night) << "the day's shade is wider and softer";
    const double grey = layer.shadowOpacity();
    page->shown = fogDay;
    nb_skyDidChange(*page->view());
    EXPECT_GT(layer.shadowOpacity(), grey) << "and denser over a brighter sky";
    page->shown = NBSky::day(0.04, 0.16);
    nb_skyDidChange(*page->view());
    EXPECT_EQ(layer.shadowOpacity(), 0) << "none where the sky is dark enough";

    card->removeFromSuperview();
    EXPECT_EQ(layer.shadowOpacity(), madeWith) << "off the sky: the halo it was made with";
    // A screen without day and night gives it one of its own, which a move does not undo.
    label->layer()->setShadowOpacity(0.25);
    auto screen = plat::View::create();
    screen->setTintColor(plat::Color::fromRGB(1, 0, 0));
    screen->addSubview(card);
    EXPECT_EQ(layer.shadowOpacity(), 0.25);
}
