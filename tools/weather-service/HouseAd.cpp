/*
 * Paints the banner and the partner badge pixel by pixel in memory and hands the finished RGBA
 * buffer to the PNG encoder. A hash of the caller's text picks the colours, so equal input paints
 * equal pixels. Drawing runs from back to front, since a later pixel replaces an earlier one:
 * background, then shapes, then letters.
 */
#include "tools/weather-service/HouseAd.h"

#include "tools/weather-service/PngEncoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace weather {

namespace {

// A 5 × 7 pixel font for the few letters the banner uses; one row a byte, high bit on the left.
// A letter missing here leaves a gap in the banner, so every letter of its texts must be listed.
struct Glyph {
    char letter;
    std::array<std::uint8_t, 7> rows;
};
constexpr Glyph houseAdGlyphs[] = {
    { 'A', { 0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11 } },
    { 'C', { 0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E } },
    { 'D', { 0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E } },
    { 'E', { 0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F } },
    { 'H', { 0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11 } },
    { 'I', { 0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E } },
    { 'K', { 0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11 } },
    { 'L', { 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F } },
    { 'M', { 0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11 } },
    { 'N', { 0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11 } },
    { 'O', { 0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E } },
    { 'R', { 0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11 } },
    { 'S', { 0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E } },
    { 'T', { 0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04 } },
    { 'U', { 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E } },
    { 'V', { 0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04 } },
    { 'W', { 0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A } },
    { 'Y', { 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04 } },
    { '!', { 0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04 } },
};

// Four bytes a pixel (red, green, blue, alpha), row after row without padding. The buffer starts
// as zeros, so a pixel nobody paints stays fully transparent.
struct Canvas {
    int width, height;
    std::vector<std::uint8_t> pixels;
    Canvas(int w, int h)
        : width(w)
        , height(h)
        , pixels(static_cast<std::size_t>(w) * h * 4, 0)
    {
    }
    void set(int x, int y, std::array<std::uint8_t, 4> colour)
    {
        // Clips here, so shapes and letters may run over an edge; without it a negative x would
        // write into the row above or before the buffer.
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        // Replaces the pixel, alpha included, and blends nothing with what was there.
        std::copy(colour.begin(), colour.end(), pixels.begin() + (static_cast<std::size_t>(y) * width + x) * 4);
    }
    // Here x and y are the top left corner of the first letter, and each font pixel becomes a
    // square of scale × scale.
    void text(const std::string& words, int x, int y, int scale, std::array<std::uint8_t, 4> colour)
    {
        for (char letter : words) {
            const Glyph* glyph = nullptr;
            for (const auto& candidate : houseAdGlyphs) {
                if (candidate.letter == letter)
                    glyph = &candidate;
            }
            if (glyph) {
                for (int row = 0; row < 7; ++row) {
                    for (int column = 0; column < 5; ++column) {
                        // Bit 4 is the leftmost of the five columns: 'T' starts with 0x1F, a full
                        // bar, and goes on with 0x04, the middle column alone.
                        if (!(glyph->rows[row] & (0x10 >> column)))
                            continue;
                        for (int dy = 0; dy < scale; ++dy) {
                            for (int dx = 0; dx < scale; ++dx)
                                set(x + column * scale + dx, y + row * scale + dy, colour);
                        }
                    }
                }
            }
            // Five columns and one blank. A character without a glyph moves on too, which is how a
            // space works.
            x += 6 * scale;
        }
    }
    // The last letter has no gap after it: "TRY IT!" at scale 2 is 7 * 12 - 2 = 82 pixels.
    static int textWidth(const std::string& words, int scale) { return static_cast<int>(words.size()) * 6 * scale - scale; }
};

std::uint64_t houseAdHash(const std::string& text, std::uint64_t seed)
{
    // Unsigned arithmetic wraps, so overflow is well defined. The loop takes unsigned chars so
    // that bytes above 127 hash alike whether or not char is signed.
    std::uint64_t hash = 1469598103934665603ull ^ seed;
    for (unsigned char c : text)
        hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

}

std::string houseAdPNG(const std::string& section, std::uint64_t seed)
{
    constexpr int width = 640, height = 40;
    Canvas canvas(width, height);
    std::uint64_t hash = houseAdHash(section, seed);
    // A sky-blue family of gradients: the hue moves a little with the section.
    double shift = static_cast<double>(hash % 64) / 64.0;
    for (int x = 0; x < width; ++x) {
        // Runs from 0 at the left edge to exactly 1 at the right. With shift below 1, red stays
        // within 20 to 69, green within 90 to 130 and blue within 140 to 229, so the casts to a
        // byte can't overflow.
        double t = static_cast<double>(x) / (width - 1);
        auto r = static_cast<std::uint8_t>(20 + 30 * shift + 20 * t);
        auto g = static_cast<std::uint8_t>(90 + 40 * t);
        auto b = static_cast<std::uint8_t>(140 + 60 * (1 - t) + 30 * shift);
        for (int y = 0; y < height; ++y)
            canvas.set(x, y, { r, g, b, 255 });
    }
    // A sun at the left.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < 40; ++x) {
            // Distance from the centre (22, 20): a disc of radius 11 with a paler ring two pixels
            // wide.
            double d = std::hypot(x - 22.0, y - 20.0);
            if (d < 11)
                canvas.set(x, y, { 255, 206, 84, 255 });
            else if (d < 13)
                canvas.set(x, y, { 255, 230, 160, 255 });
        }
    }
    // What matters sits in the left 200 points: the partner button may take the rest.
    canvas.text("VELDRIN RADAR", 48, (height - 21) / 2, 3, { 255, 255, 255, 255 });
    const std::string call = "TRY IT!";
    // Eight pixels of padding on each side: 82 + 16 = 98, so the box covers x from 296 to 393 and
    // ends before the next text at 420.
    int boxX = 296, boxWidth = Canvas::textWidth(call, 2) + 16;
    for (int y = 8; y < height - 8; ++y) {
        for (int x = boxX; x < boxX + boxWidth; ++x)
            canvas.set(x, y, { 255, 255, 255, 255 });
    }
    canvas.text(call, boxX + 8, (height - 14) / 2, 2, { 24, 111, 136, 255 });
    canvas.text("WATCH THE STORM", 420, (height - 14) / 2, 2, { 255, 255, 255, 220 });
    return png::encode(canvas.pixels.data(), width, height, png::Channels::RGBA);
}

