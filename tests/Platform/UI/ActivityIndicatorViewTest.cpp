/*
 * Runs a spinner on a manual clock to check that starting and stopping drive both its animation
 * and its visibility, and that the style sets its size.
 */
#include "Platform/UI/ActivityIndicatorView.h"

#include "Platform/UI/Layer.h"
#include "tests/Support/ManualClockTest.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace plat;

namespace {

class ActivityIndicatorViewTest : public veldrin::test::ManualClockTest { };

TEST_F(ActivityIndicatorViewTest, SpinsWhileAnimatingAndHidesWhenStopped)
{
    auto spinner = ActivityIndicatorView::create(ActivityIndicatorView::Style::White);
    EXPECT_EQ(spinner->bounds().size, (Size { 20, 20 }));
    EXPECT_TRUE(spinner->isHidden());
    spinner->startAnimating();
    EXPECT_FALSE(spinner->isHidden());
    advance(0.25);
    auto turn = TransformComponents::of(spinner->layer()->presentationLayer()->transform()).rotation;
    // A quarter turn after a quarter of a second, so one turn per second. The presentation layer
    // is read because it carries the animated value.
    EXPECT_NEAR(turn, std::numbers::pi / 2, 1e-6);
    EXPECT_TRUE(spinner->layer()->hasRunningAnimationsInTree());
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());
    EXPECT_FALSE(spinner->layer()->hasAnimations());

    spinner->setHidesWhenStopped(false);
    // The spinner is still stopped here; clearing the flag alone must bring it back into view.
    EXPECT_FALSE(spinner->isHidden());
    EXPECT_EQ(ActivityIndicatorView::create(ActivityIndicatorView::Style::WhiteLarge)->bounds().size, (Size { 37, 37 }));
}

}
