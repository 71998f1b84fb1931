#pragma once

#include "AppShell/Navigation/NBLocationBarViewControllerDelegate.h"
#include "AppShell/Navigation/NBLocationListPositioning.h"
#include "AppShell/Navigation/NBLocationSearchPresentation.h"

#include <functional>
#include <memory>

class NBAnalyticsReporting;
class NBLocationListing;
class NBNavigationViewController;
class NBPresentableViewController;
class NBPresentationController;
class NBStripViewController;
class NBUserLocationsController;

/// What the main screen's location-bar buttons do (the composition root's `locationBarDelegate`):
/// the name slides the location list open or shut above the page strip, the menu button opens or
/// closes the side menu, the right button opens the city search (add) or dismisses the topmost
/// overlay (close). None of them does anything while the refresh control shows its updating
/// state.
///
/// It also owns the rule for laying out the list and the page strip (`NBLocationListPositioning`):
/// the list-visible state is the user preference "com.nimbrix.isLocationListVisible", so the list
/// comes back as the user left it. Without a list nothing moves and the state is left alone.
///
/// The search screen and the refresh state come through hooks the composition root sets; until
/// they are set, the add button does nothing and no refresh is showing. Main thread only.
class NBMainScreenLocationBarDelegate final : public NBLocationBarViewControllerDelegate
    , public NBLocationListPositioning
    , public std::enable_shared_from_this<NBMainScreenLocationBarDelegate> {
public:
    static constexpr double ListAnimationDuration = 0.4;
    using LocationSearchMaker = NBLocationSearchPresentation::Maker;
    /// Whether the refresh control shows its updating state.
    using RefreshAnimationQuery = std::function<bool()>;

    static std::shared_ptr<NBMainScreenLocationBarDelegate> create();

    /// The main screen; it sets itself here when its view loads. Weak.
    std::shared_ptr<NBNavigationViewController> appNavigationViewController() const { return m_appNavigationViewController.lock(); }
    void setAppNavigationViewController(std::weak_ptr<NBNavigationViewController> screen) { m_appNavigationViewController = std::move(screen); }
    /// Set by the composition root.
    const std::shared_ptr<NBStripViewController>& pageStripViewController() const { return m_pageStripViewController; }
    void setPageStripViewController(std::shared_ptr<NBStripViewController> strip) { m_pageStripViewController = std::move(strip); }

    // Filled by type.
    const std::shared_ptr<NBPresentationController>& presentationController() const { return m_presentationController; }
    void setPresentationController(std::shared_ptr<NBPresentationController> controller) { m_presentationController = std::move(controller); }
    const std::shared_ptr<NBUserLocationsController>& userLocationsController() const { return m_userLocationsController; }
    void setUserLocationsController(std::shared_ptr<NBUserLocationsController> controller) { m_userLocationsController = std::move(controller); }
    /// Told of every change of the list's visibility; none, and nothing is told, in a graph
    /// without analytics.
    const std::shared_ptr<NBAnalyticsReporting>& analyticsController() const { return m_analyticsController; }
    void setAnalyticsController(std::shared_ptr<NBAnalyticsReporting> analytics) { m_analyticsController = std::move(analytics); }
    /// The location list (a view controller adopting `NBLocationListing`); none until it is part
    /// of the app.
    const std::shared_ptr<NBLocationListing>& locationListViewController() const { return m_locationListViewController; }
    void setLocationListViewController(std::shared_ptr<NBLocationListing> list) { m_locationListViewController = std::move(list); }

    // Hooks.
    void setLocationSearchMaker(LocationSearchMaker maker) { m_locationSearchMaker = std::move(maker); }
    void setRefreshAnimationQuery(RefreshAnimationQuery query) { m_refreshAnimationQuery = std::move(query); }

    bool isShowingRefreshAnimation() const { return m_refreshAnimationQuery && m_refreshAnimationQuery(); }
    /// Scrolls the list to the active location without animation.
    void centerActiveLocationInList() override;
    /// Presents the city search, as the add button does: with a cancel button only when the
    /// user has a location to go back to. Answers the screen presented; none without the search
    /// hook or a presenter.
    std::shared_ptr<NBPresentableViewController> presentLocationSearch();

    // NBLocationListPositioning
    bool isLocationListShowing() const override;
    /// Flips the preference, centres the active location when the list opens, lays out and
    /// reports the change. Nothing without a list.
    void toggleLocationListPosition(bool animated) override;
    /// List open: the list at y 0 and the page strip below it, shortened by the list's height.
    /// Closed: the list just above the top edge and the strip at y 0 with the screen's height.
    void positionViewControllersAnimated(bool animated) override;

    // NBLocationBarViewControllerDelegate
    void menuButtonTapped(NBLocationBarViewController&, plat::Button&) override;
    void locationNameButtonTapped(NBLocationBarViewController&, plat::Button&) override;
    void plusButtonTapped(NBLocationBarViewController& bar, plat::Button&) override;

private:
    NBMainScreenLocationBarDelegate() = default;

    std::weak_ptr<NBNavigationViewController> m_appNavigationViewController;
    std::shared_ptr<NBStripViewController> m_pageStripViewController;
    std::shared_ptr<NBPresentationController> m_presentationController;
    std::shared_ptr<NBUserLocationsController> m_userLocationsController;
    std::shared_ptr<NBLocationListing> m_locationListViewController;
    std::shared_ptr<NBAnalyticsReporting> m_analyticsController;
    LocationSearchMaker m_locationSearchMaker;
    RefreshAnimationQuery m_refreshAnimationQuery;
};
