/*
 * Checks the toolkit's small labels, buttons, separators and masks by driving their setters and
 * reading back frames, layers, colours and shadows. Most tests follow one path: create a view,
 * change it or add it to a parent, run layout where the result depends on it, then compare. Views
 * loaded from a nib are built with createFromNib, given their attributes, and then woken with
 * awakeFromNib, which is the order the defaulting rules depend on. The sky text tests go further:
 * they render the view tree and measure contrast in the pixels. Animated changes are stepped with
 * advance() from the shared fixture.
 */
#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/GradientLayer.h"
#include "Platform/UI/LayerRenderer.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/ShapeLayer.h"
#include "UIToolkit/NBBackgroundHighlightButton.h"
#include "UIToolkit/NBImageDropShadowButton.h"
#include "UIToolkit/NBUnpaddedLabelButton.h"
#include "UIToolkit/NBGradientView.h"
#include "UIToolkit/NBImageAdditions.h"
#include "UIToolkit/NBInsetLabel.h"
#include "UIToolkit/NBRoundedLabel.h"
#include "UIToolkit/NBShadowedHighlightLabel.h"
#include "UIToolkit/NBTintedLabel.h"
#include "UIToolkit/NBSeparatorView.h"
#include "UIToolkit/NBShadowSeparatorView.h"
#include "UIToolkit/NBCellSeparatorView.h"
#include "UIToolkit/NBParallaxMotionEffect.h"
#include "UIToolkit/NBTintedBackgroundView.h"
#include "UIToolkit/NBTouchPassthroughView.h"
#include "UIToolkit/NBSearchField.h"
#include "UIToolkit/NBSkyTextHalo.h"
#include "UIToolkit/NBTextField.h"
#include "tests/Support/ManualClockTest.h"
#include "tests/Support/SkyBearer.h"
#include "tests/Support/TemporaryDirectory.h"
#include "tests/Support/TextContrast.h"

#include <cmath>

using veldrin::test::ManualClockTest;

namespace {

// Adds nothing to its base; it gives these tests their suite name and the manual clock that
// advance() moves.
class NBSmallViewsTest : public ManualClockTest { };

// The size check is an ASSERT so that the loop cannot index past a shorter `actual`. In a helper
// it leaves this function alone: the calling test carries on after the failure. The small
// tolerance is there because the locations are quotients such as 54 / 600.
void expectLocations(const std::vector<double>& actual, const std::vector<double>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-12) << i;
}

}

TEST_F(NBSmallViewsTest, GradientViewPlacesItsStopsInPoints)
{
    auto view = NBGradientView::create({ { 0, 0 }, { 320, 100 } });
    // The gradient is the layer's mask, so its alphas decide what shows: 0, 1, 1, 0 fades the view
    // in at one end and out at the other.
    ASSERT_EQ(view->layer()->mask(), view->gradientLayer());
    EXPECT_EQ(view->gradientLayer()->anchorPoint().x, 0);
    const auto& colors = view->gradientLayer()->colors();
    ASSERT_EQ(colors.size(), 4u);
    EXPECT_EQ(colors[0].alpha, 0);
    EXPECT_EQ(colors[1].alpha, 1);
    EXPECT_EQ(colors[2].alpha, 1);
    EXPECT_EQ(colors[3].alpha, 0);
    view->layoutIfNeeded();
    // Points are divided by the height: 5 / 100 is 0.05, and the far fade begins at 1 - 0.05.
    expectLocations(view->gradientLayer()->locations(), { 0, 0.05, 0.95, 1 }); // the default 5-point fades

    view->setFrame({ { 0, 0 }, { 320, 600 } });
    // At 600 points high the top stops become 54 / 600 = 0.09 and 60 / 600 = 0.1. The bottom pair
    // counts from the other end, so two zeros both land on 1 and leave no fade there.
    view->setGradientStopsAtTop(std::vector<double> { 54, 60 }, std::vector<double> { 0, 0 });
    view->layoutIfNeeded();
    expectLocations(view->gradientLayer()->locations(), { 0.09, 0.1, 1, 1 });
    EXPECT_EQ(view->gradientLayer()->frame().size.height, 600);

    // With one side unset the locations stay as they were, even when the height changes.
    view->setGradientStopsAtTop(std::nullopt, std::vector<double> { 10, 0 });
    view->setFrame({ { 0, 0 }, { 320, 300 } });
    view->layoutIfNeeded();
    // Worked out afresh for 300 points, the old top stops would have been 0.18 and 0.2. The mask's
    // frame still follows the height, so the two updates are independent.
    expectLocations(view->gradientLayer()->locations(), { 0.09, 0.1, 1, 1 });
    EXPECT_EQ(view->gradientLayer()->frame().size.height, 300);
}

