/*
 * Writes small GIFs with writeAnimatedGif into a temporary directory and decodes them again with
 * giflib, so the checks look at what a reader of the file gets. The first test goes through the
 * structure: screen size, frame count, loop block, delay and transparent pixels. The second feeds
 * in bad input and expects the existing file and the directory to stay as they were. The last
 * measures how far colours drift when gradients are squeezed into the global palette. fileBytes
 * supplies the raw contents wherever bytes rather than decoded frames matter.
 */
#include "Platform/Foundation/Error.h"
#include "Platform/Graphics/AnimatedGif.h"
#include "Platform/Graphics/Gradient.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "tests/Support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <gif_lib.h>

#include <fstream>
#include <iterator>

using namespace plat;

namespace {

// A file that can't be opened gives an empty vector, not an error, so callers compare against
// expected bytes or use at() to notice it.
std::vector<std::uint8_t> fileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

}

TEST(AnimatedGifTest, WritesALoopingGifWithOneFramePerImageAndTheDelayInHundredths)
{
    veldrin::test::TemporaryDirectory dir;
    auto path = dir.path() / "AnimatedGif.gif";
    // The clear third frame makes the writer need a transparent palette entry besides red and
    // blue. Sizes here are in points; the decoded screen is expected at 16 by 8, two pixels to the
    // point.
    std::vector<std::shared_ptr<const Image>> frames = {
        Image::solidColor(Color::fromRGB(1, 0, 0), { 8, 4 }),
        Image::solidColor(Color::fromRGB(0, 0, 1), { 8, 4 }),
        Image::solidColor(Color::clear(), { 8, 4 }),
    };
    auto bytes = writeAnimatedGif(path, frames, 0.3);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, fileBytes(path)) << "the answer is the file's contents";
    EXPECT_EQ(dir.entryCount(), 1u) << "no temporary file left";

    int error = 0;
    // Opening reads no further than the header. DGifSlurp has to run before ImageCount,
    // SavedImages and their raster data can be used, and both steps are asserted because the code
    // below indexes into them.
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    ASSERT_TRUE(gif);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    EXPECT_EQ(gif->SWidth, 16);
    EXPECT_EQ(gif->SHeight, 8);
    ASSERT_EQ(gif->ImageCount, 3);

    // Extensions before the first image are stored with it; the application block's data follows
    // it as a continuation block.
    bool loops = false;
    auto findLoop = [&](const ExtensionBlock* blocks, int count) {
        // Stops one short of the end because a match reads the block after it.
        for (int i = 0; i + 1 < count; ++i) {
            const auto& block = blocks[i];
            // Bytes carries no terminating zero, so the string is built with its length of 11,
            // which is checked first.
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11
                && std::string(reinterpret_cast<char*>(block.Bytes), 11) == "NETSCAPE2.0") {
                const auto& data = blocks[i + 1];
                // The sub-block holds an id byte of 1 and then the loop count, low byte first: 1,
                // 0, 0 is a count of 0.
                loops = data.ByteCount == 3 && data.Bytes[0] == 1 && data.Bytes[1] == 0 && data.Bytes[2] == 0;
            }
        }
    };
    // The block may sit in the file's own list or in the first image's, so both are searched into
    // the same flag.
    findLoop(gif->ExtensionBlocks, gif->ExtensionBlockCount);
    findLoop(gif->SavedImages[0].ExtensionBlocks, gif->SavedImages[0].ExtensionBlockCount);
    EXPECT_TRUE(loops) << "loop count 0: forever";

    const ColorMapObject* map = gif->SColorMap;
    ASSERT_TRUE(map);
    for (int i = 0; i < 3; ++i) {
        GraphicsControlBlock control;
        // This call fails for a frame without a graphics control block, so the assertion also
        // shows that the frame has one.
        ASSERT_EQ(DGifSavedExtensionToGCB(gif, i, &control), GIF_OK);
        // 0.3 seconds times 100 is 30 hundredths.
        EXPECT_EQ(control.DelayTime, 30);
        // Frames are one flat colour, so a single pixel of the top row speaks for the whole frame.
        int index = gif->SavedImages[i].RasterBits[5];
        if (i == 2) {
            EXPECT_EQ(index, control.TransparentColor) << "clear pixels are transparent";
            continue;
        }
        const GifColorType& c = map->Colors[index];
        // Comparing two truth values checks both ways: red must be strong in frame 0 and weak in
        // frame 1, and blue the reverse. The threshold of 200 leaves room for palette rounding.
        EXPECT_EQ(c.Red > 200, i == 0);
        EXPECT_EQ(c.Blue > 200, i == 1);
    }
    int closeError = 0;
    // Closing frees the decoded images and the colour map, so it comes after their last use.
    DGifCloseFile(gif, &closeError);
}

