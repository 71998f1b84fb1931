#include "UIToolkit/NBPlainPanel.h"

#include "Platform/UI/LayerRenderer.h"
#include "Platform/UI/View.h"
#include "UIToolkit/NBColor.h"
#include "UIToolkit/NBSkyTextHalo.h"
#include "tests/Support/ManualClockTest.h"
#include "tests/Support/TextContrast.h"

#include <gtest/gtest.h>

using namespace veldrin::test;

namespace {

class NBPlainPanelTest : public ManualClockTest { };

// `top` at its alpha over the opaque `bottom`, as compositing shows it.
plat::Color panelOver(const plat::Color& top, const plat::Color& bottom)
{
    const double a = top.alpha;
    return plat::Color::fromRGB(top.red * a + bottom.red * (1 - a), top.green * a + bottom.green * (1 - a), top.blue * a + bottom.blue * (1 - a));
}

double panelContrast(const plat::Color& text, const plat::Color& ground)
{
    const plat::Color shown = panelOver(text, ground);
    return contrastRatio(relativeLuminance(shown), relativeLuminance(ground));
}

}

// By night a panel is the night sky as it is; by day the day sky under the veil of screens full of
// text. On either the panels' palette reads by its own colours: white as body text, white faded to
// half and the light grey of a faded low at 3:1 or better, the tint at 5.5:1. By day it holds over
// the palest the bare day sky gets, its sunset (the weather is hidden behind an overlay).
TEST_F(NBPlainPanelTest, ThePanelsPaletteReadsByDayAndByNight)
{
    EXPECT_EQ(NBPlainPanel::veil(NBSky::Night).alpha, 0) << "the night sky is dark enough";
    EXPECT_EQ(NBPlainPanel::color(NBSky::Night), NBColor::nightSkyColor());
    EXPECT_EQ(NBPlainPanel::veil(NBSky::Day), NBSkyTextHalo::OverlayVeil) << "the veil of the search screen and the daily details";
    EXPECT_EQ(NBPlainPanel::color(NBSky::Day), panelOver(NBSkyTextHalo::OverlayVeil, NBColor::daySkyColor()));

    struct Case {
        const char* ground;
        NBSky sky;
        plat::Color panel;
    };
    const Case cases[] = {
        { "the night sky", NBSky::Night, NBPlainPanel::color(NBSky::Night) },
        { "the day sky", NBSky::Day, NBPlainPanel::color(NBSky::Day) },
        { "the day's sunset", NBSky::Day, panelOver(NBPlainPanel::veil(NBSky::Day), plat::Color::fromRGB(0.96, 0.72, 0.45)) },
    };
    const plat::Color tint = NBColor::appTintColor();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ground);
        EXPECT_GE(panelContrast(plat::Color::white(), c.panel), 4.5) << "white";
        EXPECT_GE(panelContrast(plat::Color::white().withAlpha(0.5), c.panel), 3.0) << "white at half";
        EXPECT_GE(panelContrast(plat::Color::fromWhite(0.7), c.panel), 3.0) << "a faded low";
        EXPECT_GE(panelContrast(NBPlainPanel::colorOfTint(tint, c.sky), c.panel), 4.5) << "the tint";
    }
    for (NBSky sky : { NBSky::Day, NBSky::Night }) {
        const plat::Color panel = NBPlainPanel::color(sky);
        const plat::Color lifted = NBPlainPanel::colorOfTint(tint, sky);
        EXPECT_GE(panelContrast(lifted, panel), NBPlainPanel::TintContrast);
        EXPECT_LT(panelContrast(lifted, panel), NBPlainPanel::TintContrast + 0.5) << "no lighter than it needs";
        EXPECT_GE(panelContrast(NBPlainPanel::colorOfTint(tint, sky, 7), panel), 7.0) << "more where asked";
    }
    EXPECT_EQ(NBPlainPanel::colorOfTint(tint, NBSky::Night), NBSkyTextHalo::colorOnSky(tint, NBSky::Night))
        << "by night the tint the night sky's texts take";
}

// The veil lies behind everything the panel's view holds, from the given top down, and follows the
// view's size; laid again for another sky, the same veil changes colour.
TEST_F(NBPlainPanelTest, TheVeilLiesBehindThePanelsViewsBelowItsTop)
{
    auto panel = plat::View::create({ 0, 0, 320, 568 });
    auto text = plat::View::create({ 0, 200, 320, 100 });
    text->setBackgroundColor(plat::Color::white());
    panel->addSubview(text);

    NBPlainPanel::layVeil(*panel, NBSky::Day, 54);
    ASSERT_EQ(panel->subviews().size(), 2u);
    const auto veil = panel->subviews().front();
    EXPECT_EQ(veil->frame(), (plat::Rect { 0, 54, 320, 514 }));
    EXPECT_EQ(veil->backgroundColor(), NBPlainPanel::veil(NBSky::Day));
    EXPECT_FALSE(veil->isUserInteractionEnabled()) << "touches go to the panel";
    panel->setFrame({ 0, 0, 320, 600 });
    panel->layoutIfNeeded();
    EXPECT_EQ(veil->frame(), (plat::Rect { 0, 54, 320, 546 }));

    // Drawn: the sky above the top, the veiled sky below it, the panel's views over the veil.
    auto host = plat::View::create({ 0, 0, 320, 600 });
    host->setBackgroundColor(NBColor::daySkyColor());
    host->addSubview(panel);
    auto picture = plat::LayerRenderer({ 320, 600 }, 2).render(*host->layer());
    ASSERT_TRUE(picture);
    const auto near = [](plat::Color a, plat::Color b) { return std::abs(a.red - b.red) < 0.01 && std::abs(a.green - b.green) < 0.01 && std::abs(a.blue - b.blue) < 0.01; };
    EXPECT_TRUE(near(picture->colorAt({ 160, 30 }), NBColor::daySkyColor())) << "above the top";
    EXPECT_TRUE(near(picture->colorAt({ 160, 150 }), NBPlainPanel::color(NBSky::Day))) << "below it";
    EXPECT_TRUE(near(picture->colorAt({ 160, 250 }), plat::Color::white())) << "a view of the panel's lies over the veil";

    NBPlainPanel::layVeil(*panel, NBSky::Night, 0);
    ASSERT_EQ(panel->subviews().size(), 2u) << "one veil";
    EXPECT_EQ(panel->subviews().front(), veil);
    EXPECT_EQ(veil->frame(), (plat::Rect { 0, 0, 320, 600 }));
    EXPECT_EQ(veil->backgroundColor().value_or(plat::Color::clear()).alpha, 0) << "nothing by night";
}
