#pragma once

#include "Platform/Graphics/Geometry.h"
#include "Platform/UI/GestureRecognizer.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

class NBLocationBarTransitionViewController;
class NBLocationBarViewController;
class NBLocationListPositioning;
class NBPresentationController;
class NBRefreshController;
class NBStripViewController;
class NBWeatherStripViewController;
namespace plat {
class PanGestureRecognizer;
class ScrollView;
class View;
class ViewController;
}

/// Turns a downward pull into the opening of the location list and a refresh of the active
/// location. Three sources feed it: a pan on the location bar, a weather strip scrolled past its
/// top, and a downward drag on an overlay (the overlay pan mediator). From the pull it slides the
/// overlays, the page, the bar, the list, the refresh control and the status-bar mask down
/// together; once the control is fully in view it starts the refresh of the active location (of
/// what the screen without a location waits for: `refreshKeyForRefreshControl`). It
/// also reveals the control when the refresh policy asks and collapses it after a refresh.
///
/// Pull offsets are vertical offsets in points, negative while pulled down (a scroll view's
/// content offset, or minus a pan's downward translation).
///
/// One for the app (a singleton of the composition root). Collaborators that are missing (no
/// list, no presenter yet) are skipped: no list means the whole pull draws the control, no
/// presenter means no overlays. Main thread only.
class NBPullToRefreshGestureHandler final : public plat::GestureRecognizerDelegate
    , public std::enable_shared_from_this<NBPullToRefreshGestureHandler> {
public:
    /// The band the top of the screen keeps for the status bar; the ratio counts from below it.
    static constexpr double StatusBarHeight = 20;
    static constexpr double AnimationDuration = 0.3;
    /// How much of the control stays in view while its label bar says when the data is from.
    static constexpr double UpdatedBandHeight = 38;
    static constexpr double UpdatedBandPause = 1.0;
    /// A fling's travel is v·|v| divided by this.
    static constexpr double FlingDeceleration = 6000;

    /// Where everything goes for one pull offset, from the heights of what moves.
    struct Heights {
        double control { 0 };
        double statusBarMask { StatusBarHeight };
        double list { 0 };
        bool listShowing { false };
    };
    struct Layout {
        double overlayY;
        double pageY;
        double barY;
        double listY;
        double controlY;
        double maskY;
        double pullDownRatio;
    };
    static Layout layoutForPullOffset(double offset, const Heights& heights);
    /// Base plus by, not below min.
    static double movedY(double baseY, double byY, double minY) { return std::max(baseY + byY, minY); }
    /// (control bottom − 20) / height in 0…1; a control without height gives 0.
    static double pullDownRatio(double controlBottom, double controlHeight);
    /// Whether the list ends open when let go with its bottom edge at `listBottom` and vertical
    /// velocity `velocity` (points per second, positive down).
    static bool listEndsOpen(double listBottom, double listHeight, double velocity);
    /// The list's y while the finger drags it, `translation` points down from the pan's start;
    /// none once the pull has gone past the list.
    static std::optional<double> listYForPan(double translation, double listHeight, bool listWasOpen);

    static std::shared_ptr<NBPullToRefreshGestureHandler> create();
    NBPullToRefreshGestureHandler();
    ~NBPullToRefreshGestureHandler() override;

    // Collaborators (filled by type or injected).
    const std::shared_ptr<NBRefreshController>& refreshController() const { return m_refreshController; }
    void setRefreshController(std::shared_ptr<NBRefreshController> controller) { m_refreshController = std::move(controller); }
    /// The presenter whose overlays move with the pull; none until the app has one.
    std::shared_ptr<NBPresentationController> presentationController() const { return m_presentationController.lock(); }
    void setPresentationController(std::weak_ptr<NBPresentationController> presenter) { m_presentationController = std::move(presenter); }
    std::shared_ptr<NBLocationBarViewController> locationBarViewController() const { return m_locationBarViewController.lock(); }
    /// Puts the pan recognizer on the bar's view once that view is loaded (at once when it is).
    void setLocationBarViewController(std::weak_ptr<NBLocationBarViewController> bar);
    /// Puts the pan recognizer on the bar's view, loading it; the main screen calls it when it
    /// lays out the bar. Nothing when it is there already or there is no bar.
    void installPullToRefreshRecognizer();
    std::shared_ptr<NBLocationBarTransitionViewController> locationBarTransitionViewController() const
    {
        return m_locationBarTransitionViewController.lock();
    }
    void setLocationBarTransitionViewController(std::weak_ptr<NBLocationBarTransitionViewController> controller)
    {
        m_locationBarTransitionViewController = std::move(controller);
    }
    std::shared_ptr<NBLocationListPositioning> locationBarDelegate() const { return m_locationBarDelegate.lock(); }
    void setLocationBarDelegate(std::weak_ptr<NBLocationListPositioning> delegate) { m_locationBarDelegate = std::move(delegate); }
    std::shared_ptr<plat::ViewController> locationListViewController() const { return m_locationListViewController.lock(); }
    void setLocationListViewController(std::weak_ptr<plat::ViewController> list) { m_locationListViewController = std::move(list); }
    std::shared_ptr<NBStripViewController> pageStripViewController() const { return m_pageStripViewController.lock(); }
    void setPageStripViewController(std::weak_ptr<NBStripViewController> strip) { m_pageStripViewController = std::move(strip); }
    /// The page on screen: the one set, else the page strip's first presented page.
    std::shared_ptr<NBWeatherStripViewController> activeWeatherStripViewController() const;
    void setActiveWeatherStripViewController(std::shared_ptr<NBWeatherStripViewController> page) { m_activeWeatherStripViewController = std::move(page); }
    /// The alert banner; its superview is laid out while the control collapses.
    void setAlertsView(std::weak_ptr<plat::View> view) { m_alertsView = std::move(view); }
    /// What stands in for the page while there is none (the screen without a location says why):
    /// a pull moves it as it moves a page.
    void setPagePlaceholderView(std::weak_ptr<plat::View> view) { m_pagePlaceholderView = std::move(view); }

    // State.
    const std::shared_ptr<plat::PanGestureRecognizer>& pullToRefreshRecognizer() const { return m_pullToRefreshRecognizer; }
    std::shared_ptr<NBWeatherStripViewController> refreshingWeatherStripViewController() const { return m_refreshingWeatherStripViewController.lock(); }
    std::shared_ptr<plat::ScrollView> refreshingScrollView() const { return m_refreshingScrollView.lock(); }
    bool wasLocationListOpenBeforePan() const { return m_wasLocationListOpenBeforePan; }
    double refreshControlYOffset() const { return m_refreshControlYOffset; }
    /// The refresh control's updating state; false without a control.
    bool isUpdating() const;

    /// Lays out everything for `offset` and, at ratio 1, starts the refresh of the active
    /// location (once: not while it is the coordinator's active refresh or the control updates).
    void adjustRefreshControlForYOffset(double offset, const std::shared_ptr<NBWeatherStripViewController>& page, bool fromScrolling);
    /// Every weather strip's scroll steps.
    void stripViewControllerDidScrollToYOffset(NBStripViewController& strip, double offsetY);
    /// Slides the control fully in (0.3 s), which starts the refresh of the active location.
    void revealRefreshControl();
    /// Shrinks the control to its 38 pt band, holds it 1 s and slides it out; then `completion`.
    void hideRefreshControlWithCompletion(std::function<void()> completion);

    // The pan.
    void pullToRefresh(plat::GestureRecognizer& recognizer);
    void pullToRefreshBegan(plat::PanGestureRecognizer& recognizer);
    void pullToRefreshMoved(plat::PanGestureRecognizer& recognizer, bool ignoreLocationList = false);
    /// Brings the list and the page to rest. While a refresh shows, the control rests fully in
    /// view (not lower) until the refresh collapses it; only a new refresh is refused.
    void pullToRefreshEnded(plat::PanGestureRecognizer& recognizer, bool ignoreLocationList = false);
    /// The same from a translation and velocity, for the overlay pan mediator and tests.
    void pullMovedBy(double translation, bool ignoreLocationList);
    void pullEndedWithVelocity(double velocity, bool ignoreLocationList);
    void pullBegan();

    static void moveView(plat::View& view, double baseY, double byY, double minY);

    // plat::GestureRecognizerDelegate
    /// No new pan while the control is updating.
    bool gestureRecognizerShouldBegin(plat::GestureRecognizer&) override;

private:
    /// The pull offset that shows the control and the mask exactly: minus their heights.
    double revealedOffset() const;
    bool isLocationBarEnabled() const;
    bool isLocationListShowing() const;
    std::shared_ptr<plat::View> locationListView() const;
    /// The page strip under the list as the finger leaves it.
    void layOutPageStrip();
    /// The page strip from `y` (not above the top edge) to the bottom of its superview.
    void placePageStripAt(double y);
    void recordRefreshingPage(const std::shared_ptr<NBWeatherStripViewController>& page, bool fromScrolling);
    /// Lays the alert banner's screen out again, which places the banner below the list wherever
    /// the list now is: after every move of the list.
    void layOutAlertsSuperview();

    std::shared_ptr<NBRefreshController> m_refreshController;
    std::weak_ptr<NBPresentationController> m_presentationController;
    std::weak_ptr<NBLocationBarViewController> m_locationBarViewController;
    std::weak_ptr<NBLocationBarTransitionViewController> m_locationBarTransitionViewController;
    std::weak_ptr<NBLocationListPositioning> m_locationBarDelegate;
    std::weak_ptr<plat::ViewController> m_locationListViewController;
    std::weak_ptr<NBStripViewController> m_pageStripViewController;
    std::shared_ptr<NBWeatherStripViewController> m_activeWeatherStripViewController;
    std::weak_ptr<plat::View> m_alertsView;
    std::weak_ptr<plat::View> m_pagePlaceholderView;
    std::shared_ptr<plat::PanGestureRecognizer> m_pullToRefreshRecognizer;
    std::weak_ptr<NBWeatherStripViewController> m_refreshingWeatherStripViewController;
    std::weak_ptr<plat::ScrollView> m_refreshingScrollView;
    bool m_wasLocationListOpenBeforePan { false };
    double m_refreshControlYOffset { 0 };
};
