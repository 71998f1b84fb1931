#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/UI/Layer.h"

#include <functional>
#include <memory>
#include <vector>

namespace plat {

class View;
class ViewController;
class ViewControllerAnimatedTransitioning;

/// What a custom push or pop tells its animator: the container to animate in, the controller
/// going away and the one coming, and how it ends. The animator calls `completeTransition` once,
/// after its animations, with `!transitionWasCancelled()`; the navigation controller changes its
/// stack (for an interactive transition) or undoes the start (cancelled) then. Main thread only.
class ViewControllerContextTransitioning {
public:
    using Completion = std::function<void(bool didComplete)>;
    static std::shared_ptr<ViewControllerContextTransitioning> create(std::shared_ptr<View> container,
        std::shared_ptr<ViewController> from, std::shared_ptr<ViewController> to,
        std::shared_ptr<ViewControllerAnimatedTransitioning> animator, bool interactive, Completion completion);
    ViewControllerContextTransitioning(std::shared_ptr<View> container, std::shared_ptr<ViewController> from,
        std::shared_ptr<ViewController> to, std::shared_ptr<ViewControllerAnimatedTransitioning> animator, bool interactive,
        Completion completion);

    const std::shared_ptr<View>& containerView() const { return m_container; }
    const std::shared_ptr<ViewController>& fromViewController() const { return m_from; }
    const std::shared_ptr<ViewController>& toViewController() const { return m_to; }
    /// Held weakly: animators keep their last context.
    std::shared_ptr<ViewControllerAnimatedTransitioning> animator() const { return m_animator.lock(); }
    bool isInteractive() const { return m_interactive; }
    bool transitionWasCancelled() const { return m_cancelled; }
    /// Said by the interaction controller when the user lets go.
    void finishInteractiveTransition() { m_cancelled = false; }
    void cancelInteractiveTransition() { m_cancelled = true; }
    /// The end of the transition; later calls change nothing.
    void completeTransition(bool didComplete);
    bool isComplete() const { return m_complete; }

private:
    std::shared_ptr<View> m_container;
    std::shared_ptr<ViewController> m_from;
    std::shared_ptr<ViewController> m_to;
    std::weak_ptr<ViewControllerAnimatedTransitioning> m_animator;
    Completion m_completion;
    bool m_interactive { false };
    bool m_cancelled { false };
    bool m_complete { false };
};

/// Animates one push or pop: places the coming controller's view in the container and animates
/// both views, then completes the context.
class ViewControllerAnimatedTransitioning {
public:
    virtual ~ViewControllerAnimatedTransitioning() = default;
    virtual TimeInterval transitionDuration(const ViewControllerContextTransitioning*) const = 0;
    virtual void animateTransition(const std::shared_ptr<ViewControllerContextTransitioning>&) = 0;
};

/// Drives an animator's transition by hand (a finger), in place of the clock.
class ViewControllerInteractiveTransitioning {
public:
    virtual ~ViewControllerInteractiveTransitioning() = default;
    virtual void startInteractiveTransition(const std::shared_ptr<ViewControllerContextTransitioning>&) = 0;
};

/// Holds the animator's view animations at the fraction `updateInteractiveTransition` gives
/// (clamped to 0...1); `finishInteractiveTransition` runs them on to their end and
/// `cancelInteractiveTransition` runs them back to their start, each in the remaining share of
/// the duration; the animator's own completion then completes the context with the cancel flag.
/// One transition per object.
class PercentDrivenInteractiveTransition : public ViewControllerInteractiveTransitioning {
public:
    static std::shared_ptr<PercentDrivenInteractiveTransition> create();

    void startInteractiveTransition(const std::shared_ptr<ViewControllerContextTransitioning>&) override;
    void updateInteractiveTransition(double percentComplete);
    void finishInteractiveTransition();
    void cancelInteractiveTransition();
    double percentComplete() const { return m_percent; }
    TimeInterval duration() const { return m_duration; }

private:
    void release(bool backwards);

    std::shared_ptr<ViewControllerContextTransitioning> m_context;
    std::vector<Layer::HeldAnimation> m_held;
    TimeInterval m_duration { 0 };
    double m_percent { 0 };
    bool m_released { false };
};

}
