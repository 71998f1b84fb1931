// The tests' measure of how a text reads on a picture (tests/Support/TextContrast.h), which the
// contrast player of the screen scripts reckons its table with too: a text that lies partly on a
// bright ground reads at its worst part there, whatever the rest of its ground.

#include "tests/Support/TextContrast.h"

#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace plat;

namespace {

constexpr Size contrastPictureSize { 320, 100 };
constexpr Rect contrastTextArea { 10, 10, 300, 80 };
constexpr Color contrastDarkGround = Color::fromRGB(0x2E / 255.0, 0x26 / 255.0, 0x20 / 255.0);
constexpr Color contrastBrightGround = Color::fromRGB(0xC8 / 255.0, 0xD4 / 255.0, 0xE0 / 255.0);

// White type, large and thin as the tablet's temperatures are, over the ground `ground` paints.
std::shared_ptr<const Image> contrastPicture(const std::function<void(GraphicsContext&)>& ground)
{
    auto context = GraphicsContext::create(contrastPictureSize, 2, true);
    ground(*context);
    TextAttributes attributes;
    attributes.font = Font::system(64, Font::Weight::Thin);
    attributes.foregroundColor = Color::white();
    context->drawText(AttributedString("High 42\u00B0", attributes), contrastTextArea);
    return context->takeImage();
}

}

TEST(TextContrastTest, ATextReadsAtTheWorstPartOfItsGroundNotAtTheMedianOfIt)
{
    struct Case {
        std::string what;
        std::function<void(GraphicsContext&)> ground;
        double wholeAtLeast;
        double worstAtLeast;
        double worstUnder;
    };
    const Case cases[] = {
        { "one dark ground", [](GraphicsContext& c) { c.fillAll(contrastDarkGround); }, 10, 10, 100 },
        // The median of the ring is the dark ground's, which lies under most of the letters: the
        // number over the bright one does not read, and the text does not pass.
        { "a dark ground and, under the last two fifths, a bright one",
            [](GraphicsContext& c) {
                c.fillAll(contrastDarkGround);
                c.setFillColor(contrastBrightGround);
                c.fillRect({ contrastTextArea.minX() + contrastTextArea.width() * 0.6, 0, contrastPictureSize.width, contrastPictureSize.height });
            },
            4.5, 1, 2 },
        // Flakes here and there in the ring move no part's median.
        { "a dark ground strewn with pale flakes",
            [](GraphicsContext& c) {
                c.fillAll(contrastDarkGround);
                c.setFillColor(Color::fromWhite(0.7));
                for (double y = 3; y < contrastPictureSize.height; y += 9) {
                    for (double x = 3 + std::fmod(y, 7); x < contrastPictureSize.width; x += 11)
                        c.fillEllipse({ x, y, 1.5, 1.5 });
                }
            },
            10, 10, 100 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto picture = contrastPicture(c.ground);
        ASSERT_TRUE(picture);
        const veldrin::test::LetterContrast contrast = veldrin::test::textContrastParts(*picture, contrastTextArea, Color::white(), 64);
        EXPECT_GE(contrast.whole, c.wholeAtLeast);
        EXPECT_GE(contrast.worst, c.worstAtLeast);
        EXPECT_LT(contrast.worst, c.worstUnder);
        EXPECT_LE(contrast.worst, contrast.whole);
    }
}

// The player reads a text that a container's edge fades partly out over the letters the edge
// leaves whole: the faded ones, over a bright ground here, bound the ring but are not read.
TEST(TextContrastTest, OnlyTheLettersGivenAreReadForTheWorstPart)
{
    // A white stroke along a row, its left half over a dark ground and its right half over a
    // bright one, a pixel a point.
    veldrin::test::LetterPixels stroke { 40, 11, 1, std::vector<char>(40 * 11, 0) };
    std::vector<char> leftHalf(stroke.letter.size(), 0);
    for (int x = 4; x < 36; ++x) {
        stroke.letter[std::size_t(5 * 40 + x)] = 1;
        leftHalf[std::size_t(5 * 40 + x)] = x < 20;
    }
    const auto ground = [](int x, int) { return x < 20 ? 0.02 : 0.6; };
    const auto all = veldrin::test::letterContrast(stroke, stroke.ring(), 1, 4, ground);
    const auto left = veldrin::test::letterContrast(stroke, stroke.ring(), 1, 4, ground, leftHalf);
    EXPECT_LT(all.worst, 2);
    EXPECT_GT(left.worst, 10);
    EXPECT_DOUBLE_EQ(left.whole, all.whole);
}

namespace {

// The ring and the worst part reckoned letter pixel by letter pixel, the plain way: every pixel's
// distance to the nearest letter looked up round it, and every letter pixel's square of ground
// gathered and its median taken.
std::vector<char> ringPixelByPixel(const veldrin::test::LetterPixels& p)
{
    const int nearest = int(std::round(p.scale)), farthest = int(std::round(2 * p.scale));
    std::vector<char> ring(p.letter.size(), 0);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            int distance = farthest + 1;
            for (int dy = -farthest; dy <= farthest; ++dy) {
                for (int dx = -farthest; dx <= farthest; ++dx) {
                    const int xx = x + dx, yy = y + dy;
                    if (xx >= 0 && yy >= 0 && xx < p.width && yy < p.height && p.isLetter(xx, yy))
                        distance = std::min(distance, std::max(std::abs(dx), std::abs(dy)));
                }
            }
            ring[std::size_t(y * p.width + x)] = !p.isLetter(x, y) && distance >= nearest && distance <= farthest;
        }
    }
    return ring;
}

