/*
 * Runs a navigation controller with an animator supplied by its delegate and checks the stack, the
 * views and the drawn positions at chosen moments. The delegate also hands out an interaction
 * object when a test sets one; the transition then follows a percentage instead of the clock.
 * Without it, push and pop change the stack at once, while an interactive push changes it on
 * completion. Time moves only through advance(), so the offsets can be worked out exactly. The
 * last test is separate and covers how alpha is drawn.
 */
#include "Platform/UI/NavigationController.h"

#include "Platform/Graphics/Image.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/LayerRenderer.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewControllerTransitioning.h"
#include "Platform/UI/Window.h"
#include "tests/Support/ManualClockTest.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

// Slides the coming view in from the right, linearly over 0.3 s, as a tablet's animator does.
class NavTransitionSlideAnimator : public ViewControllerAnimatedTransitioning {
public:
    // Must equal the duration given to View::animate; the times in the tests are worked out from
    // 0.3 s.
    TimeInterval transitionDuration(const ViewControllerContextTransitioning*) const override { return 0.3; }
    void animateTransition(const std::shared_ptr<ViewControllerContextTransitioning>& context) override
    {
        ++started;
        auto toView = context->toViewController()->view();
        context->containerView()->addSubview(toView);
        const double width = toView->bounds().width();
        // Set outside the animation block, so the view starts one full width to the right, 400
        // points in this window. The operation is not looked at: on a pop it is the root's view
        // that slides in.
        toView->setTransform(AffineTransform::makeTranslation(width, 0));
        View::animate(0.3, 0, { .curve = AnimationCurve::Linear }, [&] { toView->setTransform(AffineTransform::identity()); },
            [context, toView](bool) {
                // A cancelled transition undoes the animator's own changes, the transform and the
                // added view, before it reports completion. The block runs after animateTransition
                // has returned, so it holds the context and the view by value.
                if (context->transitionWasCancelled()) {
                    toView->setTransform(AffineTransform::identity());
                    toView->removeFromSuperview();
                }
                context->completeTransition(!context->transitionWasCancelled());
            });
    }
    // Shows whether a refused push started a second animation.
    int started { 0 };
};

class NavTransitionDelegate : public NavigationControllerDelegate {
public:
    std::shared_ptr<ViewControllerAnimatedTransitioning> animationControllerForOperation(NavigationController&, NavigationOperation operation,
        const std::shared_ptr<ViewController>&, const std::shared_ptr<ViewController>&) override
    {
        operations.push_back(operation);
        return animator;
    }
    std::shared_ptr<ViewControllerInteractiveTransitioning> interactionControllerForAnimationController(NavigationController&,
        ViewControllerAnimatedTransitioning&) override
    {
        return interaction;
    }
    std::shared_ptr<NavTransitionSlideAnimator> animator = std::make_shared<NavTransitionSlideAnimator>();
    // Null leaves the transition to the clock. A test that wants to hold one sets this before the
    // push or pop, because the delegate is asked when the transition begins.
    std::shared_ptr<PercentDrivenInteractiveTransition> interaction;
    std::vector<NavigationOperation> operations;
};

class NavigationTransitionTest : public veldrin::test::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        navigation->setDelegate(delegate);
        advance(0);
    }
    // Takes the shift from the presentation layer, which has the in-between values of a running
    // animation: 400 is fully off to the right, 0 is in place.
    double drawnOffset(const std::shared_ptr<ViewController>& controller) const
    {
        return controller->view()->layer()->presentationLayer()->transform().tx;
    }
    std::shared_ptr<Window> window = Window::create({ 0, 0, 400, 300 });
    std::shared_ptr<ViewController> root = ViewController::create();
    std::shared_ptr<ViewController> next = ViewController::create();
    std::shared_ptr<NavigationController> navigation = NavigationController::create(root);
    std::shared_ptr<NavTransitionDelegate> delegate = std::make_shared<NavTransitionDelegate>();
};

TEST_F(NavigationTransitionTest, WithoutAnAnimatorTheBuiltInSlideRuns)
{
    delegate->animator = nullptr;
    navigation->pushViewController(next, true);
    EXPECT_EQ(navigation->topViewController(), next);
    // The built-in slide has no transition context, so this stays null even while the views move.
    EXPECT_EQ(navigation->runningTransition(), nullptr);
    advance(0.15);
    EXPECT_GT(next->view()->layer()->presentationLayer()->frame().origin.x, 0);
    advance(0.2);
    EXPECT_EQ(root->view()->superview(), nullptr);
}

TEST_F(NavigationTransitionTest, AnAnimatorOnTheClockChangesTheStackAtOnceAndCompletesAfterItsDuration)
{
    navigation->pushViewController(next, true);
    ASSERT_EQ(delegate->operations, std::vector { NavigationOperation::Push });
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    EXPECT_NE(navigation->runningTransition(), nullptr);
    advance(0.15);
    // Half of 0.3 s on a linear curve: 400 × (1 - 0.15 / 0.3) = 200. The old screen's view stays
    // in place until completion.
    EXPECT_NEAR(drawnOffset(next), 200, 1);
    EXPECT_NE(root->view()->superview(), nullptr);
    // 0.15 + 0.16 = 0.31 s, just past the end.
    advance(0.16);
    EXPECT_EQ(navigation->runningTransition(), nullptr);
    EXPECT_EQ(root->view()->superview(), nullptr);
    EXPECT_EQ(next->parentViewController(), navigation);

    navigation->popViewController(true);
    EXPECT_EQ(delegate->operations.back(), NavigationOperation::Pop);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    // The stack shrank at once, but the popped screen keeps its view and parent until the
    // animation completes.
    advance(0.31);
    EXPECT_EQ(next->view()->superview(), nullptr);
    EXPECT_EQ(next->parentViewController(), nullptr);
}

