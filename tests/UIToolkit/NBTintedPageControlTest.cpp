/*
 * Checks that a page control copies its effective tint into the current dot's colour and leaves
 * the other dots alone. One test reads the colour properties while tints and parents change; the
 * other renders the control and samples the dots' centres. Both set tints on an ancestor, so they
 * rely on inheritance through the view tree.
 */
#include "UIToolkit/NBTintedPageControl.h"

#include "Platform/Graphics/Image.h"
#include "Platform/UI/LayerRenderer.h"
#include "tests/Support/ManualClockTest.h"

#include <gtest/gtest.h>

namespace {

class NBTintedPageControlTest : public veldrin::test::ManualClockTest { };

constexpr plat::Color red = plat::Color::fromRGB(1, 0, 0);
constexpr plat::Color green = plat::Color::fromRGB(0, 1, 0);
constexpr plat::Color blue = plat::Color::fromRGB(0, 0, 1);

}

TEST_F(NBTintedPageControlTest, CurrentDotFollowsEveryTintChange)
{
    auto control = NBTintedPageControl::create({ 0, 0, 100, 37 });
    control->setNumberOfPages(3);
    EXPECT_EQ(control->currentPageIndicatorTintColor(), std::nullopt); // no tint change yet

    auto card = plat::View::create({ 0, 0, 100, 37 });
    card->setTintColor(red);
    card->addSubview(control); // inherits the card's tint
    EXPECT_EQ(control->currentPageIndicatorTintColor(), red);
    card->setTintColor(green);
    EXPECT_EQ(control->currentPageIndicatorTintColor(), green);
    control->setTintColor(blue); // its own tint wins over the card's
    card->setTintColor(red);
    EXPECT_EQ(control->currentPageIndicatorTintColor(), blue);
    // Dropping its own tint brings back the card's present one: red, set while blue was hiding it,
    // and not the earlier green.
    control->setTintColor(std::nullopt);
    EXPECT_EQ(control->currentPageIndicatorTintColor(), red);

    auto plain = plat::View::create({ 0, 0, 100, 37 });
    // Moving to a parent without a tint counts as a change too, so the card's red must not linger.
    plain->addSubview(control);
    EXPECT_EQ(control->currentPageIndicatorTintColor(), plat::View::defaultTintColor());
    EXPECT_EQ(control->pageIndicatorTintColor(), std::nullopt); // the other dots keep their look
}

TEST_F(NBTintedPageControlTest, DrawsTheCurrentDotInTheTint)
{
    auto root = plat::View::create({ 0, 0, 100, 37 });
    root->setBackgroundColor(plat::Color::black());
    auto control = NBTintedPageControl::create({ 0, 0, 100, 37 });
    root->addSubview(control);
    control->setNumberOfPages(2);
    root->setTintColor(green);

    plat::LayerRenderer renderer({ 100, 37 }, 2);
    auto frame = renderer.render(*root->layer());
    // Dot rects are in the control's coordinates, which equal the frame's because the control
    // fills the root from its origin.
    auto centre = [&](int page) {
        auto dot = control->indicatorRectForPage(page);
        return plat::Point { dot.midX(), dot.midY() };
    };
    EXPECT_EQ(frame->colorAt(centre(0)), green);
    // A green tint leaking into this dot would lift its green channel above its red one.
    EXPECT_EQ(frame->colorAt(centre(1)).green, frame->colorAt(centre(1)).red); // an untinted grey

    root->setTintColor(red);
    frame = renderer.render(*root->layer());
    EXPECT_EQ(frame->colorAt(centre(0)), red);
}