double worstPixelByPixel(const veldrin::test::LetterPixels& p, const std::vector<char>& ring, double letters, double typeSize,
    const std::function<double(int, int)>& luminance, const std::vector<char>& read)
{
    auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    const int reach = std::max(1, int(std::round(veldrin::test::LetterContrast::partReach(typeSize) * p.scale)));
    std::vector<double> parts;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            if (!p.isLetter(x, y) || (!read.empty() && !read[std::size_t(y * p.width + x)]))
                continue;
            std::vector<double> part;
            for (int yy = std::max(0, y - reach); yy <= std::min(p.height - 1, y + reach); ++yy) {
                for (int xx = std::max(0, x - reach); xx <= std::min(p.width - 1, x + reach); ++xx) {
                    if (ring[std::size_t(yy * p.width + xx)])
                        part.push_back(luminance(xx, yy));
                }
            }
            if (!part.empty())
                parts.push_back(veldrin::test::contrastRatio(letters, median(part)));
        }
    }
    std::sort(parts.begin(), parts.end());
    return parts.empty() ? -1 : parts[std::size_t(double(parts.size() - 1) * veldrin::test::LetterContrast::WorstShare)];
}

}

// The ring and the worst part are reckoned with running counts and a sliding square; they must
// come out as the plain reckoning's, to the last bit, whatever the letters' shapes and the ground.
TEST(TextContrastTest, TheRingAndTheWorstPartAreTheLetterByLetterReckoning)
{
    struct Case {
        std::string what;
        int width, height;
        double scale, typeSize;
        // Whether (x, y) is a letter pixel, and whether it is read.
        std::function<bool(int, int)> letter, read;
    };
    // Scattered specks and strokes, from a small generator so the field is the same every time.
    auto scattered = [](unsigned seed, int share) {
        return [seed, share](int x, int y) {
            unsigned v = seed ^ (unsigned(x) * 73856093u) ^ (unsigned(y) * 19349663u);
            v ^= v >> 13, v *= 0x5bd1e995u, v ^= v >> 15;
            return int(v % 100) < share || (y % 17 == 5 && x % 23 < 9);
        };
    };
    const Case cases[] = {
        { "specks and strokes at scale 2", 120, 48, 2, 17, scattered(1, 6), {} },
        { "specks and strokes at scale 1, large type", 90, 40, 1, 64, scattered(2, 4), {} },
        { "only the left half read", 120, 48, 2, 24, scattered(3, 8), [](int x, int) { return x < 60; } },
        { "letters against every edge", 30, 20, 2, 12,
            [](int x, int y) { return x == 0 || y == 0 || x == 29 || y == 19 || (x == 15 && y == 10); }, {} },
        { "a stroke wider than the reach", 80, 60, 2, 10, [](int x, int y) { return x > 10 && x < 60 && y > 8 && y < 50; }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        veldrin::test::LetterPixels p { c.width, c.height, c.scale, std::vector<char>(std::size_t(c.width * c.height), 0) };
        std::vector<char> read;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                p.letter[std::size_t(y * c.width + x)] = c.letter(x, y);
                if (c.read)
                    read.push_back(c.read(x, y));
            }
        }
        // A ground of luminances nearly all apart, some tied, with bright patches.
        const auto ground = [](int x, int y) {
            const unsigned v = (unsigned(x) * 2654435761u) ^ (unsigned(y) * 40503u);
            return (x + y) % 11 == 0 ? 0.3 : (v % 1000) / 2000.0 + (x % 31 < 5 ? 0.4 : 0.0);
        };
        const std::vector<char> ring = p.ring();
        ASSERT_EQ(ring, ringPixelByPixel(p));
        const auto contrast = veldrin::test::letterContrast(p, ring, 1, c.typeSize, ground, read);
        EXPECT_EQ(contrast.worst, worstPixelByPixel(p, ring, 1, c.typeSize, ground, read));
    }
}
