#pragma once

#include "AppShell/Presentation/NBPresentationListenerController.h"

#include <memory>
#include <optional>
#include <vector>

class NBLocationListViewControllerDelegate;
class NBLocationListing;
class NBLocationPagingUpdating;
class NBUserLocationsController;

/// The presenter's delegate on the main screen (the composition root's
/// `presentationControllerDelegate`). Overlays go into the page strip, or into the main screen
/// (the strip's parent) when they hide the location bar. The pages fade out under the first
/// overlay (0.5 s) and back in when the last one leaves (0.3 s). An overlay that pages through the
/// locations (`NBHasLocationListViewControllerDelegate`) becomes the location list's delegate
/// while it is presented, and its predecessor gets the role back when it goes; after every
/// dismissal the list shows the active location selected.
///
/// One entry per presented overlay is kept, in presentation order: the list's delegate as it was
/// just before that overlay came, or none for an overlay that takes no part in the list. Main
/// thread only.
class NBMainScreenPresentationDelegate final : public NBPresentationListenerController {
public:
    static constexpr double PagesFadeOutDuration = 0.5;
    static constexpr double PagesFadeInDuration = 0.3;

    static std::shared_ptr<NBMainScreenPresentationDelegate> create();

    /// Set by the composition root; weak.
    std::shared_ptr<NBStripViewController> pageStripViewController() const override { return m_pageStripViewController.lock(); }
    void setPageStripViewController(std::weak_ptr<NBStripViewController> strip) { m_pageStripViewController = std::move(strip); }

    // Filled by type.
    const std::shared_ptr<NBPresentationController>& presentationController() const { return m_presentationController; }
    void setPresentationController(std::shared_ptr<NBPresentationController> controller) { m_presentationController = std::move(controller); }
    const std::shared_ptr<NBUserLocationsController>& userLocationsController() const { return m_userLocationsController; }
    void setUserLocationsController(std::shared_ptr<NBUserLocationsController> controller) { m_userLocationsController = std::move(controller); }
    /// The location list; none until it is part of the app. Weak.
    /// Decides whether the pages scroll; told after every presentation and dismissal. Weak.
    void setLocationPaging(std::weak_ptr<NBLocationPagingUpdating> paging) { m_locationPaging = std::move(paging); }
    std::shared_ptr<NBLocationListing> locationListViewController() const { return m_locationListViewController.lock(); }
    void setLocationListViewController(std::weak_ptr<NBLocationListing> list) { m_locationListViewController = std::move(list); }

    /// The saved list delegates, bottom first; none for an overlay outside the list.
    using SavedDelegate = std::optional<std::shared_ptr<NBLocationListViewControllerDelegate>>;
    const std::vector<SavedDelegate>& locationListViewControllerDelegateStack() const { return m_locationListViewControllerDelegateStack; }

    // NBPresentationControllerDelegate
    std::shared_ptr<plat::ViewController> presentationControllerViewControllerToPresentWithin(NBPresentationController&) override;
    std::shared_ptr<plat::ViewController> presentationControllerViewControllerToPresentWithinForHiddenLocationBar(NBPresentationController&) override;
    void presentationControllerWillOverlayViewController(NBPresentationController&, const std::shared_ptr<NBPresentableViewController>&) override;
    void presentationControllerDidOverlayViewController(NBPresentationController&, const std::shared_ptr<NBPresentableViewController>&) override;
    void presentationControllerWillDismissViewController(NBPresentationController&, const std::shared_ptr<NBPresentableViewController>&) override;
    void presentationControllerDidDismissViewController(NBPresentationController&, const std::shared_ptr<NBPresentableViewController>&) override;

private:
    NBMainScreenPresentationDelegate() = default;

    std::weak_ptr<NBStripViewController> m_pageStripViewController;
    std::shared_ptr<NBPresentationController> m_presentationController;
    std::shared_ptr<NBUserLocationsController> m_userLocationsController;
    std::weak_ptr<NBLocationListing> m_locationListViewController;
    std::weak_ptr<NBLocationPagingUpdating> m_locationPaging;
    std::vector<SavedDelegate> m_locationListViewControllerDelegateStack;
};
