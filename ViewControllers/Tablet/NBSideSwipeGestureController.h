#pragma once

#include "Platform/UI/GestureRecognizer.h"

#include <memory>

namespace plat {
class PanGestureRecognizer;
class ViewController;
}

/// Lets a target view's left edge follow a horizontal drag on a source view that starts near that
/// edge, its right edge staying on the source's right edge. Nothing in the app makes one. The
/// controllers are held strongly (the caller keeps this object). Main thread only.
class NBSideSwipeGestureController final : public plat::GestureRecognizerDelegate
    , public std::enable_shared_from_this<NBSideSwipeGestureController> {
public:
    /// How near the target's left edge a drag must start.
    static constexpr double EdgeDistance = 20;

    static std::shared_ptr<NBSideSwipeGestureController> create(std::shared_ptr<plat::ViewController> source,
        std::shared_ptr<plat::ViewController> target);

    const std::shared_ptr<plat::ViewController>& sourceController() const { return m_sourceController; }
    const std::shared_ptr<plat::ViewController>& targetController() const { return m_targetController; }
    const std::shared_ptr<plat::PanGestureRecognizer>& gestureRecognizer() const { return m_gestureRecognizer; }

    void handleGesture(plat::GestureRecognizer& recognizer);
    /// The target's frame for a finger at `x` in the source view.
    void followFinger(double x);

    // plat::GestureRecognizerDelegate
    bool shouldReceiveTouch(plat::GestureRecognizer&, const plat::Touch& touch) override;
    bool shouldRecognizeSimultaneously(plat::GestureRecognizer&, plat::GestureRecognizer&) override { return true; }

    struct CreationKey { };
    NBSideSwipeGestureController(CreationKey, std::shared_ptr<plat::ViewController> source, std::shared_ptr<plat::ViewController> target);

private:
    std::shared_ptr<plat::ViewController> m_sourceController;
    std::shared_ptr<plat::ViewController> m_targetController;
    std::shared_ptr<plat::PanGestureRecognizer> m_gestureRecognizer;
};
