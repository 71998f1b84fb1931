#include "ViewControllers/ForecastCards/Hourly/NBBarGraphCollectionViewCell.h"

#include "tests/Support/ManualClockTest.h"

#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Label.h"

using namespace veldrin::test;
using Type = NBBarGraphCollectionViewCell::AnimationType;

class NBBarGraphCollectionViewCellTest : public ManualClockTest {
protected:
    // Lets the display link run for `seconds` of the manual clock, a frame at a time.
    void runFrames(double seconds)
    {
        for (double t = 0; t < seconds; t += 1.0 / 60) {
            advance(1.0 / 60);
            plat::RunLoop::main().runUntilIdle();
        }
    }

    std::shared_ptr<NBBarGraphCollectionViewCell> cell = NBBarGraphCollectionViewCell::create({ 0, 0, 10, 75 });
};

TEST_F(NBBarGraphCollectionViewCellTest, HeightsGlideOrJump)
{
    cell->setBarHeight(40);
    EXPECT_EQ(cell->barHeight(), 40);

    struct Case {
        Type type;
        double firstStepBelow, firstStepAbove;
    };
    // From the present height (40) or from the bottom, towards 60.
    for (auto [type, below, above] : { Case { Type::FromCurrent, 60, 40 - 1e-9 }, Case { Type::FromZero, 40, -1e-9 } }) {
        SCOPED_TRACE(static_cast<int>(type));
        cell->setBarHeight(40);
        cell->setBarHeight(60, type);
        EXPECT_EQ(cell->targetBarHeight(), 60);
        runFrames(0.1);
        EXPECT_LT(cell->barHeight(), below);
        EXPECT_GT(cell->barHeight(), above);
        runFrames(NBBarGraphCollectionViewCell::GlideDuration);
        EXPECT_EQ(cell->barHeight(), 60);
    }

    // A new height in mid-glide wins; the old glide does not pull the bar back.
    cell->setBarHeight(0);
    cell->setBarHeight(50, Type::FromCurrent);
    runFrames(0.1);
    cell->setBarHeight(10);
    runFrames(NBBarGraphCollectionViewCell::GlideDuration);
    EXPECT_EQ(cell->barHeight(), 10);
}

TEST_F(NBBarGraphCollectionViewCellTest, DrawsTheBarFromTheBottomAndRidesTheTextOnTop)
{
    cell->setBarColor(plat::Color::fromHex(0xff0000));
    cell->setBackgroundBarColor(plat::Color::fromHex(0x0000ff));
    cell->setBarHeight(30);
    cell->setAccessoryText("12");
    auto context = plat::GraphicsContext::create({ 10, 75 });
    cell->drawRect(cell->bounds(), *context);
    auto image = context->takeImage();
    EXPECT_GT(image->colorAt({ 5, 70 }).red, 0.9); // the bar
    EXPECT_GT(image->colorAt({ 5, 30 }).blue, 0.9); // the background bar above it
    EXPECT_LT(image->colorAt({ 0.5, 0.5 }).alpha, 0.5); // the round top leaves the corner clear

    const auto label = cell->accessoryTextLabel()->frame();
    EXPECT_DOUBLE_EQ(label.origin.y + label.size.height, 75 - 30);
    EXPECT_EQ(cell->accessoryText(), "12");

    cell->prepareForReuse();
    EXPECT_EQ(cell->barHeight(), 0);
    EXPECT_EQ(cell->accessoryText(), "");
}
