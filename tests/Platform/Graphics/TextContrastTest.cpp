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
