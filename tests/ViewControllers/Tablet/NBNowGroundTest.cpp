// The now screen's ground: the brightest tenth under a rect, looked up in the table made once from
// the picture, against the same measure made the long way on the picture copied at a pixel a
// point, as a frame used to make it.

#include "ViewControllers/Tablet/NBNowGround.h"

#include "UIToolkit/NBColorShading.h"

#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// A picture `width` x `height` pixels at `scale`: opaque colours of every kind, a transparent band
// and a half-transparent one along the bottom.
std::shared_ptr<const plat::Image> groundFixture(int width, int height, double scale)
{
    std::vector<std::uint32_t> pixels(std::size_t(width * height));
    std::uint32_t state = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            std::uint32_t rgb = state >> 8;
            std::uint32_t alpha = y >= height - height / 15 ? 0x80 : y >= height - 2 * height / 15 ? 0 : 0xff;
            const auto premultiplied = [&](int shift) { return (((rgb >> shift) & 0xff) * alpha / 255) << shift; };
            pixels[std::size_t(y * width + x)] = alpha << 24 | premultiplied(16) | premultiplied(8) | premultiplied(0);
        }
    }
    return plat::Image::fromPixels(width, height, pixels, scale);
}

// The long way: the picture copied at a pixel a point by drawing it, and the brightness of each
// pixel under the rect measured from its colour.
std::shared_ptr<const plat::Image> copiedAtAPixelAPoint(const plat::Image& picture)
{
    auto context = plat::GraphicsContext::create(picture.size(), 1);
    context->drawImage(picture, plat::Rect { { 0, 0 }, picture.size() });
    return context->takeImage();
}

std::optional<double> brightestTenthTheLongWay(const plat::Image& ground, const plat::Rect& rect)
{
    const int x0 = std::max(0, int(std::floor(rect.minX()))), y0 = std::max(0, int(std::floor(rect.minY())));
    const int x1 = std::min(ground.pixelWidth(), int(std::ceil(rect.maxX())));
    const int y1 = std::min(ground.pixelHeight(), int(std::ceil(rect.maxY())));
    std::vector<double> luminances;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x)
            luminances.push_back(nb_relativeLuminance(ground.pixelColor(x, y)));
    }
    if (luminances.empty())
        return std::nullopt;
    const auto brightest = luminances.begin() + std::ptrdiff_t(double(luminances.size() - 1) * 0.9);
    std::nth_element(luminances.begin(), brightest, luminances.end());
    return *brightest;
}

}

// Wherever a text stands, on the picture, partly off it, over the transparent bands or on a single
// point, the table answers what the long way measures, to the last bit, from a picture at two
// pixels a point (the screen's), at one, at three and at two with an odd number of pixels; asked
// again, in another order, after enough other rects to have let go of its kept answers, the same.
TEST(NBNowGroundTest, TheBrightestTenthUnderARectIsWhatTheLongWayMeasures)
{
    const struct {
        int width, height;
        double scale;
    } pictures[] = { { 80, 60, 2 }, { 40, 30, 1 }, { 120, 90, 3 }, { 81, 61, 2 } };
    const plat::Rect rects[] = {
        { 0, 0, 40, 30 }, // the whole picture
        { 3.5, 2.25, 17.2, 9.9 }, // between points
        { 10, 4, 12, 3 },
        { 30, 20, 25, 25 }, // reaching past the right and the bottom
        { -6, -4, 12, 9 }, // past the left and the top
        { 0, 25, 40, 5 }, // the transparent and half-transparent bands
        { 5, 27, 6, 1 },
        { 21, 13, 1, 1 }, // one point
        { 21.4, 13.6, 0.2, 0.2 }, // within one point
        { 39, 29, 1, 1 }, // the last point
        { 8, 8, 2, 20 },
    };
    for (const auto& p : pictures) {
        SCOPED_TRACE(testing::Message() << p.width << " x " << p.height << " pixels at " << p.scale);
        const auto picture = groundFixture(p.width, p.height, p.scale);
        ASSERT_TRUE(picture);
        const auto copy = copiedAtAPixelAPoint(*picture);
        ASSERT_TRUE(copy);
        const auto ground = NBNowGround::fromPicture(*picture);
        EXPECT_EQ(ground->width(), copy->pixelWidth());
        EXPECT_EQ(ground->height(), copy->pixelHeight());
        for (int pass = 0; pass < 2; ++pass) {
            for (std::size_t i = 0; i < std::size(rects); ++i) {
                const plat::Rect& rect = rects[pass == 0 ? i : std::size(rects) - 1 - i];
                SCOPED_TRACE(testing::Message() << "pass " << pass << " at " << rect.minX() << ", " << rect.minY() << " size " << rect.width()
                                                << " x " << rect.height());
                const auto expected = brightestTenthTheLongWay(*copy, rect);
                ASSERT_TRUE(expected);
                const auto answer = ground->brightestTenthUnder(rect);
                ASSERT_TRUE(answer);
                EXPECT_EQ(*answer, *expected);
            }
        }
    }
}

// One point answers its own brightness; off the picture, or with no area, there is no ground.
TEST(NBNowGroundTest, OnePointAnswersItsOwnAndARectOffThePictureNone)
{
    // Black but for one white point and one grey one.
    std::vector<std::uint32_t> pixels(8 * 6, 0xff000000);
    for (int y : { 2, 3 }) {
        for (int x : { 4, 5 })
            pixels[std::size_t(y * 8 + x)] = 0xffffffff;
    }
    for (int x : { 0, 1 })
        pixels[std::size_t(x)] = pixels[std::size_t(8 + x)] = 0xff808080;
    const auto picture = plat::Image::fromPixels(8, 6, pixels, 2);
    ASSERT_TRUE(picture);
    const auto ground = NBNowGround::fromPicture(*picture);
    const double grey = nb_relativeLuminance(plat::Color::fromWhite(128.0 / 255));

    EXPECT_EQ(ground->brightestTenthUnder({ 2, 1, 1, 1 }), 1.0);
    EXPECT_EQ(ground->brightestTenthUnder({ 0, 0, 1, 1 }), grey);
    EXPECT_EQ(ground->brightestTenthUnder({ 3, 2, 1, 1 }), 0.0);
    // A single bright point does not make the ground bright: of these six the white one is the
    // brightest, and the brightest tenth is the next, the grey one; of all twelve, black.
    EXPECT_EQ(ground->brightestTenthUnder({ 0, 0, 3, 2 }), grey);
    EXPECT_EQ(ground->brightestTenthUnder({ 0, 0, 4, 3 }), 0.0);

    const struct {
        const char* where;
        plat::Rect rect;
    } off[] = {
        { "left of it", { -5, 0, 5, 3 } },
        { "right of it", { 4, 0, 3, 3 } },
        { "above it", { 0, -2, 4, 2 } },
        { "below it", { 0, 3.0, 4, 1 } },
        { "far away", { 1000, 1000, 20, 20 } },
        { "no width", { 1, 1, 0, 1 } },
        { "no height", { 1, 1, 1, 0 } },
    };
    for (const auto& c : off)
        EXPECT_FALSE(ground->brightestTenthUnder(c.rect)) << c.where;
}