TEST_F(NavigationTransitionTest, AnInteractivePushIsHeldWhereTheFingerIsAndFinishesInTheRemainingShare)
{
    delegate->interaction = PercentDrivenInteractiveTransition::create();
    navigation->pushViewController(next, true);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    delegate->interaction->updateInteractiveTransition(0.5);
    advance(1.0); // the clock does not move a held transition
    EXPECT_NEAR(drawnOffset(next), 200, 1);
    delegate->interaction->updateInteractiveTransition(1.7); // clamped
    advance(0);
    EXPECT_NEAR(drawnOffset(next), 0, 1);
    // Reaching 1 did not complete the transition: while it is held, the share may still go back.
    // 400 × (1 - 0.25) = 300.
    delegate->interaction->updateInteractiveTransition(0.25);
    advance(0);
    EXPECT_NEAR(drawnOffset(next), 300, 1);

    navigation->pushViewController(ViewController::create(), true); // refused while one runs
    delegate->interaction->finishInteractiveTransition();
    // A share of 0.75 is left, which takes 0.75 × 0.3 = 0.225 s. After 0.15 s the share is 0.25 +
    // 0.5 = 0.75, so the offset is 100; the further 0.08 s passes the end, and only then does the
    // stack grow.
    advance(0.15);
    EXPECT_NEAR(drawnOffset(next), 100, 1);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    advance(0.08);
    EXPECT_EQ(navigation->viewControllers(), (std::vector<std::shared_ptr<ViewController>> { root, next }));
    EXPECT_FALSE(delegate->animator->started > 1);
    EXPECT_EQ(root->view()->superview(), nullptr);
    EXPECT_EQ(next->parentViewController(), navigation);
}

TEST_F(NavigationTransitionTest, ACancelledInteractivePopRunsBackAndLeavesBothScreensAsTheyWere)
{
    navigation->pushViewController(next, false);
    advance(0);
    delegate->interaction = PercentDrivenInteractiveTransition::create();
    auto popped = navigation->popViewController(true);
    // The screen is returned when the pop begins, so the return value does not mean that it has
    // left the stack.
    EXPECT_EQ(popped, next);
    delegate->interaction->updateInteractiveTransition(0.6);
    advance(0);
    // The root's view is the one coming in: 400 × (1 - 0.6) = 160.
    EXPECT_NEAR(drawnOffset(root), 160, 1);
    delegate->interaction->cancelInteractiveTransition();
    // Running back from 0.6 takes 0.6 × 0.3 = 0.18 s. After half of that the share is 0.3 and the
    // offset 400 × 0.7 = 280.
    advance(0.09);
    EXPECT_NEAR(drawnOffset(root), 280, 1);
    // Held here because the controller drops its context on completion, and isComplete() is read
    // after that.
    auto context = navigation->runningTransition();
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(context->transitionWasCancelled());
    advance(0.1);
    EXPECT_TRUE(context->isComplete());
    EXPECT_EQ(navigation->runningTransition(), nullptr);
    EXPECT_EQ(navigation->viewControllers(), (std::vector<std::shared_ptr<ViewController>> { root, next }));
    EXPECT_EQ(next->parentViewController(), navigation);
    EXPECT_EQ(next->view()->superview(), navigation->view());
    EXPECT_EQ(root->view()->superview(), nullptr);
    EXPECT_EQ(root->view()->transform(), AffineTransform::identity());
}

// A cross-fade that overshoots (a swipe pulled past its end or back past its start) hands views
// alphas outside 0...1: they draw as fully shown or not at all.
TEST_F(NavigationTransitionTest, AlphaOutsideZeroToOneDrawsClamped)
{
    // Pure red over opaque black gives a red channel equal to the alpha in effect, so 1.6 must
    // read as 1 and -0.4 as 0. The result stays opaque because of the black view behind.
    const struct {
        double alpha;
        double red;
    } cases[] = { { 1.6, 1.0 }, { 1.0, 1.0 }, { -0.4, 0.0 }, { 0.5, 0.5 } };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.alpha);
        auto back = View::create({ 0, 0, 20, 20 });
        back->setBackgroundColor(Color::black());
        auto front = View::create({ 0, 0, 20, 20 });
        front->setBackgroundColor(Color::fromRGB(1, 0, 0));
        front->setAlpha(item.alpha);
        back->addSubview(front);
        auto image = LayerRenderer::snapshot(*back->layer(), 1);
        const Color drawn = image->colorAt({ 10, 10 });
        EXPECT_NEAR(drawn.red, item.red, 0.02);
        EXPECT_NEAR(drawn.alpha, 1.0, 0.02);
    }
}

}
