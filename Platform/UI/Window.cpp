/*
 * Keeps track of the windows on screen, lays them out, and carries fingers from press to release.
 * A registry shared by all windows holds the visible ones, the key window and the state of the
 * pending layout pass. Showing a window or changing its root drives the controllers' appearance,
 * with the end of each appearance posted to the main run loop. A press creates a touch and settles
 * its view and recognizers; later events find that touch by finger number and go through the same
 * `deliver`.
 */
#include "Platform/UI/Window.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/GestureRecognizer.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/ViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace plat {

namespace {

struct Registry {
    // In order of showing, which `windows` relies on for equal levels. The references are weak, so
    // being listed keeps no window alive.
    std::vector<std::weak_ptr<Window>> visible;
    std::weak_ptr<Window> key;
    // True from the posting of a pass until it starts, so many requests in between share one pass.
    bool layoutScheduled { false };
    // The layers' composition generation when `DidLayoutNotification` was last posted.
    std::optional<std::uint64_t> layoutToldAt;
};

Registry& windowRegistry()
{
    // Never destroyed: windows may go while the static objects are torn down at exit.
    static auto* registry = new Registry;
    return *registry;
}

// Hiding a window does not touch the list; its entry goes the next time this runs.
void prune()
{
    auto& list = windowRegistry().visible;
    list.erase(std::remove_if(list.begin(), list.end(), [](auto& w) {
        auto window = w.lock();
        return !window || window->isHidden();
    }),
        list.end());
}

}

std::shared_ptr<Window> Window::create() { return std::make_shared<Window>(Screen::mainBounds()); }
std::shared_ptr<Window> Window::create(const Rect& frame) { return std::make_shared<Window>(frame); }

Window::Window(const Rect& frame)
    : View(frame)
{
    // `makeKeyAndVisible` does its work only on a hidden window, so a new one has to start that
    // way.
    setHidden(true);
}

Window::~Window() = default;

void Window::setRootViewController(std::shared_ptr<ViewController> controller)
{
    if (m_rootViewController == controller)
        return;
    bool onScreen = !isHidden();
    // Keeps the outgoing controller alive to the end of its transition, even if one of its
    // callbacks changes the root.
    auto old = m_rootViewController;
    if (old) {
        if (onScreen)
            old->beginAppearanceTransition(false, false);
        if (old->isViewLoaded())
            old->view()->removeFromSuperview();
        if (onScreen)
            old->endAppearanceTransition();
    }
    m_rootViewController = std::move(controller);
    if (!m_rootViewController)
        return;
    auto rootView = m_rootViewController->view();
    // A root changed inside an animation block would otherwise be seen growing to the window's
    // size.
    View::performWithoutAnimation([&] {
        rootView->setFrame(bounds());
        rootView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    });
    if (onScreen)
        m_rootViewController->beginAppearanceTransition(true, false);
    // Index 0 puts the root's view beneath subviews that were added to the window directly.
    insertSubview(rootView, 0);
    if (onScreen) {
        // The end comes in a later turn of the run loop. The weak reference lets a root released
        // in the meantime go without it.
        std::weak_ptr<ViewController> weak = m_rootViewController;
        RunLoop::main().post([weak] {
            if (auto root = weak.lock())
                root->endAppearanceTransition();
        });
    }
}

void Window::makeKeyAndVisible()
{
    // Key status moves even to a window that is already visible; everything below is for a hidden
    // one.
    makeKeyWindow();
    if (!isHidden())
        return;
    setHidden(false);
    prune();
    auto& visible = windowRegistry().visible;
    // A window hidden and shown again with no `prune` in between is still listed, and a second
    // entry would have it laid out twice.
    bool listed = std::any_of(visible.begin(), visible.end(), [&](auto& w) { return w.lock().get() == this; });
    if (!listed)
        visible.push_back(std::static_pointer_cast<Window>(shared_from_this()));
    if (m_rootViewController) {
        m_rootViewController->beginAppearanceTransition(true, false);
        std::weak_ptr<ViewController> weak = m_rootViewController;
        RunLoop::main().post([weak] {
            if (auto root = weak.lock())
                root->endAppearanceTransition();
        });
    }
    setNeedsLayout();
    scheduleLayoutPass();
}

void Window::makeKeyWindow() { windowRegistry().key = std::static_pointer_cast<Window>(shared_from_this()); }

bool Window::isKeyWindow() const { return windowRegistry().key.lock().get() == this; }

std::shared_ptr<Window> Window::keyWindow() { return windowRegistry().key.lock(); }

// The result holds strong references and is a copy, so callers can go through it while windows are
// shown, hidden or released.
std::vector<std::shared_ptr<Window>> Window::windows()
{
    prune();
    std::vector<std::shared_ptr<Window>> result;
    for (auto& weak : windowRegistry().visible) {
        if (auto window = weak.lock())
            result.push_back(window);
    }
    // Stable, so equal levels keep their order of showing: A, B, C with levels 0, 1, 0 come out as
    // A, C, B.
    std::stable_sort(result.begin(), result.end(), [](auto& a, auto& b) { return a->windowLevel() < b->windowLevel(); });
    return result;
}

void Window::scheduleLayoutPass()
{
    if (windowRegistry().layoutScheduled)
        return;
    windowRegistry().layoutScheduled = true;
    RunLoop::main().post([] {
        // Cleared before the layout runs, so a request made during the pass posts another one and
        // is not lost.
        windowRegistry().layoutScheduled = false;
        layoutVisibleWindows();
    });
}

