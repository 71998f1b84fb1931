#pragma once

#include "Platform/Graphics/Color.h"
#include "Platform/UI/LongPressGestureRecognizer.h"

#include <memory>
#include <optional>

namespace plat {
class ViewController;
}

/// The long press on a card's reorder handle (0.05 s). It knows its card and switches the card's
/// reorder look: a black background at half alpha, and back to the colour and alpha the card had
/// when it was handed to the recognizer. Main thread only.
class NBReorderGestureRecognizer : public plat::LongPressGestureRecognizer {
public:
    static constexpr double MinimumPressDuration = 0.05;
    static constexpr double ReorderModeAnimationDuration = 0.5;
    static constexpr double ReorderModeAlpha = 0.5;

    static std::shared_ptr<NBReorderGestureRecognizer> create();

    std::shared_ptr<plat::ViewController> viewControllerToMove() const { return m_viewControllerToMove.lock(); }
    /// Keeps the card weakly and records its view's alpha and background colour (loading the view).
    void setViewControllerToMove(const std::shared_ptr<plat::ViewController>& card);
    const std::optional<plat::Color>& originalBackgroundColor() const { return m_originalBackgroundColor; }
    double originalAlpha() const { return m_originalAlpha; }
    bool isReorderModeEnabled() const { return m_reorderModeEnabled; }

    /// Animates the card into (true) or out of (false) its reorder look over 0.5 s. `expand` has
    /// no visible effect.
    void enableReorderMode(bool enable, bool expand);

protected:
    NBReorderGestureRecognizer();

private:
    std::weak_ptr<plat::ViewController> m_viewControllerToMove;
    std::optional<plat::Color> m_originalBackgroundColor;
    double m_originalAlpha { 1 };
    bool m_reorderModeEnabled { false };
};
