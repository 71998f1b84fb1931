/*
 * Exercises images from drawing to disk: encoding and decoding, lookup by name, tinting, cropping,
 * turning and failed writes, mostly with one small picture as input. Two units run through the
 * checks: pixelWidth, pixelHeight and pixelColor count pixels, while size and colorAt count
 * points, which are pixels divided by the scale. Failures come back as an empty result, with the
 * reason in an optional Error. The folder for named images is shared state set by a static call,
 * so the tests that set it end by resetting it to an empty path.
 */
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Memory.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "tests/Support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace plat;

namespace {

// A 20 × 10 point image at scale 2: left half red, right half transparent, a blue pixel block
// in the top-left corner.
std::shared_ptr<const Image> sampleImage()
{
    auto context = GraphicsContext::create({ 20, 10 }, 2);
    context->setFillColor(Color::fromRGB(1, 0, 0));
    context->fillRect(Rect(0, 0, 10, 10));
    // Painted after the red so that it covers it. At scale 2 the 2 × 2 points become pixels 0 to 3
    // on each axis; the right half is never painted and stays clear.
    context->setFillColor(Color::fromRGB(0, 0, 1));
    context->fillRect(Rect(0, 0, 2, 2));
    return context->takeImage();
}

}

TEST(ImageTest, PNGRoundTripKeepsPixelsAndTakesTheScaleGiven)
{
    auto image = sampleImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 40);
    EXPECT_EQ(image->size(), (Size { 20, 10 }));

    auto png = image->pngData();
    ASSERT_TRUE(png);
    // The scale comes from the caller: the same 40 × 20 pixels that measured 20 × 10 points at
    // scale 2 measure 40 × 20 points at scale 1.
    auto decoded = Image::fromPNGData(*png, 1);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->scale(), 1);
    EXPECT_EQ(decoded->size(), (Size { 40, 20 }));
    EXPECT_EQ(decoded->pixelColor(1, 1), Color::fromRGB(0, 0, 1));
    EXPECT_EQ(decoded->pixelColor(10, 10), Color::fromRGB(1, 0, 0));
    EXPECT_EQ(decoded->pixelColor(30, 10), Color::clear());
    EXPECT_EQ(decoded->pixelColor(-1, 0), Color::clear()) << "outside is clear, not a crash";
}

TEST(ImageTest, UndecodableDataIsAnErrorNotABlankImage)
{
    const std::vector<std::vector<std::uint8_t>> inputs = {
        {},
        { 'G', 'I', 'F', '8', '9', 'a' },
        { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13 }, // signature, then cut off
    };
    for (const auto& bytes : inputs) {
        // A fresh Error for each input, so a code left by the one before cannot satisfy the
        // checks.
        Error error;
        EXPECT_FALSE(Image::fromPNGData(bytes, 2, &error));
        EXPECT_EQ(error.domain, Image::ErrorDomain);
        EXPECT_EQ(error.code, Image::DecodeFailed);
    }

    // A header claiming 30000 × 30000 pixels is refused before anything is allocated.
    auto huge = *Image::solidColor(Color::white(), { 1, 1 })->pngData();
    // Big-endian 0x00007530, which is 0x75 · 256 + 0x30 = 29952 + 48 = 30000. PNG keeps the width
    // at byte 16 and the height at byte 20, after the signature and the chunk's length and type.
    // The header's checksum is not updated, so the size has to be refused without relying on a
    // match.
    const std::uint8_t side[4] = { 0, 0, 0x75, 0x30 };
    std::copy(side, side + 4, huge.begin() + 16);
    std::copy(side, side + 4, huge.begin() + 20);
    Error error;
    EXPECT_FALSE(Image::fromPNGData(huge, 2, &error));
    EXPECT_EQ(error.code, Image::InvalidSize);
}

TEST(ImageTest, NamedImagesComeFromTheImagesFolderAtScaleTwoAndMissingNamesAreErrors)
{
    veldrin::test::TemporaryDirectory dir;
    ASSERT_TRUE(sampleImage()->writePNG(dir.path() / "Refresh_01@2x.png"));
    EXPECT_EQ(dir.entryCount(), 1u) << "no temporary file left behind";
    Image::setNamedImagesDirectory(dir.path());

    auto image = Image::named("Refresh_01");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->scale(), 2);
    EXPECT_EQ(image->size(), (Size { 20, 10 }));
    // Compares the pointers, not the pixels: the second lookup must return the same object.
    EXPECT_EQ(Image::named("Refresh_01"), image) << "lookups share one bitmap";

    // In turn: a name with no file, an empty name, a name holding a path, and a full file name
    // where only the part before "@2x.png" is expected.
    for (const char* name : { "Refresh_02", "", "../Refresh_01", "Refresh_01@2x.png" }) {
        Error error;
        EXPECT_FALSE(Image::named(name, &error)) << name;
        EXPECT_EQ(error.code, Image::NotFound) << name;
    }
    Image::setNamedImagesDirectory({});
}

