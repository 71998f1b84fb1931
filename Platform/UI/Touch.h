#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Graphics/Geometry.h"

#include <memory>
#include <vector>

namespace plat {

class GestureRecognizer;
class View;
class Window;

/// One finger on the screen, from touch-down to lift (or cancel). Locations are kept in window
/// coordinates; `locationInView(nullptr)` answers them as they are.
class Touch {
public:
    enum class Phase { Began, Moved, Stationary, Ended, Cancelled };

    Touch(std::shared_ptr<Window> window, Point location, TimeInterval timestamp, int tapCount);

    Phase phase() const { return m_phase; }
    TimeInterval timestamp() const { return m_timestamp; }
    int tapCount() const { return m_tapCount; }
    /// The view hit at touch-down; touches stay with it as they move.
    std::shared_ptr<View> view() const { return m_view.lock(); }
    std::shared_ptr<Window> window() const { return m_window.lock(); }

    Point locationInView(const View* view) const;
    Point previousLocationInView(const View* view) const;
    Point locationInWindow() const { return m_location; }

    /// Moves the touch (for the window's event delivery).
    void update(Phase phase, Point location, TimeInterval timestamp);
    void setView(std::weak_ptr<View> view) { m_view = std::move(view); }

    /// The recognizers this touch is delivered to, fixed at touch-down.
    std::vector<std::weak_ptr<GestureRecognizer>> recognizers;
    /// Set once a recognizer took the touch from its view (the view got `touchesCancelled`).
    bool isTakenFromView() const { return m_takenFromView; }
    void markTakenFromView() { m_takenFromView = true; }

private:
    std::weak_ptr<Window> m_window;
    std::weak_ptr<View> m_view;
    Point m_location;
    Point m_previous;
    TimeInterval m_timestamp;
    int m_tapCount;
    Phase m_phase { Phase::Began };
    bool m_takenFromView { false };
};

}
