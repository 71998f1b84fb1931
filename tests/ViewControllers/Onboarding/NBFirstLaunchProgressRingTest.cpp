/*
 * Checks the onboarding progress ring on two levels: the values its layers hold, and what is drawn
 * at a moment of a clock moved by hand. The fixture makes one square ring per test; draw() renders
 * it and at() turns an angle and a radius into a pixel, while drawnStrokeEnd() reads the arc in
 * mid-animation. The setters change the model at once, so the timed tests call one, advance the
 * clock and then look at the drawn side.
 */
#include "ViewControllers/Onboarding/NBFirstLaunchProgressRing.h"

#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/ConicGradientLayer.h"
#include "Platform/UI/LayerRenderer.h"
#include "Platform/UI/ShapeLayer.h"
#include "tests/Support/ManualClockTest.h"

#include <cmath>
#include <limits>

using namespace veldrin::test;
using plat::Color;

namespace {

constexpr double RingSide = 100;

// Reads the arc as shown at the clock's present time, where strokeEnd() gives the value it is
// heading for. The fallback of -1 lies outside 0 to 1, so it cannot pass for a drawn length.
double drawnStrokeEnd(const plat::ShapeLayer& layer)
{
    auto value = layer.presentationValueForKeyPath("strokeEnd");
    return value ? std::get<double>(*value) : -1;
}

// Alpha is left out, so a clear pixel can match by its colour alone; a check that something is
// drawn must look at alpha as well.
bool near(const Color& a, const Color& b, double tolerance = 0.06)
{
    return std::abs(a.red - b.red) < tolerance && std::abs(a.green - b.green) < tolerance && std::abs(a.blue - b.blue) < tolerance;
}

}

class NBFirstLaunchProgressRingTest : public ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        ring = NBFirstLaunchProgressRing::create({ 0, 0, RingSide, RingSide });
    }

    std::shared_ptr<const plat::Image> draw()
    {
        // Scale 2 gives 200 pixels for 100 points, and at() doubles its coordinates to match; the
        // two must change together.
        auto context = plat::GraphicsContext::create({ RingSide, RingSide }, 2);
        plat::LayerRenderer::renderInContext(*ring->layer(), *context);
        return context->takeImage();
    }
    /// The colour at `angle` degrees clockwise from 12 o'clock, `radius` points from the centre.
    static Color at(const plat::Image& image, double angle, double radius)
    {
        const double radians = angle * M_PI / 180;
        // y grows downwards, hence the minus: 90 degrees at radius 45 gives (95, 50) in points,
        // pixel (190, 100).
        const double x = RingSide / 2 + radius * std::sin(radians), y = RingSide / 2 - radius * std::cos(radians);
        return image.pixelColor(int(x * 2), int(y * 2));
    }

    std::shared_ptr<NBFirstLaunchProgressRing> ring;
};

TEST_F(NBFirstLaunchProgressRingTest, DrawsTheGradientBandFromTwelveOClockClockwiseAndTheArcOutsideItAsFarAsTheProgress)
{
    const Color start = Color::fromHex(0x202244), end = Color::fromHex(0xF5C073);
    ring->setStartColor(start);
    ring->setEndColor(end);
    ring->setProgress(0.25f);
    EXPECT_EQ(ring->angleGradientLayer()->colors(), (std::vector<Color> { start, end }));
    EXPECT_EQ(ring->angleGradientLayer()->clipFillRule(), plat::FillRule::EvenOdd);
    EXPECT_EQ(ring->progressCircleLayer()->lineWidth(), 3);

    auto image = draw();
    // 45 points out lies in the gradient band; 48.5 is the middle of a 3-point line that reaches
    // the ring's edge, covering 47 to 50.
    const double band = RingSide / 2 - 5, arc = RingSide / 2 - 1.5;
    EXPECT_TRUE(near(at(*image, 3, band), start)) << "the band starts at 12 o'clock";
    EXPECT_TRUE(near(at(*image, 357, band), end, 0.1)) << "and comes round to the end colour";
    EXPECT_TRUE(near(at(*image, 180, band), Color::fromRGB((start.red + end.red) / 2, (start.green + end.green) / 2, (start.blue + end.blue) / 2), 0.1))
        << "half way at 6 o'clock";
    EXPECT_LT(at(*image, 0, 15).alpha, 0.01) << "inside the band nothing is drawn";
    // A quarter is 90 degrees, so 45 is on the arc while 135 and 315 are off it.
    EXPECT_TRUE(near(at(*image, 45, arc), Color::white())) << "the arc runs clockwise from the top";
    EXPECT_GT(at(*image, 45, arc).alpha, 0.9);
    EXPECT_LT(at(*image, 135, arc).alpha, 0.01) << "and stops at a quarter";
    EXPECT_LT(at(*image, 315, arc).alpha, 0.01);
}

