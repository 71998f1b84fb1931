#pragma once

#include "Platform/UI/ViewControllerTransitioning.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace plat {
class ViewController;
}

/// Animates every push and pop of the tablet's swipe navigation: the old screen slides out and
/// the new one in along `initialDirection`, linearly over 0.3 s, by translation transforms. The
/// navigation (a button, or a swipe through its interactive transition) sets the direction first.
/// `processing` covers the whole animation and keeps new swipes from beginning. Main thread only.
class NBAnimationTransitionController : public plat::ViewControllerAnimatedTransitioning,
                                        public std::enable_shared_from_this<NBAnimationTransitionController> {
public:
    static constexpr plat::TimeInterval Duration = 0.3;

    static std::shared_ptr<NBAnimationTransitionController> create();

    std::int32_t initialDirection() const { return m_initialDirection; }
    void setInitialDirection(std::int32_t direction) { m_initialDirection = direction; }
    bool isProcessing() const { return m_processing; }
    void setProcessing(bool processing) { m_processing = processing; }
    /// The context of the last transition; kept after it ends.
    const std::shared_ptr<plat::ViewControllerContextTransitioning>& transitionContext() const { return m_transitionContext; }
    /// The stored context's destination screen, then its source screen, each only when present.
    std::vector<std::shared_ptr<plat::ViewController>> viewControllersInTransition() const;

    plat::TimeInterval transitionDuration(const plat::ViewControllerContextTransitioning*) const override { return Duration; }
    void animateTransition(const std::shared_ptr<plat::ViewControllerContextTransitioning>& context) override;

private:
    struct CreationKey { };

public:
    explicit NBAnimationTransitionController(CreationKey) { }

private:
    std::int32_t m_initialDirection { 0 };
    bool m_processing { false };
    std::shared_ptr<plat::ViewControllerContextTransitioning> m_transitionContext;
};
