#include "Platform/Graphics/Resample.h"

#include "Platform/Graphics/CairoBridge.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <optional>
#include <vector>

using namespace plat;

namespace {

std::uint32_t argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

int channel(std::uint32_t pixel, int shift) { return int(pixel >> shift & 0xFF); }

}

TEST(ResampleTest, EachTargetPixelIsTheMeanOfTheAreaItCovers)
{
    // Three source pixels across into two: the middle one is shared half and half.
    std::vector<std::uint32_t> source { argb(255, 0, 0, 0), argb(255, 120, 0, 0), argb(255, 240, 0, 0) };
    std::vector<std::uint32_t> target(2);
    resampleByArea(source.data(), 3, 1, 3, false, target.data(), 2, { 2, 0, 1.5 }, { 1, 0, 1 });
    // (0 · 1 + 120 · 0.5) / 1.5 = 40 and (120 · 0.5 + 240 · 1) / 1.5 = 200.
    EXPECT_EQ(target[0], argb(255, 40, 0, 0));
    EXPECT_EQ(target[1], argb(255, 200, 0, 0));

    // A 4 × 4 checkerboard of opaque white and clear halves to flat half-covered white, which
    // stays valid premultiplied colour.
    std::vector<std::uint32_t> board(16);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            board[std::size_t(y * 4 + x)] = (x + y) % 2 ? argb(255, 255, 255, 255) : 0;
    std::vector<std::uint32_t> half(4);
    resampleByArea(board.data(), 4, 4, 4, false, half.data(), 2, { 2, 0, 2 }, { 2, 0, 2 });
    for (auto pixel : half)
        EXPECT_EQ(pixel, argb(128, 128, 128, 128));
}

TEST(ResampleTest, FlatColourStaysExactAtAwkwardRatiosAndOneAxisMayKeepItsSize)
{
    const std::uint32_t colour = argb(200, 10, 150, 199);
    struct Case {
        int sw, sh, tw, th;
    };
    for (Case c : { Case { 64, 64, 44, 44 }, Case { 97, 13, 31, 13 }, Case { 7, 50, 7, 3 }, Case { 1000, 3, 1, 1 }, Case { 5000, 2, 3, 1 } }) {
        std::vector<std::uint32_t> source(std::size_t(c.sw * c.sh), colour);
        // A wider target stride than width: the rows beyond the width are left alone.
        std::vector<std::uint32_t> target(std::size_t((c.tw + 2) * c.th), 0xDEADBEEF);
        resampleByArea(source.data(), c.sw, c.sh, c.sw, false, target.data(), c.tw + 2, { c.tw, -0.3, double(c.sw) / c.tw },
            { c.th, 0.25, double(c.sh) / c.th });
        for (int y = 0; y < c.th; ++y) {
            for (int x = 0; x < c.tw; ++x)
                ASSERT_EQ(target[std::size_t(y * (c.tw + 2) + x)], colour) << c.sw << "x" << c.sh << " to " << c.tw << "x" << c.th;
            EXPECT_EQ(target[std::size_t(y * (c.tw + 2) + c.tw)], 0xDEADBEEF);
        }
    }
    // RGB24 pixels carry no alpha: they count as opaque.
    std::vector<std::uint32_t> rgb(16, 0x00102030);
    std::vector<std::uint32_t> shrunk(1);
    resampleByArea(rgb.data(), 4, 4, 4, true, shrunk.data(), 1, { 1, 0, 4 }, { 1, 0, 4 });
    EXPECT_EQ(shrunk[0], 0xFF102030);
}