TEST_F(NBFirstLaunchProgressRingTest, ProgressIsKeptWithinZeroAndOne)
{
    // NaN is listed because it compares false with either limit, so a plain range check can let it
    // through.
    const struct {
        float given;
        float kept;
    } cases[] = { { -0.5f, 0 }, { std::numeric_limits<float>::quiet_NaN(), 0 }, { 0.3f, 0.3f }, { 1.0f, 1.0f }, { 7.0f, 1.0f } };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.given);
        ring->setProgress(item.given, true, 0);
        EXPECT_EQ(ring->progress(), item.kept);
        EXPECT_FLOAT_EQ(float(ring->progressCircleLayer()->strokeEnd()), item.kept);
    }
}

TEST_F(NBFirstLaunchProgressRingTest, AnAnimatedChangeKeepsTheOldArcThroughItsDelayRunsThreeQuartersOfASecondAndIsReplacedByTheNext)
{
    auto& arc = *ring->progressCircleLayer();
    ring->setProgress(0.2f);
    // The delay ends at 1.25 seconds and the run at 2.0; the checks below fall at 1.2, 1.625 and
    // 2.025.
    ring->setProgress(0.6f, true, 1.25);
    EXPECT_FLOAT_EQ(float(arc.strokeEnd()), 0.6f) << "the model value is the new one at once";
    advance(1.2);
    EXPECT_NEAR(drawnStrokeEnd(arc), 0.2, 1e-6) << "the old arc during the delay";
    advance(0.05 + 0.375);
    EXPECT_GT(drawnStrokeEnd(arc), 0.25);
    EXPECT_LT(drawnStrokeEnd(arc), 0.55);
    advance(0.4);
    EXPECT_NEAR(drawnStrokeEnd(arc), 0.6, 1e-6);
    EXPECT_FALSE(arc.animation(NBFirstLaunchProgressRing::ProgressAnimationKey));

    // A new change replaces a running one and starts from the previous progress.
    ring->setProgress(1.0f, true, 0);
    advance(0.3);
    ring->setProgress(0.4f, true, 0);
    EXPECT_EQ(arc.animationKeys(), std::vector<std::string> { NBFirstLaunchProgressRing::ProgressAnimationKey });
    // The arc starts from the last progress set, 1.0, not from the length drawn 0.3 seconds into
    // the replaced run.
    EXPECT_NEAR(drawnStrokeEnd(arc), 1.0, 1e-6);
    // A change without animation removes the running one: the arc stands at once.
    ring->setProgress(0.1f);
    EXPECT_FALSE(arc.hasAnimations());
    EXPECT_NEAR(drawnStrokeEnd(arc), 0.1, 1e-6);
}

TEST_F(NBFirstLaunchProgressRingTest, ColourSettersKeepTheOtherEndAndTheAnimatedChangeCrossFadesTheRedrawnBand)
{
    const Color a = Color::fromHex(0x4545A3), b = Color::fromHex(0xF5C073), c = Color::fromHex(0xFBBC67), d = Color::fromHex(0x89C8F8);
    ring->setStartColor(a);
    EXPECT_EQ(ring->angleGradientLayer()->colors(), (std::vector<Color> { a, Color::white() }));
    ring->setEndColor(b);
    EXPECT_EQ(ring->angleGradientLayer()->colors(), (std::vector<Color> { a, b }));

    ring->setStartColor(c, d, false, 0.75);
    EXPECT_EQ(ring->angleGradientLayer()->colors(), (std::vector<Color> { c, d }));
    EXPECT_FALSE(ring->angleGradientLayer()->hasAnimations()) << "not animated: the new colours stand at once";

    ring->setStartColor(a, b, true, 0.75);
    EXPECT_EQ(ring->startColor(), a);
    EXPECT_EQ(ring->endColor(), b);
    EXPECT_EQ(ring->angleGradientLayer()->colors(), (std::vector<Color> { a, b })) << "the model holds the new colours at once";
    const double band = RingSide / 2 - 5;
    advance(0.375);
    auto halfway = draw();
    const Color middle = at(*halfway, 3, band);
    // near() needs all three channels to agree, so one channel clearly off is enough to tell the
    // blend from either colour.
    EXPECT_FALSE(near(middle, c, 0.04)) << "no longer the old colour";
    EXPECT_FALSE(near(middle, a, 0.04)) << "not yet the new one";
    advance(0.4);
    EXPECT_FALSE(ring->angleGradientLayer()->hasAnimations());
    EXPECT_TRUE(near(at(*draw(), 3, band), a));
}
