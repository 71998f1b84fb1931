/*
 * Renders four tiles one after another, then again on four threads at once, and expects the same
 * PNG bytes for each. This holds only if renderTile depends on nothing but its seed and the
 * drawing code keeps contexts on different threads apart.
 */
#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/Blur.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"

#include <gtest/gtest.h>

#include <thread>

using namespace plat;

namespace {

// A tile the way the map's overlay renderer makes one off the main thread: text, shapes, a
// shadow and a blur.
std::vector<std::uint8_t> renderTile(int seed)
{
    auto context = GraphicsContext::create({ 64, 64 }, 2);
    context->setFillColor(Color::fromHSB(seed / 8.0, 0.7, 0.9));
    context->setShadow({ .offset = { 2, 2 }, .blur = 3, .color = Color::black() });
    context->fillEllipse(Rect(8, 8, 40, 40));
    context->clearShadow();
    TextAttributes attributes;
    attributes.font = Font::named("HelveticaNeue-Light", 14);
    attributes.foregroundColor = Color::white();
    context->drawText(AttributedString("Tile " + std::to_string(seed) + " ☔️", attributes), Rect(2, 20, 60, 40));
    auto blurred = blurredImage(*context->takeImage(), { .radius = 1 });
    return *blurred->pngData();
}

}

TEST(ThreadedDrawingTest, ThreadsDrawTheirOwnContextsAtTheSameTimeWithTheSameResult)
{
    constexpr int count = 4;
    std::vector<std::vector<std::uint8_t>> expected;
    for (int i = 0; i < count; ++i)
        expected.push_back(renderTile(i));

    // Sized before the threads start, so each writes to an element of its own, without a lock or a
    // reallocation. They are read only after the joins.
    std::vector<std::vector<std::uint8_t>> results(count);
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i)
        threads.emplace_back([i, &results] {
            // Repeating gives the threads more time to overlap; only the last round's bytes are
            // compared.
            for (int round = 0; round < 3; ++round)
                results[i] = renderTile(i);
        });
    for (auto& thread : threads)
        thread.join();
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(results[i], expected[i]) << "tile " << i;
}