TEST(AnimatedGifTest, FailureAnswersNothingAndLeavesNothingBehind)
{
    veldrin::test::TemporaryDirectory dir;
    auto path = dir.path() / "AnimatedGif.gif";
    {
        // The unnamed stream closes at the end of the statement, so the eight bytes are in the
        // file before the first failing call.
        std::ofstream(path) << "previous";
    }
    Error error;
    // The bad inputs are an empty list, a null frame and a missing folder. The error argument is
    // passed just here; the other calls show it can be left out.
    EXPECT_FALSE(writeAnimatedGif(path, {}, 0.3, &error));
    EXPECT_FALSE(error.domain.empty());
    EXPECT_FALSE(writeAnimatedGif(path, { nullptr }, 0.3));
    auto frame = Image::solidColor(Color::white(), { 2, 2 });
    EXPECT_FALSE(writeAnimatedGif(dir.path() / "no-such-folder" / "a.gif", { frame }, 0.3));
    EXPECT_EQ(fileBytes(path), (std::vector<std::uint8_t> { 'p', 'r', 'e', 'v', 'i', 'o', 'u', 's' }));
    EXPECT_EQ(dir.entryCount(), 1u);

    // A later success replaces the file.
    ASSERT_TRUE(writeAnimatedGif(path, { frame }, 0.1));
    // A GIF starts with the letters GIF, while the old content started with p.
    EXPECT_EQ(fileBytes(path).at(0), 'G');
}

TEST(AnimatedGifTest, ManyColoursShareOnePaletteCloseToTheOriginals)
{
    // Two frames of smooth gradients: far more colours than a GIF palette holds.
    std::vector<std::shared_ptr<const Image>> frames;
    // The pairs are the two ends of a gradient, red to blue and green to yellow. They share few
    // colours, so one palette has to serve both ranges.
    for (auto [from, to] : { std::pair { 0xFF0000u, 0x0000FFu }, std::pair { 0x00FF00u, 0xFFFF00u } }) {
        // At scale 1 the bitmap is 200 by 20 pixels, which the raster index further down relies
        // on.
        auto context = GraphicsContext::create({ 200, 20 }, 1);
        context->drawLinearGradient(Gradient({ Color::fromHex(from), Color::fromHex(to) }), { 0, 0 }, { 200, 0 });
        frames.push_back(context->takeImage());
    }
    veldrin::test::TemporaryDirectory dir;
    auto path = dir.path() / "g.gif";
    ASSERT_TRUE(writeAnimatedGif(path, frames, 0.3));

    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    ASSERT_TRUE(gif);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    for (int i = 0; i < 2; ++i) {
        // Steps of 13 sample 16 columns, from 0 to 195.
        for (int x = 0; x < 200; x += 13) {
            Color original = frames[i]->pixelColor(x, 10);
            // Row 10 of a 200-pixel-wide frame starts at 2000, so x = 13 is entry 2013. Both
            // frames are looked up in the global map.
            const GifColorType& c = gif->SColorMap->Colors[gif->SavedImages[i].RasterBits[10 * 200 + x]];
            EXPECT_NEAR(c.Red, original.red * 255, 12) << "frame " << i << " x " << x;
            EXPECT_NEAR(c.Green, original.green * 255, 12) << "frame " << i << " x " << x;
            EXPECT_NEAR(c.Blue, original.blue * 255, 12) << "frame " << i << " x " << x;
        }
    }
    int closeError = 0;
    DGifCloseFile(gif, &closeError);
}