TEST_F(NBSmallViewsTest, SeparatorDefaultsToADottedLineInTheTintColour)
{
    auto separator = NBSeparatorView::create({ { 0, 0 }, { 100, 1 } });
    auto shape = separator->shapeLayer();
    EXPECT_EQ(separator->width(), 1);
    EXPECT_EQ(separator->dotsSpacing(), 1.5);
    EXPECT_EQ(shape->lineWidth(), 1);
    // The dash is as long as the line is wide, which makes square dots, and the gap is the dots'
    // spacing.
    EXPECT_EQ(shape->lineDashPattern(), (std::vector<double> { 1, 1.5 }));
    EXPECT_FALSE(shape->strokeColor().has_value()); // no colour until the first tint change

    auto parent = plat::View::create({ { 0, 0 }, { 200, 200 } });
    parent->setTintColor(plat::Color::fromRGB(1, 0, 0));
    parent->addSubview(separator);
    // Joining a parent with a tint is what first brings the stroke its colour.
    EXPECT_EQ(shape->strokeColor(), plat::Color::fromRGB(1, 0, 0));
    separator->setColor(plat::Color::fromRGB(0, 1, 0));
    EXPECT_EQ(shape->strokeColor(), plat::Color::fromRGB(0, 1, 0));
    // Clearing the separator's own colour falls back to the inherited tint rather than leaving the
    // line without a stroke.
    separator->setColor(std::nullopt);
    EXPECT_EQ(shape->strokeColor(), plat::Color::fromRGB(1, 0, 0));

    separator->setDotsSpacing(0);
    // No spacing means a solid line, expressed as an empty pattern instead of a dash with a zero
    // gap.
    EXPECT_TRUE(shape->lineDashPattern().empty());
    separator->layoutIfNeeded();
    EXPECT_EQ(shape->path()->bounds(), (plat::Rect { { 0, 0.5 }, { 100, 0 } })); // horizontal, half the width down

    separator->setFrame({ { 0, 0 }, { 1, 40 } });
    separator->setWidth(2);
    separator->layoutIfNeeded();
    // The frame is now taller than wide, so the line runs down it. Its x is half the line width, 2
    // / 2 = 1, and not the middle of the 1-point frame, which would be 0.5; the horizontal case
    // above cannot tell the two apart.
    EXPECT_EQ(shape->path()->bounds(), (plat::Rect { { 1, 0 }, { 0, 40 } })); // vertical
    EXPECT_EQ(shape->lineWidth(), 2);
}

TEST_F(NBSmallViewsTest, SeparatorsFromNibsKeepTheirAttributes)
{
    // Attributes are set before awakeFromNib, as a nib does it. Waking may fill in what is unset
    // but must not overwrite what was given: a spacing of 0 is a real value here and must not turn
    // into the default 1.5.
    auto dotted = NBSeparatorView::createFromNib({ { 0, 0 }, { 100, 2 } });
    dotted->setWidth(2);
    dotted->setDotsSpacing(0);
    dotted->awakeFromNib();
    EXPECT_EQ(dotted->width(), 2);
    EXPECT_EQ(dotted->dotsSpacing(), 0);
    EXPECT_TRUE(dotted->shapeLayer()->lineDashPattern().empty());

    auto shadowed = NBShadowSeparatorView::createFromNib({ { 0, 0 }, { 320, 12 } });
    shadowed->awakeFromNib();
    auto shape = shadowed->shapeLayer();
    // Nobody set this width: it is taken from the frame's height of 12.
    EXPECT_EQ(shadowed->width(), 12);
    EXPECT_TRUE(shape->lineDashPattern().empty());
    EXPECT_EQ(shape->strokeColor(), plat::Color::fromWhite(1, 0.08));
    EXPECT_TRUE(shape->masksToBounds());
    EXPECT_EQ(shape->shadowOpacity(), 0.3);
    EXPECT_EQ(shape->shadowOffset().height, 0);
    // The shadow is cast by a strip 2 points high along the top edge, with no vertical offset.
    // Since the layer masks to its bounds, what would spill above the edge is cut off and the
    // shade shows below it.
    EXPECT_EQ(shape->shadowPath()->bounds(), (plat::Rect { { 0, 0 }, { 320, 2 } }));
}

namespace {

// Takes text and ground in that order whichever is lighter; the callers use it both for light text
// on a dark sky and for dark text on a light one.
double colorContrast(const plat::Color& a, const plat::Color& b)
{
    return veldrin::test::contrastRatio(veldrin::test::relativeLuminance(a), veldrin::test::relativeLuminance(b));
}

}

