/*
 * Checks the image helpers: writing an animated GIF, taking a screenshot of a view, cropping,
 * rotating, filling with one colour and mapping orientations. The GIF call both returns the bytes
 * and stores them under a fixed name in the container's documents folder, so those tests compare
 * the two and then parse the file. The pixel tests use a picture with two different halves, so
 * that a wrong origin or direction of turn shows up as the wrong colour.
 */
#include "Platform/Foundation/Container.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/View.h"
#include "UIToolkit/NBImageAdditions.h"
#include "UIToolkit/NBImageUtilities.h"
#include "tests/Support/GifFacts.h"
#include "tests/Support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace {

using veldrin::test::readGif;

class NBImageAdditionsTest : public ::testing::Test {
protected:
    // The container has to point at the temporary folder before a test runs, because the GIF
    // helper takes no path and writes below the current container.
    void SetUp() override { plat::Container::setCurrent(home.path()); }
    veldrin::test::TemporaryDirectory home;
};

std::shared_ptr<const plat::Image> solid(plat::Color color)
{
    return plat::Image::solidColor(color, { 10, 8 });
}

}

TEST_F(NBImageAdditionsTest, AnimatedGifLoopsForeverWithOneFramePerImage)
{
    const auto file = plat::Container::current().documents() / "AnimatedGif.gif";
    // The duration is given in seconds and applies to each frame, not to the whole loop.
    auto data = nb_animatedGifWithImages({ solid(plat::Color::white()), solid(plat::Color::black()),
                                             solid(plat::Color::fromRGB(1, 0, 0)) },
        0.3);
    ASSERT_TRUE(data.has_value());
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> onDisk((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(*data, onDisk);

    auto facts = readGif(file);
    ASSERT_TRUE(facts.has_value());
    EXPECT_EQ(facts->frames, 3);
    // GIF files store delays in hundredths of a second, so 0.3 becomes 30 and the 1.5 used below
    // becomes 150.
    EXPECT_EQ(facts->delays, (std::vector<int> { 30, 30, 30 }));
    // A loop count of 0 means that the animation repeats without end.
    EXPECT_EQ(facts->loopCount, 0);

    // A second call replaces the file.
    ASSERT_TRUE(nb_animatedGifWithImages({ solid(plat::Color::white()), solid(plat::Color::black()) }, 1.5).has_value());
    facts = readGif(file);
    ASSERT_TRUE(facts.has_value());
    EXPECT_EQ(facts->frames, 2);
    EXPECT_EQ(facts->delays, (std::vector<int> { 150, 150 }));
}

TEST_F(NBImageAdditionsTest, AFailedGifAnswersNothingAndKeepsThePreviousFile)
{
    const auto file = plat::Container::current().documents() / "AnimatedGif.gif";
    auto first = nb_animatedGifWithImages({ solid(plat::Color::white()) }, 0.1);
    ASSERT_TRUE(first.has_value());

    // The listener and the test body share the vector, so both take the mutex in case messages
    // arrive on another thread.
    std::mutex mutex;
    std::vector<std::string> logged;
    plat::log::setListener([&](plat::log::Level, const std::string& message) {
        std::lock_guard lock(mutex);
        logged.push_back(message);
    });
    // An empty list and a list holding a null image both fail as a whole, each with one log
    // message, hence the count of 2 below.
    EXPECT_FALSE(nb_animatedGifWithImages({}, 0.1).has_value());
    EXPECT_FALSE(nb_animatedGifWithImages({ solid(plat::Color::white()), nullptr }, 0.1).has_value());
    // Flushing while the listener is still set lets pending messages reach it before it is removed
    // and the count is taken.
    plat::log::flush();
    plat::log::setListener({});
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(std::count(logged.begin(), logged.end(), "failed to finalize image destination"), 2);
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> onDisk((std::istreambuf_iterator<char>(in)), {});
    // The bytes of the earlier successful call must survive both failures, so a failed call may
    // not truncate the file first.
    EXPECT_EQ(onDisk, *first);
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
        EXPECT_EQ(entry.path().filename(), "AnimatedGif.gif") << "a temporary file was left behind";
}

TEST_F(NBImageAdditionsTest, CropScreenshotAndRotation)
{
    // A 20 × 10 image: red on the left half, blue on the right.
    auto context = plat::View::create({ { 0, 0 }, { 20, 10 } });
    auto left = plat::View::create({ { 0, 0 }, { 10, 10 } });
    left->setBackgroundColor(plat::Color::fromRGB(1, 0, 0));
    auto right = plat::View::create({ { 10, 0 }, { 10, 10 } });
    right->setBackgroundColor(plat::Color::fromRGB(0, 0, 1));
    context->addSubview(left);
    context->addSubview(right);
    auto picture = nb_screenshotFromView(*context);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->size().width, 20);
    EXPECT_EQ(picture->colorAt({ 5, 5 }), plat::Color::fromRGB(1, 0, 0));
    EXPECT_EQ(picture->colorAt({ 15, 5 }), plat::Color::fromRGB(0, 0, 1));

    // The rectangle is in points: 10 points wide becomes 20 pixels at a scale of 2. Passing 0 as
    // the last argument leaves the crop at the picture's own scale. The crop starts at x = 10, so
    // its own origin lies in the blue half.
    auto crop = nb_imageWithImage(*picture, { { 10, 0 }, { 10, 10 } }, 0);
    ASSERT_NE(crop, nullptr);
    EXPECT_EQ(crop->pixelWidth(), 20);
    EXPECT_EQ(crop->scale(), picture->scale());
    EXPECT_EQ(crop->colorAt({ 5, 5 }), plat::Color::fromRGB(0, 0, 1));

    // A quarter turn clockwise: red ends on top, blue below, on a 10 × 20 canvas.
    auto turned = NBImageUtilities::rotateImage(*picture, 90);
    ASSERT_NE(turned, nullptr);
    // The canvas size comes from trigonometry, so it is compared with a small tolerance.
    EXPECT_NEAR(turned->size().width, 10, 0.01);
    EXPECT_NEAR(turned->size().height, 20, 0.01);
    EXPECT_EQ(turned->colorAt({ 5, 5 }), plat::Color::fromRGB(1, 0, 0));
    EXPECT_EQ(turned->colorAt({ 5, 15 }), plat::Color::fromRGB(0, 0, 1));
    auto eighth = NBImageUtilities::rotateImage(*picture, 45);
    // At 45 degrees the bounding box of a 20 × 10 picture is (20 + 10) / √2, about 21.2 points on
    // each side.
    EXPECT_NEAR(eighth->size().width, 30 / std::sqrt(2.0), 0.6);
    // This corner lies outside the tilted picture, so its alpha comes from the canvas itself.
    EXPECT_EQ(eighth->colorAt({ 0.5, 0.5 }).alpha, 1); // opaque canvas
}

TEST(NBImageUtilitiesTest, SolidImagesAndOrientations)
{
    auto image = NBImageUtilities::solidImageWithColor(plat::Color::fromRGB(0, 1, 0), { 3, 4 });
    EXPECT_EQ(image->size().width, 3);
    // Four points high at a scale of 2 gives 8 pixels.
    EXPECT_EQ(image->pixelHeight(), 8);
    EXPECT_EQ(image->colorAt({ 1, 1 }), plat::Color::fromRGB(0, 1, 0));
    // Values 1 to 4 map to the number one below. Anything outside that range, such as 0, 5 or -1,
    // gets 1, the same result as 2.
    const int table[][2] = { { 1, 0 }, { 2, 1 }, { 3, 2 }, { 4, 3 }, { 0, 1 }, { 5, 1 }, { -1, 1 } };
    for (const auto& entry : table)
        EXPECT_EQ(NBImageUtilities::mapInterfaceOrientationToImageOrientation(entry[0]), entry[1]) << entry[0];
}
