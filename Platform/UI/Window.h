#pragma once

#include "Platform/UI/Touch.h"
#include "Platform/UI/View.h"

#include <map>

namespace plat {

class ViewController;

/// The root of a view tree on the screen: it shows its root view controller's view, holds the
/// key status, and turns raw finger events into touches delivered through hit testing to gesture
/// recognizers and views.
///
/// Windows start hidden; `makeKeyAndVisible` shows one and makes it the key window. The visible
/// windows are drawn in order of `windowLevel` (then of showing). A layout pass over the visible
/// windows runs on the run loop after any view asks for layout.
class Window : public View {
public:
    /// A window covering the main screen unless a frame is given.
    static std::shared_ptr<Window> create();
    static std::shared_ptr<Window> create(const Rect& frame);
    explicit Window(const Rect& frame);
    ~Window() override;

    std::shared_ptr<ViewController> rootViewController() const { return m_rootViewController; }
    /// Shows the controller's view filling the window (replacing the previous root's view).
    void setRootViewController(std::shared_ptr<ViewController>);

    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;
    static std::shared_ptr<Window> keyWindow();
    /// The visible windows, lowest level first.
    static std::vector<std::shared_ptr<Window>> windows();
    double windowLevel() const { return m_windowLevel; }
    void setWindowLevel(double level) { m_windowLevel = level; }

    // Raw finger events in window coordinates; `finger` tells simultaneous fingers apart.
    void touchDown(Point location, int finger = 0);
    void touchMove(Point location, int finger = 0);
    void touchUp(Point location, int finger = 0);
    void touchCancel(int finger = 0);
    bool hasActiveTouches() const { return !m_touches.empty(); }

    /// Called for each touch-down after hit testing, before delivery (a tap-detecting window
    /// listens here).
    virtual void didReceiveTouch(const std::shared_ptr<Touch>&) { }

    /// Asks for a layout pass of every visible window on the next run-loop pass.
    static void scheduleLayoutPass();
    /// Lays out every visible window, then posts `DidLayoutNotification` (no object) when any
    /// layer's geometry or looks changed since it was last posted: views may have moved into or
    /// out of sight by a change of their ancestors' frames.
    static void layoutVisibleWindows();
    static constexpr const char* DidLayoutNotification = "PlatWindowDidLayoutNotification";

private:
    void deliver(const std::shared_ptr<Touch>& touch, Touch::Phase phase);

    std::shared_ptr<ViewController> m_rootViewController;
    double m_windowLevel { 0 };
    std::map<int, std::shared_ptr<Touch>> m_touches;
    Point m_lastTapLocation;
    TimeInterval m_lastTapTime { -1000 };
    int m_lastTapCount { 0 };
};

}
