#pragma once

#include "Platform/UI/GestureRecognizer.h"

#include <memory>

class NBPresentationController;
class NBPullToRefreshGestureHandler;
namespace plat {
class PanGestureRecognizer;
class ViewController;
}

/// Names the presenter that dismisses an overlay flicked away.
class NBOverlayPanGestureMediatorDelegate {
public:
    virtual ~NBOverlayPanGestureMediatorDelegate() = default;
    virtual std::shared_ptr<NBPresentationController> presentationControllerForFlickToDismiss() = 0;
};

/// The one vertical pan of an overlay above the location pages, with two meanings: dragging down
/// pulls to refresh (fed to the shared pull-to-refresh handler, which never opens the location
/// list from an overlay), dragging up lifts the overlay with the finger and fades it. Let go more
/// than 200 pt up or flicked up at 800 pt/s or faster, the overlay flies out and is dismissed;
/// anything less springs back.
///
/// A gesture that begins while a refresh shows does nothing. A gesture already under way when a
/// refresh starts still finishes: a slide always springs back or flies out on its end, so no
/// overlay is left half-moved and faded; only the start of a pull is refused then.
///
/// Each overlay makes one in its `viewDidLoad` and keeps it; the mediator holds the overlay, the
/// delegate and the handler weakly and its recognizer strongly. Main thread only.
class NBOverlayPanGestureMediator final : public plat::GestureRecognizerDelegate
    , public std::enable_shared_from_this<NBOverlayPanGestureMediator> {
public:
    /// The overlay stays when let go with its top edge at −200 or higher.
    static constexpr double DismissDistance = 200;
    /// An upward velocity of this much (points per second) or more dismisses.
    static constexpr double FlickVelocity = 800;
    /// Alpha taken off (finger moving up) or given back (moving down) per update of a slide.
    static constexpr double AlphaStep = 0.01;
    static constexpr double SpringBackDuration = 0.3;
    static constexpr double FlyOutDuration = 0.4;
    /// The fly-out spring's initial velocity stays below this many whole distances per second.
    static constexpr double MaximumFlyOutSpringVelocity = 20;

    /// Makes the mediator and puts its pan on the overlay's view (loading it).
    static std::shared_ptr<NBOverlayPanGestureMediator> create(const std::shared_ptr<plat::ViewController>& targetViewController,
        std::weak_ptr<NBOverlayPanGestureMediatorDelegate> delegate, std::weak_ptr<NBPullToRefreshGestureHandler> pullToRefreshGestureHandler);
    ~NBOverlayPanGestureMediator() override;

    std::shared_ptr<plat::ViewController> targetViewController() const { return m_target.lock(); }
    std::shared_ptr<NBOverlayPanGestureMediatorDelegate> delegate() const { return m_delegate.lock(); }
    std::shared_ptr<NBPullToRefreshGestureHandler> pullToRefreshGestureHandler() const { return m_handler.lock(); }
    const std::shared_ptr<plat::PanGestureRecognizer>& panGestureRecognizer() const { return m_pan; }

    /// Whether a slide let go with the overlay's top edge at `minY` and vertical velocity
    /// `velocity` (points per second, negative upward) dismisses the overlay.
    static bool dismissesAt(double minY, double velocity);
    /// The fly-out spring's initial velocity (whole distances per second) for the distance left
    /// to travel and the finger's velocity: |velocity| / distance, 0 without distance left,
    /// at most `MaximumFlyOutSpringVelocity`.
    static double flyOutSpringVelocity(double remainingDistance, double velocity);

    /// The pan's action.
    void panGestureRecognized(plat::GestureRecognizer& recognizer);

    // plat::GestureRecognizerDelegate
    /// Lets the pan run with the pan of a plain scroll view, table view or collection view inside
    /// the overlay (exactly those kinds) that scrolls vertically and cannot take this movement
    /// itself: a list moves the overlay only from its top (dragging down) or bottom (dragging up).
    bool shouldRecognizeSimultaneously(plat::GestureRecognizer& recognizer, plat::GestureRecognizer& other) override;

private:
    NBOverlayPanGestureMediator(const std::shared_ptr<plat::ViewController>& target, std::weak_ptr<NBOverlayPanGestureMediatorDelegate> delegate,
        std::weak_ptr<NBPullToRefreshGestureHandler> handler);

    void slide(plat::View& view, double translation, double velocity);
    void finishSlide(plat::View& view, double velocity);
    void springBack(plat::View& view);
    /// False when there is no presenter or nothing presented to dismiss.
    bool flyOut(plat::View& view, double velocity);
    void endGesture();

    std::weak_ptr<plat::ViewController> m_target;
    std::weak_ptr<NBOverlayPanGestureMediatorDelegate> m_delegate;
    std::weak_ptr<NBPullToRefreshGestureHandler> m_handler;
    std::shared_ptr<plat::PanGestureRecognizer> m_pan;

    // The gesture under way.
    bool m_ignored { false };
    bool m_slid { false };
    bool m_pulling { false };
};
