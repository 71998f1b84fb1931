#include "Platform/UI/ConicGradientLayer.h"

#include "Platform/Graphics/Image.h"
#include "Platform/UI/LayerRenderer.h"
#include "tests/Support/ManualClockTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace plat;

namespace {

class ConicGradientLayerTest : public veldrin::test::ManualClockTest { };

const Color Red = Color::fromRGB(1, 0, 0);
const Color Blue = Color::fromRGB(0, 0, 1);
const Color Clear = Color::fromRGB(0, 0, 0, 0);

void expectRingColor(const Image& image, Point at, Color expected, double tolerance = 0.04)
{
    Color actual = image.colorAt(at);
    SCOPED_TRACE(testing::Message() << "at " << at.x << "," << at.y << ": " << actual.red << " " << actual.green << " "
                                    << actual.blue << " " << actual.alpha);
    EXPECT_NEAR(actual.red * actual.alpha, expected.red * expected.alpha, tolerance);
    EXPECT_NEAR(actual.blue * actual.alpha, expected.blue * expected.alpha, tolerance);
    EXPECT_NEAR(actual.alpha, expected.alpha, tolerance);
}

// The point `radius` from the centre of a 200 × 200 layer at `fraction` of a turn from +x, clockwise.
Point onCircle(double fraction, double radius)
{
    double angle = fraction * 2 * std::numbers::pi;
    return { 100 + radius * std::cos(angle), 100 + radius * std::sin(angle) };
}

std::shared_ptr<const Image> render(const ConicGradientLayer& layer)
{
    LayerRenderer renderer({ 200, 200 }, 2);
    return renderer.render(layer);
}

TEST_F(ConicGradientLayerTest, PaintsColoursByAngleClockwiseFromPlusXAndHoldsTheEndColours)
{
    auto layer = ConicGradientLayer::create();
    layer->setFrame({ 0, 0, 200, 200 });
    // Red up to a quarter turn (6 o'clock on screen), blending to blue at half a turn; blue after.
    layer->setColors({ Red, Blue });
    layer->setLocations({ 0.25, 0.5 });
    auto image = render(*layer);
    ASSERT_TRUE(image);

    struct Case {
        double fraction;
        Color color;
    };
    for (auto c : std::vector<Case> { { 0.02, Red }, { 0.2, Red }, { 0.375, Color::fromRGB(0.5, 0, 0.5) }, { 0.55, Blue }, { 0.95, Blue } }) {
        SCOPED_TRACE(c.fraction);
        expectRingColor(*image, onCircle(c.fraction, 60), c.color, 0.06);
    }
    // Clockwise on screen: a quarter turn lands below the centre (y grows downwards).
    EXPECT_TRUE(onCircle(0.25, 60).y > 100);

    // The same colours at the drawing's answers.
    auto middle = layer->colorAtFraction(0.375);
    ASSERT_TRUE(middle);
    EXPECT_NEAR(middle->red, 0.5, 1e-9);
    EXPECT_NEAR(middle->blue, 0.5, 1e-9);

    // Started at 12 o'clock, the same gradient is the picture turned a quarter back.
    layer->setStartAngle(-std::numbers::pi / 2);
    auto started = render(*layer);
    ASSERT_TRUE(started);
    for (auto c : std::vector<Case> { { 0.02, Red }, { 0.2, Red }, { 0.375, Color::fromRGB(0.5, 0, 0.5) }, { 0.55, Blue }, { 0.95, Blue } }) {
        SCOPED_TRACE(c.fraction);
        expectRingColor(*started, onCircle(c.fraction - 0.25, 60), c.color, 0.06);
    }
}

TEST_F(ConicGradientLayerTest, ClipPathWithEvenOddPaintsOnlyTheRing)
{
    auto layer = ConicGradientLayer::create();
    layer->setFrame({ 0, 0, 200, 200 });
    layer->setColors({ Red });
    BezierPath ring = BezierPath::oval({ 0, 0, 200, 200 });
    ring.append(BezierPath::oval({ 10, 10, 180, 180 }));
    layer->setClipPath(ring);
    layer->setClipFillRule(FillRule::EvenOdd);
    auto image = render(*layer);
    ASSERT_TRUE(image);

    expectRingColor(*image, onCircle(0.1, 95), Red);
    expectRingColor(*image, onCircle(0.6, 95), Red);
    expectRingColor(*image, { 100, 100 }, Clear);
    expectRingColor(*image, onCircle(0.3, 80), Clear);
    expectRingColor(*image, { 2, 2 }, Clear); // outside the outer circle
}

TEST_F(ConicGradientLayerTest, ClippedWedgeKeepsOnlyItsBoxAndLandsInPlaceWhenTurned)
{
    // A wheel's marker: an eighth-turn wedge from the centre, the layer turned about its centre.
    auto layer = ConicGradientLayer::create();
    layer->setFrame({ 0, 0, 200, 200 });
    layer->setColors({ Red });
    BezierPath wedge;
    wedge.addArc({ 100, 100 }, 100, std::numbers::pi / 8, 0, false);
    wedge.lineTo({ 100, 100 });
    wedge.close();
    layer->setClipPath(wedge);
    Rect extent = layer->contentExtent();
    EXPECT_GE(extent.minX(), 98);
    EXPECT_LE(extent.maxY(), 100 + 100 * std::sin(std::numbers::pi / 8) + 2);
    EXPECT_TRUE(layer->bounds().contains(extent));

    auto image = render(*layer);
    ASSERT_TRUE(image);
    expectRingColor(*image, onCircle(1.0 / 32, 60), Red);
    expectRingColor(*image, onCircle(1.0 / 32, 97), Red);
    expectRingColor(*image, onCircle(0.25, 60), Clear);

    // A quarter turn clockwise carries the wedge from 3 o'clock to 6 o'clock.
    layer->setTransform(AffineTransform::makeRotation(std::numbers::pi / 2));
    image = render(*layer);
    expectRingColor(*image, onCircle(0.25 + 1.0 / 32, 60), Red);
    expectRingColor(*image, onCircle(1.0 / 32, 60), Clear);

    // A background fills the bounds, so the whole bounds are kept again.
    layer->setTransform(AffineTransform::identity());
    layer->setBackgroundColor(Blue);
    EXPECT_EQ(layer->contentExtent(), layer->bounds());
    image = render(*layer);
    expectRingColor(*image, { 10, 190 }, Blue);
    expectRingColor(*image, onCircle(1.0 / 32, 60), Red);
}

TEST_F(ConicGradientLayerTest, EvenSpreadAndOddInputsDrawWithoutSurprises)
{
    auto layer = ConicGradientLayer::create();
    layer->setFrame({ 0, 0, 200, 200 });
    EXPECT_FALSE(layer->colorAtFraction(0.5)); // no colours: nothing drawn
    EXPECT_FALSE(layer->hasContent());

    // Locations that don't match the colours spread them evenly: red at 0, blue at 1.
    layer->setColors({ Red, Blue });
    layer->setLocations({ 0.9 });
    EXPECT_NEAR(layer->colorAtFraction(0.5)->red, 0.5, 1e-9);

    // Locations outside 0...1 or not numbers are clamped, out of order ones sorted.
    // Here red stands at 1 and blue at 0.
    layer->setLocations({ 2.0, std::nan("") });
    EXPECT_EQ(*layer->colorAtFraction(0), Blue);
    EXPECT_NEAR(layer->colorAtFraction(0.25)->red, 0.25, 1e-9);
    auto image = render(*layer);
    ASSERT_TRUE(image);
    expectRingColor(*image, onCircle(0.5, 60), Color::fromRGB(0.5, 0, 0.5), 0.06);

    // A change is drawn at the next frame.
    auto version = layer->contentVersion();
    layer->setColors({ Blue, Red });
    EXPECT_NE(layer->contentVersion(), version);
    version = layer->contentVersion();
    layer->setColors({ Blue, Red });
    EXPECT_EQ(layer->contentVersion(), version);
}

}
