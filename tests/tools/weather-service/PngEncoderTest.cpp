/*
 * Encodes small images as PNG and reads them back with cairo, so the encoder is checked by an
 * independent decoder. The input is straight colour in bytes, while cairo returns premultiplied
 * 32-bit pixels, so the expected values are converted before comparing.
 */
#include "tools/weather-service/PngEncoder.h"

#include "tests/tools/weather-service/PngDecoding.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Reads the PNG back with cairo, as the app's image loading does: premultiplied ARGB.
std::vector<std::uint32_t> decode(const std::string& png, int& width, int& height)
{
    cairo_surface_t* surface = veldrin::test::decodePNG(png);
    std::vector<std::uint32_t> pixels;
    // A stream cairo can't read leaves both sizes at 0 and the result empty, which the callers'
    // size checks turn into a failure.
    width = height = 0;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(surface);
        width = cairo_image_surface_get_width(surface);
        height = cairo_image_surface_get_height(surface);
        for (int y = 0; y < height; ++y) {
            // Rows are found by the stride in bytes, because cairo may pad them beyond four bytes
            // a pixel.
            auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface));
            pixels.insert(pixels.end(), row, row + width);
        }
    }
    cairo_surface_destroy(surface);
    return pixels;
}

}

TEST(PngEncoderTest, ColourAndGreyImagesReadBackPixelForPixel)
{
    // Opaque and fully transparent pixels survive exactly; the pattern has runs, ramps and
    // noise, so the compressed stream uses literals and long and short repeats.
    for (auto channels : { weather::png::Channels::RGBA, weather::png::Channels::GreyAlpha }) {
        const int width = 67, height = 41;   // odd sizes: no row is a power of two long
        // The enum's value is the number of bytes a pixel takes: 4 for RGBA, 2 for grey with
        // alpha.
        const int perPixel = static_cast<int>(channels);
        std::vector<std::uint8_t> image(static_cast<std::size_t>(width * height * perPixel));
        std::uint32_t noise = 12345;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Unsigned arithmetic wraps, so the sequence is the same on each run.
                noise = noise * 1664525u + 1013904223u;
                std::uint8_t* p = &image[static_cast<std::size_t>((y * width + x) * perPixel)];
                // Blocks of 8 by 5 pixels, every third one transparent along a row: x 0 to 7 of
                // the first row is clear, x 8 to 23 opaque.
                bool opaque = (x / 8 + y / 5) % 3 != 0;
                // Transparent pixels get zero colour, since premultiplying by alpha 0 would lose
                // any other value. The last byte is left for the alpha.
                for (int c = 0; c + 1 < perPixel; ++c)
                    p[c] = !opaque ? 0 : static_cast<std::uint8_t>(y < 20 ? x * 3 + c * 50 : (noise >> (8 + c * 8)) & 0xff);
                p[perPixel - 1] = opaque ? 255 : 0;
            }

        std::string png = weather::png::encode(image.data(), width, height, channels);
        ASSERT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
        int decodedWidth = 0, decodedHeight = 0;
        auto pixels = decode(png, decodedWidth, decodedHeight);
        ASSERT_EQ(decodedWidth, width);
        ASSERT_EQ(decodedHeight, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* p = &image[static_cast<std::size_t>((y * width + x) * perPixel)];
                // Packed as cairo does it: alpha on top, then red, green, blue. Grey goes into all
                // three colours.
                std::uint32_t expected = perPixel == 4
                    ? (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2]
                    : (std::uint32_t(p[1]) << 24) | (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[0]) << 8) | p[0];
                ASSERT_EQ(pixels[static_cast<std::size_t>(y * width + x)], expected) << perPixel << " channels at " << x << "," << y;
            }
    }
}

TEST(PngEncoderTest, TranslucentPixelsKeepTheirAlphaAndColour)
{
    // Straight colour in, premultiplied out of cairo: the colour is scaled by the alpha.
    const std::uint8_t pixel[4] = { 200, 100, 50, 128 };
    std::string png = weather::png::encode(pixel, 1, 1, weather::png::Channels::RGBA);
    int width = 0, height = 0;
    auto pixels = decode(png, width, height);
    // Stops here if decoding failed, as pixels[0] wouldn't exist.
    ASSERT_EQ(pixels.size(), 1u);
    EXPECT_EQ(pixels[0] >> 24, 128u);
    // 200 * 128 / 255 is 100 in whole numbers; the tolerance of 1 allows for different rounding.
    EXPECT_NEAR(static_cast<int>((pixels[0] >> 16) & 0xff), 200 * 128 / 255, 1);
    EXPECT_NEAR(static_cast<int>((pixels[0] >> 8) & 0xff), 100 * 128 / 255, 1);
    EXPECT_NEAR(static_cast<int>(pixels[0] & 0xff), 50 * 128 / 255, 1);
}
