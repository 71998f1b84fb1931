/*
 * Runs the tablet slide animator through the platform's transition context, once on its own timing
 * and once driven by a percentage and then cancelled. The fixture puts the old screen into a 400
 * by 300 container and leaves the new one outside, since adding it is the animator's job. Movement
 * is read as drawn transforms, and the context's completion callback stores its result for the
 * tests to compare.
 */
#include "ViewControllers/Tablet/NBAnimationTransitionController.h"

#include "ViewControllers/Tablet/NBSwipeDirection.h"

#include "Platform/UI/Layer.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/ViewControllerTransitioning.h"
#include "tests/Support/ManualClockTest.h"

#include <gtest/gtest.h>

#include <optional>

class NBAnimationTransitionControllerTest : public veldrin::test::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        container->addSubview(from->view());
        from->view()->setFrame(container->bounds());
        // Gets a frame but no superview, so a test can see whether the animator inserts it.
        to->view()->setFrame({ 0, 0, 400, 300 });
    }
    std::shared_ptr<plat::ViewControllerContextTransitioning> makeContext(bool interactive)
    {
        return plat::ViewControllerContextTransitioning::create(container, from, to, animator, interactive,
            [this](bool didComplete) { completed = didComplete; });
    }
    // The transform on screen at this moment, which during the slide differs from the one set on
    // the view.
    static plat::AffineTransform drawn(const std::shared_ptr<plat::ViewController>& controller)
    {
        return controller->view()->layer()->presentationLayer()->transform();
    }

    std::shared_ptr<plat::View> container = plat::View::create({ 0, 0, 400, 300 });
    std::shared_ptr<plat::ViewController> from = plat::ViewController::create();
    std::shared_ptr<plat::ViewController> to = plat::ViewController::create();
    std::shared_ptr<NBAnimationTransitionController> animator = NBAnimationTransitionController::create();
    // Empty until the context completes, then true for finished or false for cancelled; the loop
    // clears it so that one case can't pass on the result of the last.
    std::optional<bool> completed;
};

TEST_F(NBAnimationTransitionControllerTest, SlidesBothScreensAlongTheDirectionLinearlyAndCleansUp)
{
    EXPECT_TRUE(animator->viewControllersInTransition().empty());
    EXPECT_FALSE(animator->isProcessing());
    EXPECT_EQ(animator->transitionDuration(nullptr), 0.3);
    // Offsets are one full container size, with y growing downwards. For Down the new screen
    // starts 300 above and the old one ends 300 below, so both move the same way.
    const struct {
        std::int32_t direction;
        plat::Point destinationStart;
        plat::Point sourceEnd;
    } cases[] = {
        { NBSwipeDirectionDown, { 0, -300 }, { 0, 300 } },
        { NBSwipeDirectionUp, { 0, 300 }, { 0, -300 } },
        { NBSwipeDirectionRight, { -400, 0 }, { 400, 0 } },
        { NBSwipeDirectionLeft, { 400, 0 }, { -400, 0 } },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.direction);
        completed.reset();
        animator->setInitialDirection(item.direction);
        auto context = makeContext(false);
        animator->animateTransition(context);
        EXPECT_TRUE(animator->isProcessing());
        EXPECT_EQ(to->view()->superview(), container);
        EXPECT_EQ(animator->transitionContext(), context);
        EXPECT_EQ(animator->viewControllersInTransition(), (std::vector<std::shared_ptr<plat::ViewController>> { to, from }));
        EXPECT_NEAR(drawn(to).tx, item.destinationStart.x, 1e-6);
        EXPECT_NEAR(drawn(to).ty, item.destinationStart.y, 1e-6);
        advance(0.15); // linear: half way at half the time
        EXPECT_NEAR(drawn(to).tx, item.destinationStart.x / 2, 0.5);
        EXPECT_NEAR(drawn(from).ty, item.sourceEnd.y / 2, 0.5);
        EXPECT_NEAR(drawn(from).tx, item.sourceEnd.x / 2, 0.5);
        // 0.15 + 0.16 = 0.31 s, just past the duration of 0.3 s.
        advance(0.16);
        EXPECT_EQ(completed, true);
        EXPECT_FALSE(animator->isProcessing());
        EXPECT_EQ(from->view()->transform(), plat::AffineTransform::identity());
        EXPECT_EQ(to->view()->transform(), plat::AffineTransform::identity());
        // The context stays after the end.
        EXPECT_EQ(animator->transitionContext(), context);
        // Takes the new screen out again, so the next case has to show its insertion anew.
        to->view()->removeFromSuperview();
    }
}

TEST_F(NBAnimationTransitionControllerTest, ACancelledInteractiveTransitionTakesTheNewScreenAwayAndResetsBothOffsets)
{
    animator->setInitialDirection(NBSwipeDirectionLeft);
    auto interaction = plat::PercentDrivenInteractiveTransition::create();
    auto context = makeContext(true);
    interaction->startInteractiveTransition(context);
    interaction->updateInteractiveTransition(0.5);
    // Longer than the whole 0.3 s, yet the screens must stay at half way, 400 * 0.5 = 200: the
    // percentage drives the slide, not the clock.
    advance(0.5);
    EXPECT_NEAR(drawn(to).tx, 200, 0.5);
    EXPECT_NEAR(drawn(from).tx, -200, 0.5);
    EXPECT_TRUE(animator->isProcessing());
    interaction->cancelInteractiveTransition();
    // Slightly more than 0.15 s, the half of the duration that has to be run back.
    advance(0.16);
    EXPECT_EQ(completed, false);
    EXPECT_FALSE(animator->isProcessing());
    EXPECT_EQ(to->view()->superview(), nullptr);
    EXPECT_EQ(to->view()->transform(), plat::AffineTransform::identity());
    EXPECT_EQ(from->view()->transform(), plat::AffineTransform::identity());
    EXPECT_EQ(drawn(from), plat::AffineTransform::identity());
    EXPECT_EQ(from->view()->superview(), container);
}