TEST(ResampleTest, ShrinkingAnImageLooksAsCairosGoodFilterDoes)
{
    // A detailed picture: a disc, a stripe pattern and a translucent corner.
    auto pictureContext = GraphicsContext::create({ 40, 30 }, 2);
    pictureContext->setFillColor(Color::fromRGB(1, 0.8, 0.1));
    pictureContext->fillEllipse({ 4, 3, 30, 24 });
    pictureContext->setFillColor(Color::fromRGB(0.1, 0.2, 0.9).withAlpha(0.6));
    for (int i = 0; i < 10; ++i)
        pictureContext->fillRect({ i * 4.0, 0, 1.5, 12 });
    auto picture = pictureContext->takeImage();

    // Shrunk by different amounts on each axis, at a position off the pixel grid, and with only
    // a part showing through a clip.
    struct Case {
        Rect destination;
        std::optional<Rect> clip;
    };
    // Shrunk copies are kept with the image: the second round draws from them (and five sizes
    // outnumber what is kept, so some are made again).
    const Case cases[] = { { Rect(0, 0, 22, 22), {} }, { Rect(3.25, 1.5, 13, 19), {} }, { Rect(1, 1, 35, 9), {} },
        { Rect(2, 3, 25, 18), Rect(10.5, 7, 6, 30) }, { Rect(0, 0, 11, 11), {} } };
    for (int round = 0; round < 2; ++round) {
        for (auto [destination, clip] : cases) {
            SCOPED_TRACE(round);
            auto ours = GraphicsContext::create({ 40, 30 }, 2);
            if (clip)
                ours->clipToRect(*clip);
            ours->drawImage(*picture, destination);
            auto drawn = ours->takeImage();

            // The same drawing straight through cairo, which filters it itself.
            auto reference = GraphicsContext::create({ 40, 30 }, 2);
            if (clip)
                reference->clipToRect(*clip);
            cairo_t* cr = cairo::context(*reference);
            cairo_pattern_t* pattern = cairo_pattern_create_for_surface(cairo::surface(*picture));
            double sx = picture->pixelWidth() / destination.width(), sy = picture->pixelHeight() / destination.height();
            cairo_matrix_t m;
            cairo_matrix_init(&m, sx, 0, 0, sy, -sx * destination.x(), -sy * destination.y());
            cairo_pattern_set_matrix(pattern, &m);
            cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
            cairo_rectangle(cr, destination.x(), destination.y(), destination.width(), destination.height());
            cairo_clip(cr);
            cairo_set_source(cr, pattern);
            cairo_paint(cr);
            cairo_pattern_destroy(pattern);
            auto expected = reference->takeImage();

            int worst = 0;
            for (int y = 0; y < drawn->pixelHeight(); ++y)
                for (int x = 0; x < drawn->pixelWidth(); ++x)
                    for (int shift : { 0, 8, 16, 24 })
                        worst = std::max(worst, std::abs(channel(drawn->pixel(x, y), shift) - channel(expected->pixel(x, y), shift)));
            EXPECT_LE(worst, 3) << "drawn into " << destination.x() << "," << destination.y() << " " << destination.width() << "x"
                                      << destination.height();
        }
    }
}

TEST(ResampleTest, ShrinkingByAWholeFactorTakesTheFloorOfEachChannelsMean)
{
    // Pixels of every byte value, premultiplied or not: each channel averages on its own, with no
    // carry into the next, whether by the fast path (2, four pixels at a time and then one by one)
    // or the general one.
    std::srand(7);
    for (auto [factor, width] : { std::pair { 1, 5 }, { 2, 5 }, { 2, 13 }, { 3, 5 } }) {
        SCOPED_TRACE(factor);
        SCOPED_TRACE(width);
        const int height = 3, sourceStride = width * factor + 1, targetStride = width + 2;
        std::vector<std::uint32_t> source(std::size_t(sourceStride * height * factor));
        for (auto& pixel : source)
            pixel = argb(std::uint32_t(std::rand() % 256), std::uint32_t(std::rand() % 256), std::uint32_t(std::rand() % 256), std::uint32_t(std::rand() % 256));
        source[0] = source[1] = source[std::size_t(sourceStride)] = source[std::size_t(sourceStride) + 1] = 0xFFFFFFFFu;
        std::vector<std::uint32_t> target(std::size_t(targetStride * height), 0x12345678u);
        shrinkByWholeFactor(source.data(), sourceStride, factor, target.data(), targetStride, width, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                for (int shift : { 0, 8, 16, 24 }) {
                    int sum = 0;
                    for (int dy = 0; dy < factor; ++dy)
                        for (int dx = 0; dx < factor; ++dx)
                            sum += channel(source[std::size_t((y * factor + dy) * sourceStride + x * factor + dx)], shift);
                    EXPECT_EQ(channel(target[std::size_t(y * targetStride + x)], shift), sum / (factor * factor)) << x << "," << y;
                }
            }
            // Past the width, the target is left as it was.
            EXPECT_EQ(target[std::size_t(y * targetStride + width)], 0x12345678u);
        }
    }
}