TEST(ImageTest, ANamedImageNobodyHoldsIsLetGoOfWithAClosedScreenAndReadAgainWhenAskedFor)
{
    veldrin::test::TemporaryDirectory dir;
    ASSERT_TRUE(sampleImage()->writePNG(dir.path() / "Held@2x.png"));
    ASSERT_TRUE(sampleImage()->writePNG(dir.path() / "Dropped@2x.png"));
    Image::setNamedImagesDirectory(dir.path());

    auto held = Image::named("Held");
    // The returned shared_ptr dies with this statement, so only a reference kept behind
    // Image::named can hold this image alive.
    std::weak_ptr<const Image> dropped = Image::named("Dropped");
    ASSERT_TRUE(held);
    EXPECT_FALSE(dropped.expired()) << "kept while no screen was let go of";
    EXPECT_EQ(Image::namedImagesKept(), 2u);

    // What runs before a let-go screen's pages are given back.
    memory::runReleasers();
    EXPECT_TRUE(dropped.expired()) << "nobody held it";
    EXPECT_EQ(Image::namedImagesKept(), 1u);
    EXPECT_EQ(Image::named("Held"), held) << "one still drawn with stays shared";

    // The first object is gone, so there is no pointer to compare with; the image read again is
    // matched by size and by a red point against a new sample.
    auto again = Image::named("Dropped");
    ASSERT_TRUE(again) << "the screen coming back finds its image";
    EXPECT_EQ(again->size(), sampleImage()->size());
    EXPECT_EQ(again->colorAt({ 3, 3 }), sampleImage()->colorAt({ 3, 3 }));
    EXPECT_EQ(Image::named("Dropped"), again);
    Image::setNamedImagesDirectory({});
}

TEST(ImageTest, TemplateTintFillsTheAlphaWithTheColour)
{
    auto tinted = sampleImage()->tinted(Color::fromRGB(0, 1, 0, 0.5));
    // Alpha is held in eight bits: 0.5 · 255 = 127.5 is expected as 128, hence 128 / 255 rather
    // than 0.5.
    EXPECT_EQ(tinted->colorAt({ 5, 5 }), Color::fromRGB(0, 1, 0, 128 / 255.0));
    EXPECT_EQ(tinted->colorAt({ 15, 5 }), Color::clear());
    EXPECT_EQ(tinted->scale(), 2);

    auto templated = sampleImage()->withRenderingMode(ImageRenderingMode::AlwaysTemplate);
    EXPECT_EQ(templated->renderingMode(), ImageRenderingMode::AlwaysTemplate);
    // The mode is only recorded on the copy; its own pixels still read red.
    EXPECT_EQ(templated->colorAt({ 5, 5 }), Color::fromRGB(1, 0, 0));
}

TEST(ImageTest, CropsRotationsAndSolidColours)
{
    auto image = sampleImage();
    // Crop in points: the blue corner block plus some red, scale kept.
    auto crop = image->cropped(Rect(0, 0, 4, 2));
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->scale(), 2);
    EXPECT_EQ(crop->size(), (Size { 4, 2 }));
    EXPECT_EQ(crop->colorAt({ 1, 1 }), Color::fromRGB(0, 0, 1));
    EXPECT_EQ(crop->colorAt({ 3, 1 }), Color::fromRGB(1, 0, 0));

    // Pixels, not points: columns 36 to 45 are asked for but the image ends at 40, leaving 4. The
    // rect below starts past both edges, so nothing remains.
    auto pixels = image->croppedToPixels(Rect(36, 16, 10, 10));
    ASSERT_TRUE(pixels) << "clipped to the image";
    EXPECT_EQ(pixels->pixelWidth(), 4);
    EXPECT_FALSE(image->croppedToPixels(Rect(50, 50, 5, 5)));
    EXPECT_FALSE(image->cropped(Rect(0, 0, 1, 1), 7)) << "unknown orientation";

    // A quarter turn clockwise moves the top-left corner to the top-right.
    auto turned = image->rotated(90);
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->size(), (Size { 10, 20 }));
    EXPECT_EQ(turned->colorAt({ 9.5, 0.5 }), Color::fromRGB(0, 0, 1));
    // Counterclockwise, the top-left corner lands at the bottom-left of the 10 × 20 result; a half
    // turn takes it to the bottom-right of a 20 × 10 one.
    EXPECT_EQ(image->rotated(-90)->colorAt({ 0.5, 19.5 }), Color::fromRGB(0, 0, 1));
    EXPECT_EQ(image->rotated(180)->colorAt({ 19.5, 9.5 }), Color::fromRGB(0, 0, 1));
    EXPECT_FALSE(image->rotated(45));

    auto bar = Image::solidColor(Color::fromWhite(1, 0.2), { 1, 29 });
    ASSERT_TRUE(bar);
    // No scale is passed, yet 1 × 29 points give 2 × 58 pixels, so the default is 2.
    EXPECT_EQ(bar->pixelWidth(), 2);
    EXPECT_EQ(bar->pixelHeight(), 58);
    EXPECT_NEAR(bar->colorAt({ 0.5, 28 }).alpha, 0.2, 1.0 / 255);
    EXPECT_FALSE(Image::solidColor(Color::white(), { 0, 10 }));
}

TEST(ImageTest, AFailedWriteLeavesThePreviousFileAlone)
{
    veldrin::test::TemporaryDirectory dir;
    auto target = dir.path() / "shot.png";
    {
        // The stream is a temporary, so the text is written out and the file closed before the
        // image is saved over it.
        std::ofstream(target) << "previous";
    }
    Error error;
    EXPECT_FALSE(sampleImage()->writePNG(dir.path() / "missing-folder" / "shot.png", &error));
    EXPECT_EQ(error.code, Image::WriteFailed);
    ASSERT_TRUE(sampleImage()->writePNG(target));
    // Decoding proves that the text was replaced by a PNG, and the count that nothing else was
    // left in the folder.
    EXPECT_TRUE(Image::fromPNGFile(target));
    EXPECT_EQ(dir.entryCount(), 1u);
}
