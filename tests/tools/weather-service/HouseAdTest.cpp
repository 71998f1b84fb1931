#include "tests/tools/weather-service/PngDecoding.h"

#include "tools/weather-service/HouseAd.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The tagline's white letters (premultiplied ARGB: white at any alpha has red as high as green
// and blue; the banner's blues keep red low).
bool isTaglineWhite(std::uint32_t pixel)
{
    unsigned alpha = pixel >> 24, red = (pixel >> 16) & 0xff, green = (pixel >> 8) & 0xff, blue = pixel & 0xff;
    return alpha > 0 && red > 180 && green > 180 && blue > 180;
}

}

TEST(HouseAdTest, TheTaglineIsDrawnToItsLastLetter)
{
    // "WATCH THE STORM" at the right of the banner, two pixels a font dot: its last letter ends
    // 2 pixels short of x 600, over the rows 13 to 26.
    for (const char* section : { "daily", "hourly", "" }) {
        SCOPED_TRACE(section);
        cairo_surface_t* surface = veldrin::test::decodePNG(weather::houseAdPNG(section, 1));
        ASSERT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
        cairo_surface_flush(surface);
        ASSERT_EQ(cairo_image_surface_get_width(surface), 640);
        int rightmost = -1;
        for (int y = 13; y < 27; ++y) {
            auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface));
            for (int x = 420; x < 640; ++x) {
                if (isTaglineWhite(row[x]) && x > rightmost)
                    rightmost = x;
            }
        }
        cairo_surface_destroy(surface);
        // The "M" spans x 588 to 597; without it the letters stop at the "R" (x 585).
        EXPECT_GE(rightmost, 595);
        EXPECT_LT(rightmost, 600);
    }
}
