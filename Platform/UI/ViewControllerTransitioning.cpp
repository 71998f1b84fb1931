/*
 * Carries a custom transition from start to end, either by the animator alone or scrubbed by hand.
 * The percent-driven object starts the animator with its animations held, moves them to the time
 * matching the latest fraction, then releases them forwards or backwards. The context records
 * whether the transition was cancelled and runs its completion at most once.
 */
#include "Platform/UI/ViewControllerTransitioning.h"

#include "Platform/UI/View.h"
#include "Platform/UI/ViewController.h"

#include <algorithm>

namespace plat {

std::shared_ptr<ViewControllerContextTransitioning> ViewControllerContextTransitioning::create(std::shared_ptr<View> container,
    std::shared_ptr<ViewController> from, std::shared_ptr<ViewController> to, std::shared_ptr<ViewControllerAnimatedTransitioning> animator,
    bool interactive, Completion completion)
{
    return std::make_shared<ViewControllerContextTransitioning>(std::move(container), std::move(from), std::move(to), std::move(animator),
        interactive, std::move(completion));
}

ViewControllerContextTransitioning::ViewControllerContextTransitioning(std::shared_ptr<View> container, std::shared_ptr<ViewController> from,
    std::shared_ptr<ViewController> to, std::shared_ptr<ViewControllerAnimatedTransitioning> animator, bool interactive, Completion completion)
    : m_container(std::move(container))
    , m_from(std::move(from))
    , m_to(std::move(to))
    , m_animator(std::move(animator))
    , m_completion(std::move(completion))
    , m_interactive(interactive)
{
}

void ViewControllerContextTransitioning::completeTransition(bool didComplete)
{
    if (m_complete)
        return;
    // Set before the callback, so a nested call from inside the completion returns at once.
    m_complete = true;
    // The completion may drop the last owner of this context.
    auto completion = std::move(m_completion);
    if (completion)
        completion(didComplete);
}

std::shared_ptr<PercentDrivenInteractiveTransition> PercentDrivenInteractiveTransition::create()
{
    return std::make_shared<PercentDrivenInteractiveTransition>();
}

void PercentDrivenInteractiveTransition::startInteractiveTransition(const std::shared_ptr<ViewControllerContextTransitioning>& context)
{
    auto animator = context ? context->animator() : nullptr;
    // A second start is ignored, as is one whose context is null or whose weakly held animator has
    // gone.
    if (m_context || !animator)
        return;
    m_context = context;
    m_duration = animator->transitionDuration(context.get());
    m_held = Layer::holdAnimationsAddedDuring([&] { animator->animateTransition(context); });
    // An update made before the start has only stored its fraction, which is applied here: 0.4 of
    // a 0.5 s transition puts each animation at 0.2 s.
    for (auto& held : m_held)
        Layer::setHeldAnimationTime(held, m_percent * m_duration);
}

void PercentDrivenInteractiveTransition::updateInteractiveTransition(double percentComplete)
{
    // After release the animations run by themselves, so late updates must not pull them back.
    if (m_released)
        return;
    // A drag past the end, say 1.3, is held at 1.0.
    m_percent = std::clamp(percentComplete, 0.0, 1.0);
    for (auto& held : m_held)
        Layer::setHeldAnimationTime(held, m_percent * m_duration);
}

void PercentDrivenInteractiveTransition::finishInteractiveTransition() { release(false); }

void PercentDrivenInteractiveTransition::cancelInteractiveTransition() { release(true); }

void PercentDrivenInteractiveTransition::release(bool backwards)
{
    // Only the first finish or cancel counts; one that comes before the start does nothing and
    // leaves the object usable.
    if (m_released || !m_context)
        return;
    m_released = true;
    // The cancel flag must be set before the animations resume, because the animator reads it when
    // they end to tell the context how the transition went.
    if (backwards)
        m_context->cancelInteractiveTransition();
    else
        m_context->finishInteractiveTransition();
    auto held = std::move(m_held);
    for (auto& animation : held)
        Layer::resumeHeldAnimation(animation, backwards);
}

}
