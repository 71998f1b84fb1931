/*
 * Checks value animation over time: a tween reports values through its step callback and its
 * outcome through its end callback, true when it ran out and false when it was removed. The tests
 * move a manual clock frame by frame and compare what the callbacks collected.
 */
#include "Platform/UI/Tween.h"

#include "tests/Support/ManualClockTest.h"

#include <vector>

using namespace veldrin::test;

class TweenTest : public ManualClockTest {
protected:
    void runFrames(double seconds)
    {
        // The clock moves in frames of 1/60 s and the main loop is drained after each, so steps
        // arrive one by one; a single large jump would hide the values in between.
        for (double t = 0; t < seconds; t += 1.0 / 60) {
            advance(1.0 / 60);
            plat::RunLoop::main().runUntilIdle();
        }
    }
};

TEST_F(TweenTest, StepsFromStartToEndThenFinishes)
{
    std::vector<double> steps;
    std::vector<bool> ends;
    plat::Tween::start({ .from = 10, .to = 20, .duration = 0.5, .easing = plat::TweenEasing::Linear,
        .onStep = [&](double value) { steps.push_back(value); }, .onEnd = [&](bool finished) { ends.push_back(finished); } });
    runFrames(1);
    ASSERT_GE(steps.size(), 3u);
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
    EXPECT_GE(steps.front(), 10);
    // Exact equality: the last step must deliver the end value itself, not a value just short of
    // it.
    EXPECT_EQ(steps.back(), 20);
    EXPECT_EQ(ends, std::vector<bool> { true });
}

TEST_F(TweenTest, OverlappingTweensRunSideBySideAndRemovalEndsEarly)
{
    double a = 0, b = 0;
    std::vector<bool> ends;
    auto first = plat::Tween::start({ .from = 0, .to = 100, .duration = 0.5, .onStep = [&](double v) { a = v; }, .onEnd = [&](bool f) { ends.push_back(f); } });
    plat::Tween::start({ .from = 100, .to = 0, .duration = 0.5, .onStep = [&](double v) { b = v; }, .onEnd = [&](bool f) { ends.push_back(f); } });
    runFrames(0.2);
    EXPECT_GT(a, 0);
    EXPECT_LT(b, 100);
    first->remove();
    const double stoppedAt = a;
    plat::Tween::removeAll();
    runFrames(1);
    EXPECT_EQ(a, stoppedAt);
    EXPECT_FALSE(first->isRunning());
    // One entry per tween: removing all does not report the first one a second time.
    EXPECT_EQ(ends, (std::vector<bool> { false, false }));
}

TEST_F(TweenTest, EasingsKeepTheirEnds)
{
    for (auto easing : { plat::TweenEasing::Default, plat::TweenEasing::Linear, plat::TweenEasing::QuadraticEaseInOut }) {
        SCOPED_TRACE(static_cast<int>(easing));
        EXPECT_NEAR(plat::Tween::ease(easing, 0), 0, 1e-6);
        EXPECT_NEAR(plat::Tween::ease(easing, 1), 1, 1e-6);
    }
    // Ease-in half of the curve: 2 * 0.25 * 0.25 = 0.125.
    EXPECT_DOUBLE_EQ(plat::Tween::ease(plat::TweenEasing::QuadraticEaseInOut, 0.25), 0.125);
}
