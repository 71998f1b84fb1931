/*
 * Slides two screens past each other for a navigation transition, using translation transforms
 * only. The direction has to be set before animateTransition runs, since it is read once there and
 * decides both the incoming view's start and the outgoing view's end. The completion block
 * restores the transforms, reports the outcome to the context and then clears the processing flag.
 */
#include "ViewControllers/Tablet/NBAnimationTransitionController.h"

#include "Platform/UI/View.h"
#include "Platform/UI/ViewController.h"
#include "ViewControllers/Tablet/NBSwipeDirection.h"

namespace {

// Where a view of size `size` stands off screen on the side a swipe in `direction` comes from
// (`entering`) or goes to.
plat::AffineTransform nbTransitionOffset(std::int32_t direction, plat::Size size, bool entering)
{
    // For a left swipe with a width of 1000, the entering view starts at -(-1) * 1000 = +1000,
    // beyond the right edge, and the leaving view ends at -1000.
    const double sign = entering ? -1 : 1;
    switch (direction) {
    case NBSwipeDirectionDown: return plat::AffineTransform::makeTranslation(0, sign * size.height);
    case NBSwipeDirectionUp: return plat::AffineTransform::makeTranslation(0, -sign * size.height);
    case NBSwipeDirectionRight: return plat::AffineTransform::makeTranslation(sign * size.width, 0);
    case NBSwipeDirectionLeft: return plat::AffineTransform::makeTranslation(-sign * size.width, 0);
    default: return plat::AffineTransform::identity();
    }
}

}

std::shared_ptr<NBAnimationTransitionController> NBAnimationTransitionController::create()
{
    return std::make_shared<NBAnimationTransitionController>(CreationKey {});
}

std::vector<std::shared_ptr<plat::ViewController>> NBAnimationTransitionController::viewControllersInTransition() const
{
    std::vector<std::shared_ptr<plat::ViewController>> controllers;
    if (!m_transitionContext)
        return controllers;
    if (auto to = m_transitionContext->toViewController())
        controllers.push_back(to);
    if (auto from = m_transitionContext->fromViewController())
        controllers.push_back(from);
    return controllers;
}

void NBAnimationTransitionController::animateTransition(const std::shared_ptr<plat::ViewControllerContextTransitioning>& context)
{
    if (!context || !context->toViewController() || !context->fromViewController())
        return;
    m_transitionContext = context;
    m_processing = true;
    auto toView = context->toViewController()->view();
    auto fromView = context->fromViewController()->view();
    context->containerView()->addSubview(toView);
    const std::int32_t direction = m_initialDirection;
    // Placed without animation so that the jump to the off-screen start is not itself animated.
    plat::View::performWithoutAnimation([&] { toView->setTransform(nbTransitionOffset(direction, toView->bounds().size, true)); });
    // The completion holds the controller weakly but the context and views strongly, so the
    // transition still completes if the controller is gone.
    std::weak_ptr<NBAnimationTransitionController> weakSelf = weak_from_this();
    plat::View::animate(transitionDuration(context.get()), 0, { .curve = plat::AnimationCurve::Linear },
        [&] {
            toView->setTransform(plat::AffineTransform::identity());
            fromView->setTransform(nbTransitionOffset(direction, fromView->bounds().size, false));
        },
        [weakSelf, context, toView, fromView](bool) {
            plat::View::performWithoutAnimation([&] {
                // Without this reset the old view would keep its off-screen offset and be
                // displaced when shown again.
                fromView->setTransform(plat::AffineTransform::identity());
                // On cancellation the old screen stays, so the new view is taken back out of the
                // container.
                if (context->transitionWasCancelled()) {
                    toView->setTransform(plat::AffineTransform::identity());
                    toView->removeFromSuperview();
                }
            });
            context->completeTransition(!context->transitionWasCancelled());
            if (auto self = weakSelf.lock())
                self->m_processing = false;
        });
}
