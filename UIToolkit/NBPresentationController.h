#pragma once

#include "Platform/Graphics/Geometry.h"
#include "Platform/UI/ViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace plat {
class Image;
class View;
}
class NBPresentationController;
class NBPresentationControllerDelegate;

/// A screen that opens above the location pages through the presenter (daily details, alerts,
/// the minute overlay, search, ...). The presenter adds it as a child of the host its delegate
/// names and animates it in by a presentation type.
class NBPresentableViewController : public plat::ViewController {
public:
    /// Set when the overlay's entrance completes, cleared when its dismissal completes. Held
    /// weakly: the presenter holds the overlay while it is presented.
    void setPresentationController(std::weak_ptr<NBPresentationController> presentationController)
    {
        m_presentationController = std::move(presentationController);
    }
    std::shared_ptr<NBPresentationController> presentationController() const { return m_presentationController.lock(); }

    /// Where a type-4 entrance starts from, in the host's coordinates.
    plat::Point launchFromPoint() const { return m_launchFromPoint; }
    void setLaunchFromPoint(plat::Point point) { m_launchFromPoint = point; }

    /// Called just before the overlay's exit animation.
    virtual void viewControllerWillBeDismissed() { }
    /// Receives the screenshot of the app taken for a non-opaque overlay (option bit 4).
    virtual void setScreenshot(std::shared_ptr<const plat::Image> screenshot) { (void)screenshot; }
    /// Whether the overlay hides what lies behind it. An overlay that has no opinion (none)
    /// counts as opaque; only an explicit `false` lets the scene behind keep running.
    virtual std::optional<bool> isOpaque() const { return std::nullopt; }
    /// Escape on the top overlay: it goes as its close button, or the location bar's, takes it
    /// away. An overlay whose close does more, or that may not close, says so itself.
    bool accessibilityPerformEscape() override;

private:
    std::weak_ptr<NBPresentationController> m_presentationController;
    plat::Point m_launchFromPoint;
};

/// The one presenter every overlay goes through. The contract lives in the toolkit so that screens
/// of lower libraries (the search screen) can be presented; the app shell implements it. Presentation types: 0 none, 1 rise from below,
/// 2 drop from above, 3 fade (also any other value), 4 zoom from `launchFromPoint`. Options are
/// the bits below; bits 10 and above are ignored.
class NBPresentationController {
public:
    enum PresentationType : int { None = 0, FromBottom = 1, FromTop = 2, Fade = 3, Zoom = 4 };

    struct Option {
        static constexpr unsigned HideLocationBar = 1u << 0;
        static constexpr unsigned OpenLocationList = 1u << 1;
        static constexpr unsigned CloseLocationList = 1u << 2;
        static constexpr unsigned StopAnimations = 1u << 3;
        static constexpr unsigned ScreenshotBackground = 1u << 4;
        static constexpr unsigned BlurScene = 1u << 5;
        static constexpr unsigned HideAdBar = 1u << 6;
        static constexpr unsigned DisableLocationBar = 1u << 7;
        static constexpr unsigned WhiteLocationBar = 1u << 8;
        static constexpr unsigned NoTopFade = 1u << 9;
        static constexpr unsigned All = (1u << 10) - 1;
    };

    virtual ~NBPresentationController() = default;

    /// Presents the overlay; `completion` runs once, after that overlay's dismissal completed.
    virtual void overlayViewController(std::shared_ptr<NBPresentableViewController> overlay, int presentationType,
        unsigned options = 0, std::function<void()> completion = {}) = 0;
    /// Dismisses the top overlay; nothing when none is presented.
    virtual void dismissViewController() = 0;
    /// Dismisses the top overlay at once and leaves removing it from its parent to the caller.
    virtual void dismissViewControllerWithManualCleanup() = 0;

    virtual void setDelegate(std::weak_ptr<NBPresentationControllerDelegate> delegate) = 0;
    virtual void setBrandingView(std::weak_ptr<plat::View> view) = 0;
    virtual void setAlertView(std::weak_ptr<plat::View> view) = 0;

    /// The presented overlays, bottom first.
    virtual const std::vector<std::shared_ptr<NBPresentableViewController>>& presentedStack() const = 0;
};

inline bool NBPresentableViewController::accessibilityPerformEscape()
{
    auto presenter = presentationController();
    if (!presenter)
        return false;
    presenter->dismissViewController();
    return true;
}
