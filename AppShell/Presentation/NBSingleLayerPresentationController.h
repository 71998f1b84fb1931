#pragma once

#include "UIToolkit/NBPresentationController.h"
#include "AppShell/Services/NBAlertsOverlayPresenting.h"

#include <functional>
#include <memory>
#include <vector>

class NBGenericPagingViewControllerFactory;
class NBAnimationViewController;
class NBGradientView;
class NBLocationBarTransitionViewController;
class NBLocationBarViewController;
class NBLocationListPositioning;
class NBPresentationControllerDelegate;
namespace plat {
class View;
class ViewController;
}

/// Shows overlays above the location pages without the platform's modal presentation: the overlay
/// becomes a child of the host view controller the delegate names, its view sits in a fading mask
/// view (`NBGradientView`), it comes in by one of five presentation types and the rest of the main
/// screen is adjusted by the option bits (`NBPresentationController::Option`): the location bar,
/// the location list, the animated scene, the ad-and-branding bar and the alert banner. Overlays
/// stack; when the top one goes, the screen is restored to the options of the one below (0 when
/// none is left).
///
/// Types: 0 at once; 1 rises from one height below (0.5 s) and sinks out; 2 drops from one height
/// above (0.5 s) and leaves upwards; 4 zooms in from the overlay's `launchFromPoint` (0.2 s) and
/// shrinks back to it; 3 and any other value fade in and out (0.5 s). Every dismissal animates by
/// the type of the latest presentation (after a manual clean-up: type 0).
///
/// Each overlay's completion handler runs exactly once, after that overlay's own dismissal has
/// completed; presenting over it keeps it. Options are taken as their lower ten bits. A dismissal
/// with nothing presented does nothing. Absent collaborators (no animation view, branding view,
/// alert banner, bar or list yet) are skipped; without a host nothing is presented and an error
/// is logged.
///
/// Only `NBStackablePresentationController` is made; it chooses the options each dismissal
/// restores. Main thread only; completions run when the platform's view animations end.
class NBSingleLayerPresentationController : public NBPresentationController
    , public NBAlertsOverlayPresenting
    , public std::enable_shared_from_this<NBSingleLayerPresentationController> {
public:
    /// The mask's transparent top when the location bar stays in view (bits 0 and 9 clear): hidden
    /// above the first, fully shown from the second, in points.
    static constexpr double TopFadeStart = 54;
    static constexpr double TopFadeEnd = 60;
    /// The mask and the overlay reach this far below the host's bottom edge.
    static constexpr double BottomOverhang = 20;
    /// The fade of the overlay below when another comes or goes.
    static constexpr double UnderlyingFadeDuration = 0.5;

    ~NBSingleLayerPresentationController() override;

    // NBPresentationController
    void overlayViewController(std::shared_ptr<NBPresentableViewController> overlay, int presentationType, unsigned options = 0,
        std::function<void()> completion = {}) override;
    void dismissViewController() override;
    void dismissViewControllerWithManualCleanup() override;
    void setDelegate(std::weak_ptr<NBPresentationControllerDelegate> delegate) override { m_delegate = std::move(delegate); }
    void setBrandingView(std::weak_ptr<plat::View> view) override { m_brandingView = std::move(view); }
    void setAlertView(std::weak_ptr<plat::View> view) override { m_alertView = std::move(view); }
    const std::vector<std::shared_ptr<NBPresentableViewController>>& presentedStack() const override { return m_presentedStack; }

    /// Dismisses the top overlay and applies `options` to the screen; nothing when none is presented.
    void dismissViewControllerWithOptions(unsigned options);

    std::shared_ptr<NBPresentationControllerDelegate> delegate() const { return m_delegate.lock(); }
    std::shared_ptr<plat::View> brandingView() const { return m_brandingView.lock(); }
    std::shared_ptr<plat::View> alertView() const { return m_alertView.lock(); }

    /// The animated scene behind the pages; injected by the composition root. Weak.
    std::shared_ptr<NBAnimationViewController> animationViewController() const { return m_animationViewController.lock(); }
    void setAnimationViewController(std::weak_ptr<NBAnimationViewController> scene) { m_animationViewController = std::move(scene); }
    /// The holder of the location bar; filled by type. Weak.
    std::shared_ptr<NBLocationBarTransitionViewController> locationBarTransitionViewController() const
    {
        return m_locationBarTransitionViewController.lock();
    }
    void setLocationBarTransitionViewController(std::weak_ptr<NBLocationBarTransitionViewController> holder)
    {
        m_locationBarTransitionViewController = std::move(holder);
    }
    /// Opens and closes the location list for bits 1, 2 and 7; filled by type. Weak.
    std::shared_ptr<NBLocationListPositioning> locationBarDelegate() const { return m_locationBarDelegate.lock(); }
    void setLocationBarDelegate(std::weak_ptr<NBLocationListPositioning> positioning) { m_locationBarDelegate = std::move(positioning); }
    /// Makes the alerts overlay of a location; none until the alerts pager is part of the app. Weak:
    /// the component factory owns it.
    void setAlertsPagingViewControllerFactory(std::weak_ptr<NBGenericPagingViewControllerFactory> factory)
    {
        m_alertsPagingViewControllerFactory = std::move(factory);
    }

    /// When set, the next dismissal leaves removing the overlay from its parent to the caller.
    bool isManualCleanup() const { return m_manualCleanup; }
    /// The type of the latest presentation, by which every dismissal animates.
    int presentationType() const { return m_presentationType; }
    /// The mask views of the overlays, bottom first; a dismissed overlay's mask leaves when its
    /// fade-out ends.
    const std::vector<std::shared_ptr<NBGradientView>>& gradientViewStack() const { return m_gradientViewStack; }

    /// Bits 1 and 2: opens the list for bit 1 when it is closed, else closes it for bit 2 when it
    /// is open; true when it toggled.
    bool handleLocationListOption(unsigned options, bool animated);
    /// Bits 7 and 8, in that order: the bar disabled (closing an open list) or enabled, then white.
    void handleLocationNameOption(unsigned options);

    // NBAlertsOverlayPresenting
    /// The alerts pager of the location, in the background colour of the top overlay when one is
    /// shown; without an alerts pager the request is logged and dropped.
    void presentAlertsOverlay(const std::shared_ptr<NBUserLocation>& userLocation, int presentationType, unsigned options) override;

protected:
    NBSingleLayerPresentationController() = default;

    /// The options each presented overlay came with, bottom first (in step with `presentedStack`).
    std::vector<unsigned> optionsOfPresentedStack() const;

private:
    struct Entry {
        std::shared_ptr<NBPresentableViewController> overlay;
        std::shared_ptr<NBGradientView> mask;
        unsigned options { 0 };
        std::function<void()> completion;
    };

    std::shared_ptr<NBLocationBarViewController> locationBar() const;
    void fadeLocationBar(double alpha);
    void startEntrance(const std::shared_ptr<NBPresentableViewController>& overlay, const std::shared_ptr<plat::ViewController>& host);
    void entranceEnded(const std::shared_ptr<NBPresentableViewController>& overlay, const std::shared_ptr<plat::ViewController>& host);
    void startExit(Entry entry, bool manualCleanup);
    void exitEnded(const Entry& entry, bool manualCleanup);

    std::weak_ptr<NBPresentationControllerDelegate> m_delegate;
    std::weak_ptr<plat::View> m_brandingView;
    std::weak_ptr<plat::View> m_alertView;
    std::weak_ptr<NBAnimationViewController> m_animationViewController;
    std::weak_ptr<NBLocationBarTransitionViewController> m_locationBarTransitionViewController;
    std::weak_ptr<NBLocationListPositioning> m_locationBarDelegate;
    std::weak_ptr<NBGenericPagingViewControllerFactory> m_alertsPagingViewControllerFactory;
    std::vector<Entry> m_entries;
    std::vector<std::shared_ptr<NBPresentableViewController>> m_presentedStack;
    std::vector<std::shared_ptr<NBGradientView>> m_gradientViewStack;
    int m_presentationType { 0 };
    bool m_manualCleanup { false };
};