void Window::layoutVisibleWindows()
{
    for (auto& window : windows())
        window->layoutIfNeeded();
    // A view comes into or goes out of sight only by a change of some layer's geometry or looks:
    // frames in which only scenes drew again (in parts, as they mark them) have nothing to tell,
    // and the observers would look over the whole tree at every frame of an animated sky.
    auto& told = windowRegistry().layoutToldAt;
    // Read after the layout, so that the changes this very pass made count. The first pass finds
    // `told` empty and posts in any case.
    const std::uint64_t generation = Layer::compositionGeneration();
    if (told == generation)
        return;
    // Stored before posting: what the observers change themselves counts as new for the next pass.
    told = generation;
    NotificationCenter::defaultCenter().post(DidLayoutNotification, nullptr);
}

// MARK: Touches

void Window::touchDown(Point location, int finger)
{
    // A second press of a finger that was never lifted first cancels the old touch, so its view
    // and recognizers are not left waiting for an end.
    if (m_touches.count(finger))
        touchCancel(finger);
    TimeInterval now = Layer::currentMediaTime();
    // Time counts from the last release. After a release at 10.0 s at (100, 100), a press at 10.3
    // s at (120, 110) is about 22 points away and raises the tap count; at 10.4 s it would start
    // again from 1.
    bool repeat = now - m_lastTapTime <= 0.35 && std::hypot(location.x - m_lastTapLocation.x, location.y - m_lastTapLocation.y) <= 40;
    int tapCount = repeat ? m_lastTapCount + 1 : 1;
    auto self = std::static_pointer_cast<Window>(shared_from_this());
    auto touch = std::make_shared<Touch>(self, location, now, tapCount);
    auto hit = hitTest(location);
    touch->setView(hit);
    // Entered before the hook and the delivery, so that code called from them finds the finger
    // down and can cancel it.
    m_touches[finger] = touch;
    didReceiveTouch(touch);
    // The recognizers of the hit view and of its ancestors, nearest first.
    for (auto view = hit; view; view = view->superview()) {
        // Goes through a copy, as attaching or asking a recognizer may change the view's own list.
        for (auto& recognizer : std::vector(view->gestureRecognizers())) {
            if (!recognizer->view())
                recognizer->attach(view);
            if (recognizer->accepts(*touch))
                touch->recognizers.push_back(recognizer);
        }
    }
    deliver(touch, Touch::Phase::Began);
}

void Window::touchMove(Point location, int finger)
{
    auto it = m_touches.find(finger);
    if (it == m_touches.end())
        return;
    // Holds the touch during delivery, since a handler may cancel the finger and erase the entry.
    // The touch keeps the view hit at the press, even when the finger moves off it.
    auto touch = it->second;
    touch->update(Touch::Phase::Moved, location, Layer::currentMediaTime());
    deliver(touch, Touch::Phase::Moved);
}

void Window::touchUp(Point location, int finger)
{
    auto it = m_touches.find(finger);
    if (it == m_touches.end())
        return;
    auto touch = it->second;
    // Erased before delivery, so handlers see the finger as lifted and a new press can reuse its
    // number.
    m_touches.erase(it);
    touch->update(Touch::Phase::Ended, location, Layer::currentMediaTime());
    m_lastTapTime = touch->timestamp();
    m_lastTapLocation = location;
    m_lastTapCount = touch->tapCount();
    deliver(touch, Touch::Phase::Ended);
}

void Window::touchCancel(int finger)
{
    auto it = m_touches.find(finger);
    if (it == m_touches.end())
        return;
    auto touch = it->second;
    m_touches.erase(it);
    // A cancel carries no position of its own and repeats the last known one. It leaves the tap
    // record alone, so a cancelled touch does not count towards a double tap.
    touch->update(Touch::Phase::Cancelled, touch->locationInWindow(), Layer::currentMediaTime());
    deliver(touch, Touch::Phase::Cancelled);
}

void Window::deliver(const std::shared_ptr<Touch>& touch, Touch::Phase phase)
{
    // A handler may drop the last outside reference to the window; this one keeps it alive until
    // delivery is done.
    auto keep = shared_from_this();
    for (auto& weak : std::vector(touch->recognizers)) {
        auto recognizer = weak.lock();
        if (!recognizer)
            continue;
        switch (phase) {
        case Touch::Phase::Began: recognizer->deliverBegan(touch); break;
        case Touch::Phase::Moved:
        case Touch::Phase::Stationary: recognizer->deliverMoved(touch); break;
        case Touch::Phase::Ended: recognizer->deliverEnded(touch, false); break;
        case Touch::Phase::Cancelled: recognizer->deliverEnded(touch, true); break;
        }
    }
    auto view = touch->view();
    // Asked after the recognizers ran, so one that takes the touch in this phase already keeps
    // this phase from the view.
    if (!view || touch->isTakenFromView())
        return;
    switch (phase) {
    case Touch::Phase::Began: view->touchesBegan({ touch }); break;
    case Touch::Phase::Moved:
    case Touch::Phase::Stationary: view->touchesMoved({ touch }); break;
    case Touch::Phase::Ended: view->touchesEnded({ touch }); break;
    case Touch::Phase::Cancelled: view->touchesCancelled({ touch }); break;
    }
}

}