std::string partnerLogoPNG(const std::string& marketId)
{
    constexpr int width = 48, height = 32;
    Canvas canvas(width, height);
    // The seed is fixed, so the badge depends on the market id alone.
    std::uint64_t hash = houseAdHash(marketId, 7);
    std::array<std::uint8_t, 4> colour { static_cast<std::uint8_t>(120 + hash % 120), static_cast<std::uint8_t>(40 + (hash >> 8) % 80),
        static_cast<std::uint8_t>(40 + (hash >> 16) % 120), 255 };
    // A rounded badge with a white "TV" mark, as a local station's logo.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // How far the pixel lies outside the inner rectangle, 6 pixels in from each edge; zero
            // inside it. Corner (0, 0) gives 36 + 36 = 72 and stays transparent, while (2, 2)
            // gives 16 + 16 = 32 and is painted.
            double dx = std::max({ 0.0, 6.0 - x, x - (width - 7.0) });
            double dy = std::max({ 0.0, 6.0 - y, y - (height - 7.0) });
            if (dx * dx + dy * dy <= 36)
                canvas.set(x, y, colour);
        }
    }
    canvas.text("TV", (width - Canvas::textWidth("TV", 3)) / 2, (height - 21) / 2, 3, { 255, 255, 255, 255 });
    return png::encode(canvas.pixels.data(), width, height, png::Channels::RGBA);
}

}
