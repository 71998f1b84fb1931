/*
 * Blurs images and reads single colours back, with ranges where an edge must soften and exact
 * values where the blur must change nothing. Saturation and tint are tried on a flat red image, so
 * the blur itself cannot affect the result. The last test calls the bilinear coverage sampler
 * directly on small byte planes whose results can be worked out by hand.
 */
#include "Platform/Graphics/Blur.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace plat;

TEST(BlurTest, BlurSpreadsEdgesWithoutDarkeningTheBorder)
{
    auto context = GraphicsContext::create({ 40, 20 }, 2);
    context->fillAll(Color::white());
    context->setFillColor(Color::black());
    // White on the left, black on the right, with the edge at x = 20.
    context->fillRect(Rect(20, 0, 20, 20));
    auto sharp = context->takeImage();

    auto soft = blurredImage(*sharp, { .radius = 3 });
    ASSERT_TRUE(soft);
    EXPECT_EQ(soft->size(), sharp->size());
    EXPECT_EQ(soft->scale(), 2);
    // The samples lie 2 points, or 4 pixels, either side of the edge, within reach of a radius of
    // 3.
    double left = soft->colorAt({ 18, 10 }).red, right = soft->colorAt({ 22, 10 }).red;
    EXPECT_GT(left, 0.55);
    EXPECT_LT(left, 0.97);
    EXPECT_LT(right, 0.45);
    EXPECT_NEAR(soft->colorAt({ 20, 10 }).red, 0.5, 0.06);
    // The point (0.25, 0.25) is the centre of the very first pixel. Mixing in clear surroundings
    // would lower its alpha.
    EXPECT_EQ(soft->colorAt({ 0.25, 0.25 }), Color::white()) << "edges extend, so corners stay white";
    EXPECT_EQ(soft->colorAt({ 0.25, 10 }).alpha, 1.0);

    auto same = blurredImage(*sharp, { .radius = 0 });
    // This is the last white pixel before the edge, so the slightest blur would show.
    EXPECT_EQ(same->colorAt({ 19.75, 10 }), Color::white());
}

TEST(BlurTest, SaturationAndTintFollowTheBlur)
{
    auto red = Image::solidColor(Color::fromRGB(1, 0, 0), { 10, 10 });
    auto grey = blurredImage(*red, { .radius = 2, .saturationDeltaFactor = 0 });
    Color c = grey->colorAt({ 5, 5 });
    // Without saturation red becomes its luminance, and 0.2126 is the Rec. 709 weight of red.
    EXPECT_NEAR(c.red, 0.2126, 0.01);
    EXPECT_NEAR(c.green, c.red, 1.0 / 255);
    EXPECT_NEAR(c.blue, c.red, 1.0 / 255);

    // Half-opaque blue over red leaves half of each.
    auto tinted = blurredImage(*red, { .radius = 2, .tintColor = Color::fromRGB(0, 0, 1, 0.5) });
    Color t = tinted->colorAt({ 5, 5 });
    EXPECT_NEAR(t.red, 0.5, 0.01);
    EXPECT_NEAR(t.blue, 0.5, 0.01);
}

TEST(BlurTest, CoverageSampledOntoAFinerGridBlendsNeighboursAndIsClearOutside)
{
    // One row of two pixels, clear then full, sampled at twice the resolution: target centres fall
    // a quarter of a pixel either side of the plane's centres.
    const std::uint8_t plane[2] = { 0, 255 };
    // Filled with 9 so that an entry the sampler fails to write shows up.
    std::uint8_t target[4] = { 9, 9, 9, 9 };
    // Target centres fall at 0.25, 0.75, 1.25 and 1.75, the plane's at 0.5 and 1.5. The second
    // target is a quarter of the way to 255, which gives 64. The third has three quarters, 191,
    // and so does the fourth, which blends with the clear outside.
    sampleCoverageBilinear(plane, 2, 1, 2, target, 4, 1, 4, { .startX = 0, .startY = 0, .stepX = 0.5, .stepY = 1 });
    EXPECT_EQ(target[0], 0);
    EXPECT_EQ(target[1], 64);
    EXPECT_EQ(target[2], 191);
    EXPECT_EQ(target[3], 191) << "beyond the plane is clear";

    // A flat plane stays flat inside and is clear beyond its edge; a grid moved off it sees nothing.
    std::vector<std::uint8_t> flat(10 * 10, 200), out(12 * 12, 9);
    // Starting at -1 puts the first centre at -0.5, a whole pixel from the plane's first centre at
    // 0.5, so its weight is 0. Column 11 lands on 10.5, equally far from the last centre at 9.5.
    sampleCoverageBilinear(flat.data(), 10, 10, 10, out.data(), 12, 12, 12, { .startX = -1, .startY = -1, .stepX = 1, .stepY = 1 });
    EXPECT_EQ(out[6 * 12 + 6], 200);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[6 * 12 + 11], 0);
    // The buffer still holds 200s from the call before, so a maximum of 0 also shows they were
    // overwritten.
    sampleCoverageBilinear(flat.data(), 10, 10, 10, out.data(), 12, 12, 12, { .startX = 30, .startY = 0, .stepX = 1, .stepY = 1 });
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0);
}