// Sky text takes the tint in a colour of its own hue for the sky it lies on: by night a lighter
// one that reads on the night sky by itself, by day a darker one that reads on the day sky by
// itself. White stays white on either.
TEST_F(NBSmallViewsTest, SkyTextTakesTheTintInTheColourOfItsSky)
{
    const plat::Color tint = plat::Color::fromRGB(24 / 255.0, 111 / 255.0, 136 / 255.0);
    const plat::Color night = plat::Color::fromRGB(19 / 255.0, 20 / 255.0, 50 / 255.0);
    const plat::Color day = plat::Color::fromRGB(67 / 255.0, 177 / 255.0, 227 / 255.0);
    EXPECT_TRUE(NBSkyTextHalo::isLightText(plat::Color::white()));
    // Translucent white still counts as light, so fading a text by its alpha does not move it to
    // the dark kind.
    EXPECT_TRUE(NBSkyTextHalo::isLightText(plat::Color::fromWhite(1, 0.7)));
    EXPECT_FALSE(NBSkyTextHalo::isLightText(tint));
    EXPECT_FALSE(NBSkyTextHalo::isLightText(plat::Color::black()));
    for (NBSky sky : { NBSky::Day, NBSky::Night })
        EXPECT_EQ(NBSkyTextHalo::colorOnSky(plat::Color::white(), sky), plat::Color::white());

    const plat::Color lifted = NBSkyTextHalo::colorOnSky(tint, NBSky::Night);
    EXPECT_TRUE(NBSkyTextHalo::isLightText(lifted));
    // Together with the next check this pins the lift from both sides: a tint lifted too little
    // fails here, one washed out towards white fails there.
    EXPECT_GE(colorContrast(lifted, night), 5.5) << "reads on the night sky by itself, with room to spare";
    EXPECT_LT(colorContrast(lifted, night), 6.0) << "no lighter than it needs";
    EXPECT_LT(colorContrast(lifted, day), 2.0) << "and would not read on the day sky";
    const plat::Color dark = NBSkyTextHalo::colorOnSky(tint, NBSky::Day);
    EXPECT_FALSE(NBSkyTextHalo::isLightText(dark));
    EXPECT_GE(colorContrast(dark, day), 5.0) << "reads on the day sky by itself";
    EXPECT_GE(colorContrast(dark, plat::Color::white()), 10.0) << "and better on cloud";
    // The tint's hue: the channels keep their order and their proportions to one another.
    for (const plat::Color& shown : { lifted, dark }) {
        SCOPED_TRACE(testing::Message() << "green " << shown.green);
        // For the tint this quotient is (136 - 111) / (111 - 24) = 25 / 87, about 0.29. Scaling
        // all channels by one factor leaves it unchanged, and so does mixing in white, so it holds
        // for the darkened colour as well as for the lifted one.
        EXPECT_NEAR((shown.blue - shown.green) / (shown.green - shown.red), (tint.blue - tint.green) / (tint.green - tint.red), 0.02);
    }
}

// The toolkit's tinted label that lies on the sky finds the sky up its tree: by night the lifted
// tint on a dense dark halo, by day the dark tint with none; it follows the sky as it changes and
// as it moves. Off any sky (an overlay's panel) it reads by its tint alone; its soft shadow alone
// brings no halo.
TEST_F(NBSmallViewsTest, TintedSkyLabelFollowsTheSkyItLiesOn)
{
    const plat::Color tint = plat::Color::fromRGB(24 / 255.0, 111 / 255.0, 136 / 255.0);
    auto page = veldrin::test::SkyBearer::create();
    page->view()->setTintColor(tint);
    auto label = NBTintedLabel::create();
    // This is the switch that makes the label look for a sky; the `plain` label at the end of the
    // test goes without it and keeps its tint on the same page.
    label->setKeepsHalo(true);
    // A reference to the live layer, so every later check reads its state at that moment.
    const auto& layer = *label->layer();
    EXPECT_EQ(label->textColor(), label->tintColor()) << "on no sky yet: the tint itself";
    EXPECT_EQ(layer.shadowOpacity(), 0);

    auto card = plat::View::create();
    // The label goes into the card before the card joins the page, so the label has to notice that
    // an ancestor moved, not just itself.
    card->addSubview(label);
    page->view()->addSubview(card);
    EXPECT_EQ(label->textColor(), NBSkyTextHalo::colorOnSky(tint, NBSky::Night)) << "moved onto the night sky";
    EXPECT_EQ(layer.shadowColor(), plat::Color::black());
    EXPECT_GT(layer.shadowOpacity(), 0.9);
    EXPECT_GT(layer.shadowSpread(), 0);
    EXPECT_EQ(layer.shadowOffset(), (plat::Size { 0, 0 }));
    const double nightRadius = layer.shadowRadius();

    page->shown = NBSky::Day;
    // The cue for labels below this view to look their sky up again; it has to come after `shown`
    // is changed, or they would read the old sky.
    nb_skyDidChange(*page->view());
    EXPECT_EQ(label->textColor(), NBSkyTextHalo::colorOnSky(tint, NBSky::Day));
    EXPECT_EQ(layer.shadowOpacity(), 0) << "the day's dark tint reads by itself";

    // The sky stays as it is here: a change of tint alone must renew both the colour and the halo,
    // because the new white is light text where the old tint was dark.
    page->view()->setTintColor(plat::Color::white());
    EXPECT_EQ(label->textColor(), plat::Color::white()) << "follows the tint";
    EXPECT_GT(layer.shadowOpacity(), 0) << "white keeps a halo on the bright day sky";
    EXPECT_GT(layer.shadowRadius(), nightRadius) << "a soft shade, wider than the night's halo";

    card->removeFromSuperview();
    // Compared with the label's current tint rather than with white, since off the page it no
    // longer inherits the page's tint.
    EXPECT_EQ(label->textColor(), label->tintColor());
    EXPECT_EQ(layer.shadowOpacity(), 0) << "off the sky";

    auto plain = NBTintedLabel::create();
    page->view()->addSubview(plain);
    EXPECT_EQ(plain->textColor(), plat::Color::white()) << "not on the sky: the tint itself";
    // A label's own shadow and its layer's shadow are separate settings: the halo uses the
    // layer's, so that one stays at 0 while the label's shadow colour below is set.
    EXPECT_EQ(plain->layer()->shadowOpacity(), 0) << "the soft shadow alone";
    EXPECT_EQ(plain->shadowColor(), plat::Color::fromRGB(0, 0, 0, 0.3));
}

