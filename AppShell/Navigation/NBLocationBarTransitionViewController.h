#pragma once

#include "Platform/Graphics/Geometry.h"
#include "Platform/UI/ViewController.h"

#include <memory>
#include <vector>

class NBLocationBarViewController;
class NBUserLocation;

/// Holds the main screen's location bar and makes its title slide with the location pages.
///
/// While the user drags the pages sideways, the name of the location being left moves out and the
/// name of the location coming in moves in beside it, while the menu and the right button stay
/// put. Three bars of one class do it: the real bar (injected; the one everybody else talks to)
/// shows the incoming location, a dummy copy shows the location being left, both without side
/// buttons, and a stationary bar behind them shows only the side buttons. A sliding title shows
/// only between those buttons (where it stands at rest), never over them.
///
/// At rest only the real bar shows, at `initialLocationBarFrame()` (0, 0, view width, 54) with
/// all its buttons; the dummy is hidden and the stationary bar's view is out of the tree. A
/// transition runs from `mimickCurrentBarAndSetNextLocation` through any number of `moveTo`
/// and `fadeLocation` calls to `transitionToNextLocationBar`; a new `mimick…` in the middle starts
/// over from the real bar's current location and frame. Main thread only (scroll callbacks).
class NBLocationBarTransitionViewController : public plat::ViewController {
public:
    static std::shared_ptr<NBLocationBarTransitionViewController> create();
    NBLocationBarTransitionViewController();
    ~NBLocationBarTransitionViewController() override;

    /// The real bar; filled by type. Set it before the view loads: the view takes it as a child then.
    const std::shared_ptr<NBLocationBarViewController>& locationBarViewController() const { return m_locationBarViewController; }
    void setLocationBarViewController(std::shared_ptr<NBLocationBarViewController> bar) { m_locationBarViewController = std::move(bar); }
    /// The copy showing the location being left; made when the view loads.
    const std::shared_ptr<NBLocationBarViewController>& dummyLocationBarViewController() const { return m_dummyLocationBarViewController; }
    /// The bar behind the sliding ones that shows only the side buttons; made when the view loads.
    const std::shared_ptr<NBLocationBarViewController>& stationaryLocationBarViewController() const { return m_stationaryLocationBarViewController; }
    /// The real bar and the dummy, in that order: the order `fadeLocation` looks in.
    const std::vector<std::shared_ptr<NBLocationBarViewController>>& locationBarViewControllers() const { return m_locationBarViewControllers; }
    const plat::Rect& initialLocationBarFrame() const { return m_initialLocationBarFrame; }
    /// Whether the incoming location lies after (to the right of) the one being left.
    bool isPositionedAfter() const { return m_positionedAfter; }

    /// Prepares a transition: the stationary bar goes behind with the real bar's right-button type,
    /// the dummy takes the real bar's location and frame, and the real bar takes `nextLocation`
    /// one bar width to the right (`positionAfter`) or to the left.
    void mimickCurrentBarAndSetNextLocation(std::shared_ptr<NBUserLocation> nextLocation, bool positionAfter);
    /// Places the two sliding bars for the page strip's offset `offset` (between minus one bar
    /// width and 0): the bar on the left at `offset`, the other one bar width to its right.
    void moveTo(double offset);
    /// The alpha of the title of the first sliding bar (real, then dummy) that shows that very
    /// location object; an equal but different object, or none, changes nothing.
    void fadeLocation(const std::shared_ptr<NBUserLocation>& userLocation, double alpha);
    /// Ends a transition: the real bar back at rest with its buttons and an opaque title, the dummy
    /// hidden, the stationary bar out of the view.
    void transitionToNextLocationBar();

    void viewDidLoad() override;

private:
    std::shared_ptr<NBLocationBarViewController> m_locationBarViewController;
    std::shared_ptr<NBLocationBarViewController> m_dummyLocationBarViewController;
    std::shared_ptr<NBLocationBarViewController> m_stationaryLocationBarViewController;
    std::vector<std::shared_ptr<NBLocationBarViewController>> m_locationBarViewControllers;
    plat::Rect m_initialLocationBarFrame;
    bool m_positionedAfter { false };
};