// Drawn, each sky text reads where it is hardest: white over white cloud and snow, and the night's
// lifted tint over cloud, on their halos; the day's dark tint on the day sky and on white cloud by
// itself. Over the night sky the halo is as dark as the sky and the tint reads by its colour.
TEST_F(NBSmallViewsTest, SkyTextReadsOverItsSkyAndCloud)
{
    const plat::Color tint = plat::Color::fromRGB(24 / 255.0, 111 / 255.0, 136 / 255.0);
    const plat::Color night = plat::Color::fromRGB(19 / 255.0, 20 / 255.0, 50 / 255.0);
    // Whether the text wears a halo, and whether it reads only with it.
    struct Case {
        const char* what;
        // `text` is the tint given to the page, not the colour drawn, which is colorOnSky of it;
        // `ground` is a flat colour behind the label.
        plat::Color text, ground;
        NBSky sky;
        // The same floor is used twice: the text must reach it as first drawn, and once the halo
        // is removed it must miss it if `needsHalo` is set, or still reach it if not.
        double floor;
        bool haloed, needsHalo;
    };
    // White needs its halo by day because its own contrast is low: the day sky has a luminance of
    // about 0.38, giving 1.05 / 0.43, or roughly 2.4:1, and on the 0.9 cloud it is about 1.3:1.
    // The night's tint on the night sky is the one case that wears a halo without needing it.
    const Case cases[] = {
        { "white on white cloud", plat::Color::white(), plat::Color::fromWhite(0.9), NBSky::Day, 4.5, true, true },
        { "white on the day sky", plat::Color::white(), plat::Color::fromRGB(67 / 255.0, 177 / 255.0, 227 / 255.0), NBSky::Day, 4.5, true, true },
        { "the night's tint on light cloud", tint, plat::Color::fromWhite(0.75), NBSky::Night, 4.5, true, true },
        { "the night's tint on grey cloud", tint, plat::Color::fromWhite(0.45), NBSky::Night, 4.5, true, true },
        { "the night's tint on the night sky", tint, night, NBSky::Night, 5.4, true, false },
        { "the day's tint on the day sky", tint, plat::Color::fromRGB(67 / 255.0, 177 / 255.0, 227 / 255.0), NBSky::Day, 4.5, false, false },
        { "the day's tint on white cloud", tint, plat::Color::fromWhite(0.9), NBSky::Day, 4.5, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto page = veldrin::test::SkyBearer::create();
        // Set before the label is added, so the label finds this sky as it joins the page and no
        // change notice is needed.
        page->shown = c.sky;
        auto sky = page->view();
        sky->setFrame({ 0, 0, 200, 60 });
        sky->setBackgroundColor(c.ground);
        sky->setTintColor(c.text);
        auto text = NBTintedLabel::create({ 20, 15, 160, 30 });
        text->setKeepsHalo(true);
        text->setFont(plat::Font::system(16));
        text->setText("Colorado, US");
        sky->addSubview(text);
        const plat::Color shown = NBSkyTextHalo::colorOnSky(c.text, c.sky);
        // The measurement below finds the letters by this colour, so with any other text colour
        // its result would mean nothing; hence an ASSERT.
        ASSERT_EQ(text->textColor(), shown);
        auto picture = plat::LayerRenderer({ 200, 60 }, 2).render(*sky->layer());
        ASSERT_TRUE(picture);
        // The measured area reaches 10 points beyond the label's frame on each side, so it takes
        // in the halo around the letters.
        EXPECT_GE(veldrin::test::textContrast(*picture, { 10, 5, 180, 50 }, shown), c.floor);
        EXPECT_EQ(text->layer()->shadowOpacity() > 0, c.haloed) << "a halo only on a sky where its colour can need one";
        // The halo check above must come before this. The text colour is left as it was, so the
        // second picture differs from the first by the halo alone.
        NBSkyTextHalo::remove(*text);
        const double without = veldrin::test::textContrast(*plat::LayerRenderer({ 200, 60 }, 2).render(*sky->layer()), { 10, 5, 180, 50 }, shown);
        if (c.needsHalo)
            EXPECT_LT(without, c.floor) << "without it";
        else
            EXPECT_GE(without, c.floor) << "by its own colour";
    }
}

// A faded sky text keeps its halo whole: light text fades to the opaque colour it would show over
// its halo; dark text, which has none, fades with its alpha.
TEST_F(NBSmallViewsTest, FadedSkyTextKeepsItsHaloWhole)
{
    const plat::Color tint = plat::Color::fromRGB(24 / 255.0, 111 / 255.0, 136 / 255.0);
    // Without a sky given, light text fades as if over black: 1 * 0.6 + 0 * 0.4 = 0.6 in each
    // channel, at full alpha. Fading by alpha instead would thin the halo together with the
    // letters.
    const plat::Color white = NBSkyTextHalo::fadedColor(plat::Color::white(), 0.6);
    EXPECT_NEAR(white.red, 0.6, 1e-9) << "white fades towards its dark halo";
    EXPECT_NEAR(white.blue, 0.6, 1e-9);
    EXPECT_EQ(white.alpha, 1);
    const plat::Color lifted = NBSkyTextHalo::colorOnSky(tint, NBSky::Night);
    const plat::Color low = NBSkyTextHalo::fadedColor(lifted, 0.7);
    EXPECT_NEAR(low.green, lifted.green * 0.7, 1e-9);
    EXPECT_EQ(low.alpha, 1);
    const plat::Color dark = NBSkyTextHalo::colorOnSky(tint, NBSky::Day);
    // Dark text keeps its channels and takes the fade as alpha, as it has no halo to preserve.
    EXPECT_EQ(NBSkyTextHalo::fadedColor(dark, 0.7), dark.withAlpha(0.7));
    EXPECT_EQ(NBSkyTextHalo::fadedColor(tint, 1), tint);
    // The fade works on the channels of light text, so an alpha the colour already had passes
    // through unchanged.
    EXPECT_EQ(NBSkyTextHalo::fadedColor(plat::Color::white().withAlpha(0.5), 0.6).alpha, 0.5) << "a translucent text stays as translucent";
}

// A text on a plain panel takes the colour of its hue that reads there, lighter on a dark panel
// and darker on a light one, and keeps its own where it reads.
TEST_F(NBSmallViewsTest, TextOnAPlainPanelTakesAColourOfItsHueThatReads)
{
    const plat::Color tint = plat::Color::fromRGB(24 / 255.0, 111 / 255.0, 136 / 255.0);
    struct Case {
        const char* what;
        plat::Color ground;
        double ratio;
        // Consulted only where the tint has to change; on white it is not, because the tint
        // already reads there.
        bool lighter;
    };
    // The tint's own contrast is about 3.1:1 on the night panel, 2.4:1 on the day panel and 5.7:1
    // on white. Against 4.5 the first two must therefore move, one lighter and one darker, and the
    // third must come back untouched.
    const Case cases[] = {
        { "body text on the night panel", plat::Color::fromRGB(19 / 255.0, 20 / 255.0, 50 / 255.0), 4.5, true },
        { "body text on the day panel", plat::Color::fromRGB(67 / 255.0, 177 / 255.0, 227 / 255.0), 4.5, false },
        { "body text on white", plat::Color::white(), 4.5, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const plat::Color shown = NBSkyTextHalo::colorReadingOn(tint, c.ground, c.ratio);
        EXPECT_GE(colorContrast(shown, c.ground), c.ratio);
        if (colorContrast(tint, c.ground) >= c.ratio)
            EXPECT_EQ(shown, tint) << "reads already";
        else
            EXPECT_EQ(shown.green > tint.green, c.lighter);
    }
    // The same night panel as above with a lower demand: the tint's 3.1:1 clears 3.0 but not 4.5,
    // so the ratio asked for decides whether the colour changes.
    EXPECT_EQ(NBSkyTextHalo::colorReadingOn(tint, plat::Color::fromRGB(19 / 255.0, 20 / 255.0, 50 / 255.0), 3.0), tint) << "large text: the tint reads";
}

TEST_F(NBSmallViewsTest, TintedLabelFollowsItsTintAndNibSettings)
{
    auto parent = plat::View::create();
    parent->setTintColor(plat::Color::fromRGB(0, 0, 1));
    auto label = NBTintedLabel::create();
    EXPECT_EQ(label->useShadow(), true);
    EXPECT_EQ(label->useTintColor(), true);
    EXPECT_EQ(label->shadowColor(), plat::Color::fromRGB(0, 0, 0, 0.3));
    EXPECT_EQ(label->shadowOffset().height, 0.5);
    parent->addSubview(label);
    EXPECT_EQ(label->textColor(), plat::Color::fromRGB(0, 0, 1));
    label->setUseShadow(false);
    EXPECT_FALSE(label->shadowColor().has_value());
    // Turning the shadow back on restores the default colour, which was cleared and not merely
    // hidden.
    label->setUseShadow(true);
    EXPECT_EQ(label->shadowColor(), plat::Color::fromRGB(0, 0, 0, 0.3));

    auto fromNib = NBTintedLabel::createFromNib();
    // Unset is distinct from false. That lets awakeFromNib supply a default for useTintColor below
    // while leaving the explicit false of useShadow alone.
    EXPECT_FALSE(fromNib->useShadow().has_value());
    fromNib->setUseShadow(false);
    fromNib->awakeFromNib();
    EXPECT_EQ(fromNib->useShadow(), false);
    EXPECT_EQ(fromNib->useTintColor(), true);
    fromNib->setUseTintColor(false);
    fromNib->setTextColor(plat::Color::white());
    // The parent's tint is blue: joining it would recolour the text if the label still followed
    // its tint.
    parent->addSubview(fromNib);
    EXPECT_EQ(fromNib->textColor(), plat::Color::white());
}

TEST_F(NBSmallViewsTest, ShadowedHighlightLabelSwapsShadowsWithItsState)
{
    auto label = NBShadowedHighlightLabel::create();
    label->setShadowColor(plat::Color::black());
    label->setShadowOffset({ 0, 1 });
    label->setHighlightedShadowColor(plat::Color::white());
    label->setHighlightedShadowOffset({ 0, -1 });
    // The qualified call reads the base label's shadow, the one being drawn, and not the
    // subclass's stored standard pair.
    EXPECT_EQ(label->plat::Label::shadowColor(), plat::Color::black());
    label->setHighlighted(true);
    EXPECT_EQ(label->plat::Label::shadowColor(), plat::Color::white());
    EXPECT_EQ(label->plat::Label::shadowOffset().height, -1);
    label->setShadowColor(plat::Color::clear()); // the standard pair, not what shows now
    // While highlighted, the new standard colour is stored but not shown; it appears once the
    // highlight ends.
    EXPECT_EQ(label->plat::Label::shadowColor(), plat::Color::white());
    label->setHighlighted(false);
    EXPECT_EQ(label->plat::Label::shadowColor(), plat::Color::clear());
    EXPECT_EQ(label->plat::Label::shadowOffset().height, 1);
}

TEST_F(NBSmallViewsTest, RoundedLabelIsAPillTenPointsWiderThanItsText)
{
    auto label = NBRoundedLabel::create({ { 0, 0 }, { 50, 20 } });
    label->setText("Severe thunderstorm");
    const plat::Size fitted = label->plat::Label::sizeThatFits({});
    // Setting the text resized the label from its 50 points without a layout call. The bare text
    // size comes from the base class, as the 10 extra points are added by the subclass.
    EXPECT_DOUBLE_EQ(label->frame().size.width, fitted.width + 10);
    label->setFrame({ { 0, 0 }, { 120, 20 } });
    label->layoutIfNeeded();
    auto mask = std::dynamic_pointer_cast<plat::ShapeLayer>(label->layer()->mask());
    ASSERT_NE(mask, nullptr);
    // The corner radius is half the height, 20 / 2 = 10, which makes the ends full half circles.
    EXPECT_EQ(*mask->path(), plat::BezierPath::roundedRect({ { 0, 0 }, { 120, 20 } }, 10));
}

TEST_F(NBSmallViewsTest, InsetLabelInsetsItsLabelNeverBelowZero)
{
    auto view = NBInsetLabel::create({ { 0, 0 }, { 100, 40 } });
    view->setEdgeInsets({ .top = 5, .left = 10, .bottom = 5, .right = 10 });
    view->layoutIfNeeded();
    // 100 - 10 - 10 = 80 wide and 40 - 5 - 5 = 30 high.
    EXPECT_EQ(view->label()->frame(), (plat::Rect { { 10, 5 }, { 80, 30 } }));
    view->setFrame({ { 0, 0 }, { 15, 8 } });
    view->layoutIfNeeded();
    // The insets ask for more than there is: 15 - 20 = -5 and 8 - 10 = -2. Both are held at 0, so
    // the label never gets a negative size.
    EXPECT_EQ(view->label()->frame().size, (plat::Size { 0, 0 }));

    view->label()->setText("Alerts");
    // The label is measured in what the insets leave of 200 by 90, that is 180 by 80, and the
    // insets are then added back to its answer.
    const plat::Size labelSize = view->label()->sizeThatFits({ 180, 80 });
    const plat::Size fitted = view->sizeThatFits({ 200, 90 });
    EXPECT_EQ(fitted.width, labelSize.width + 20);
    EXPECT_EQ(fitted.height, labelSize.height + 10);

    auto fromNib = NBInsetLabel::createFromNib({ { 0, 0 }, { 10, 10 } });
    // From a nib the inner label does not exist until awakeFromNib, so code that runs earlier must
    // expect null.
    EXPECT_EQ(fromNib->label(), nullptr);
    fromNib->awakeFromNib();
    ASSERT_NE(fromNib->label(), nullptr);
    EXPECT_EQ(fromNib->label()->superview(), fromNib);
}

TEST_F(NBSmallViewsTest, CellSeparatorKeepsItsColour)
{
    auto separator = NBCellSeparatorView::create({ { 0, 0 }, { 10, 4 } });
    separator->setSeparatorColor(plat::Color::fromRGB(1, 0, 0));
    separator->setBackgroundColor(plat::Color::clear()); // what a highlighted cell does
    EXPECT_EQ(separator->backgroundColor(), plat::Color::fromRGB(1, 0, 0));
    // A qualified call skips the subclass's override, so the property itself could be changed
    // here. That is why the check below looks at a drawn pixel in the middle of the view.
    separator->plat::View::setBackgroundColor(plat::Color::clear()); // even through the base class
    auto picture = nb_screenshotFromView(*separator);
    EXPECT_EQ(picture->colorAt({ 5, 2 }), plat::Color::fromRGB(1, 0, 0));
}

TEST_F(NBSmallViewsTest, TintedBackgroundAndTouchPassthrough)
{
    auto tinted = NBTintedBackgroundView::create();
    tinted->setTintColor(plat::Color::fromRGB(0, 1, 0));
    EXPECT_EQ(tinted->backgroundColor(), plat::Color::fromRGB(0, 1, 0));

    auto container = NBTouchPassthroughView::create({ { 0, 0 }, { 100, 100 } });
    // Covers the lower half of the container, y from 50 to 100, and leaves the upper half empty.
    auto table = plat::View::create({ { 0, 50 }, { 100, 50 } });
    container->addSubview(table);
    EXPECT_EQ(container->hitTest({ 10, 10 }), nullptr); // no target yet
    auto target = plat::View::create();
    container->setTargetSubview(target);
    // The target was never added to the container: a touch on the container's empty part is handed
    // over without the target lying under it. A touch on a real subview, as in the next check,
    // still goes to that subview.
    EXPECT_EQ(container->hitTest({ 10, 10 }), target);
    EXPECT_EQ(container->hitTest({ 10, 60 }), table);
    // Having a target does not widen the container: y = 160 is outside its 100 points, so nothing
    // is hit.
    EXPECT_EQ(container->hitTest({ 10, 160 }), nullptr);

    NBParallaxMotionEffect effect;
    EXPECT_EQ(effect.parallaxIntensity(), 10);
    auto values = effect.keyPathsAndRelativeValuesForViewerOffset({ 1, -0.5 });
    EXPECT_EQ(values.at("center").x, 10);
    // The vertical shift is one and a half times as strong as the horizontal one: -0.5 * 10 * 1.5
    // = -7.5, against 1 * 10 = 10 across.
    EXPECT_EQ(values.at("center").y, -7.5);
}

TEST_F(NBSmallViewsTest, ImageDropShadowButtonLaysATintedCopyUnderItsImage)
{
    auto button = NBImageDropShadowButton::create({ { 0, 0 }, { 44, 44 } });
    EXPECT_EQ(button->shadowOffset(), (plat::Size { 0, 0.5 }));
    EXPECT_EQ(button->shadowColor(), plat::Color::fromRGB(0, 0, 0, 0.3));
    button->setImage(plat::Image::solidColor(plat::Color::white(), { 20, 20 }));
    button->layoutIfNeeded();
    auto shadow = button->shadowImageView();
    ASSERT_EQ(shadow->superview(), button);
    ASSERT_NE(shadow->image(), nullptr);
    // A template image is drawn in its view's tint colour, which is how the shadow colour reaches
    // the copy further down.
    EXPECT_EQ(shadow->image()->renderingMode(), plat::ImageRenderingMode::AlwaysTemplate);
    plat::Rect expected = button->imageView()->frame();
    expected.origin.y += 0.5;
    EXPECT_EQ(shadow->frame(), expected);
    const auto& subviews = button->subviews();
    // Gives a view's index among the siblings; a view that is not there would give the size of the
    // list.
    auto position = [&](const auto& view) { return std::find(subviews.begin(), subviews.end(), view) - subviews.begin(); };
    EXPECT_EQ(position(shadow) + 1, position(button->imageView())); // directly below the image

    button->setShadowColor(plat::Color::fromRGB(1, 0, 0));
    EXPECT_EQ(shadow->tintColor(), plat::Color::fromRGB(1, 0, 0));
    button->setUseShadow(false);
    // The copy is taken out during layout, so the layout pass is needed before the check.
    button->layoutIfNeeded();
    EXPECT_EQ(shadow->superview(), nullptr);

    auto fromNib = NBImageDropShadowButton::createFromNib();
    fromNib->setShadowOffset({ 2, 3 });
    fromNib->awakeFromNib();
    // An offset given before waking survives it; `plainNib` below shows the default filled in
    // where none was given.
    EXPECT_EQ(fromNib->shadowOffset(), (plat::Size { 2, 3 }));
    EXPECT_TRUE(fromNib->isExclusiveTouch());
    auto plainNib = NBImageDropShadowButton::createFromNib();
    plainNib->awakeFromNib();
    EXPECT_EQ(plainNib->shadowOffset(), (plat::Size { 0, 0.5 }));
}

TEST_F(NBSmallViewsTest, BackgroundHighlightButtonLightsUpWhilePressed)
{
    auto parent = plat::View::create();
    parent->setTintColor(plat::Color::fromRGB(0, 0, 1));
    auto button = NBBackgroundHighlightButton::create({ { 0, 0 }, { 60, 30 } });
    parent->addSubview(button);
    EXPECT_TRUE(button->isExclusiveTouch());
    EXPECT_EQ(button->titleColorForState(plat::ControlStateNormal), plat::Color::fromRGB(0, 0, 1));
    EXPECT_EQ(button->titleColorForState(plat::ControlStateHighlighted), plat::Color::fromRGB(0, 0, 1));

    button->setHighlighted(true);
    EXPECT_TRUE(button->isHighlighted());
    // The highlight is given 0.3 seconds on the test clock to reach its colour. With false as the
    // second argument, the release below is checked without moving the clock.
    advance(0.3);
    EXPECT_EQ(button->backgroundColor(), plat::Color::fromWhite(1, 0.5));
    button->setHighlighted(false, false);
    EXPECT_EQ(button->backgroundColor(), plat::Color::clear());

    parent->setTintColor(plat::Color::fromRGB(1, 0, 0));
    EXPECT_EQ(button->titleColorForState(plat::ControlStateNormal), plat::Color::fromRGB(1, 0, 0));
}

TEST_F(NBSmallViewsTest, UnpaddedLabelButtonIsAsBigAsItsLabel)
{
    auto button = NBUnpaddedLabelButton::create({ { 0, 0 }, { 200, 40 } });
    EXPECT_EQ(button->label(), button->titleLabel());
    button->setTitle("Daily");
    button->layoutIfNeeded();
    // The label fills the whole button with no padding, and the button's width of 200 becomes the
    // width its text wraps at.
    EXPECT_EQ(button->titleLabel()->frame(), button->bounds());
    EXPECT_EQ(button->label()->preferredMaxLayoutWidth(), 200);
    EXPECT_EQ(button->intrinsicContentSize(), button->label()->intrinsicContentSize());
    EXPECT_TRUE(button->intrinsicSizeInvalidated());
}

TEST_F(NBSmallViewsTest, TextFieldsSetUpTheirSideViews)
{
    auto search = NBSearchField::create({ { 0, 0 }, { 200, 36 } });
    auto glass = std::dynamic_pointer_cast<plat::Label>(search->leftView());
    ASSERT_NE(glass, nullptr);
    EXPECT_EQ(glass->text(), "🔍");
    // The height of 36 is the field's own, so the glyph's label fills it from top to bottom.
    EXPECT_EQ(glass->frame().size, (plat::Size { 30, 36 }));
    EXPECT_EQ(glass->font().pointSize(), 20);

    veldrin::test::TemporaryDirectory images;
    ASSERT_TRUE(plat::Image::solidColor(plat::Color::white(), { 4, 4 })->writePNG(images.path() / "Search_TextCancelCircle@2x.png"));
    // This setting is shared by the whole process and points into a directory that goes away with
    // `images`. It is cleared at the end so that later tests do not look there; the checks in
    // between are EXPECTs, which let the test reach that line.
    plat::Image::setNamedImagesDirectory(images.path());
    auto field = NBTextField::create({ { 0, 0 }, { 200, 36 } });
    // Also a button, so the field has to tell its right view from the clear button and restyle the
    // latter alone.
    auto side = plat::Button::create();
    field->setRightView(side);
    auto clear = plat::Button::create();
    clear->setImage(plat::Image::solidColor(plat::Color::black(), { 2, 2 }), plat::ControlStateHighlighted);
    // Added as a plain subview, it plays the part of the field's clear button, which layout then
    // finds and gives the named image.
    field->addSubview(clear);
    field->layoutIfNeeded();
    EXPECT_EQ(clear->imageForState(plat::ControlStateNormal), plat::Image::named("Search_TextCancelCircle"));
    EXPECT_EQ(side->imageForState(plat::ControlStateNormal), nullptr); // the side view is left alone
    // Its own highlighted image is gone: pressed, it shows the normal one.
    EXPECT_EQ(clear->imageForState(plat::ControlStateHighlighted), plat::Image::named("Search_TextCancelCircle"));
    plat::Image::setNamedImagesDirectory({});
}

TEST_F(NBSmallViewsTest, GradientMaskFollowsAnAnimatedResize)
{
    auto view = NBGradientView::create({ { 0, 0 }, { 100, 100 } });
    view->layoutIfNeeded();
    plat::View::animate(1.0, [&] { view->setFrame({ { 0, 0 }, { 100, 300 } }); });
    // Layout runs while the resize is still under way, so the mask can pick up the same animation.
    // Its frame reads 300 at once; the height in between shows in the presentation value.
    view->layoutIfNeeded();
    EXPECT_EQ(view->gradientLayer()->frame().size.height, 300);
    advance(0.5);
    auto drawn = std::get<plat::Rect>(*view->gradientLayer()->presentationValueForKeyPath("bounds"));
    EXPECT_GT(drawn.size.height, 100);
    EXPECT_LT(drawn.size.height, 300);
    // Brings the total to 1.1 seconds, past the 1-second resize, so that the next change of frame
    // starts with no animation running.
    advance(0.6);

    // Without a running resize the mask jumps into place.
    view->setFrame({ { 0, 0 }, { 100, 50 } });
    view->layoutIfNeeded();
    drawn = std::get<plat::Rect>(*view->gradientLayer()->presentationValueForKeyPath("bounds"));
    EXPECT_EQ(drawn.size.height, 50);
}
