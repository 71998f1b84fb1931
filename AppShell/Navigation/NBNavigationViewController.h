#pragma once

#include "AppShell/Navigation/NBExpandableAlertViewDelegate.h"
#include "AppShell/Navigation/NBPageStripViewControllerDataSourceDelegate.h"
#include "AppShell/Refresh/NBRefreshable.h"
#include "Platform/Foundation/ObserverToken.h"
#include "Platform/UI/ViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class NBAlert;
class NBAlertBanner;
class NBAlertService;
class NBGenericPagingViewControllerFactory;
class NBAnimationViewController;
class NBEasterEggsSwitching;
class NBLocationBarTransitionViewController;
class NBMainScreenLocationBarDelegate;
class NBMainScreenPresentationDelegate;
class NBPresentableViewController;
class NBPresentationController;
class NBLocationListViewController;
class NBLocationLookupViewController;
class NBPageStripViewControllerDataSource;
class NBPullToRefreshGestureHandler;
class NBRefreshControlView;
class NBRefreshController;
class NBRefreshUserInterfacePolicy;
class NBRootViewController;
class NBStripViewController;
class NBUserLocation;
class NBUserLocationsController;
namespace plat {
struct Error;
}

/// The phone's main screen, the content of the root screen: bottom to top, the animated scene, the
/// horizontal strip of location pages (which carries the location bar) and, as they join the app,
/// the location list, the pull-to-refresh control with its status-bar mask and the alert banner.
/// The control and the white mask wait just above the top edge until a pull or a refresh brings
/// them down; the coordinator holds both.
///
/// On its first appearance it loads the pages, opens the one the launch-to-location mode chooses,
/// makes that location the active one and, `AlertsFetchDelay` later, fetches its alerts. From then
/// on it follows the page strip (it is the data source's `pageStripViewControllerDelegate`): each
/// location that comes to rest has its alerts fetched. It is also the refreshable of the active
/// location's alerts.
///
/// With no location at all (no fix yet, nothing saved, or the last one removed) there is no page,
/// no fetch and no active location. While the device's position is looked up, or after its lookup
/// failed, the screen says so in place of the pages (`NBLocationLookupViewController`, which the
/// refresh policy also asks to retry). With no position to look up, the city search stands in for
/// the pages, without its cancel button since there is nothing to go back to. A city picked there
/// closes it as usual; a location that appears otherwise (a fix, a list from the cloud) takes it
/// away. An alerts answer is kept only while its location is still the active one: the user may
/// have moved on while it was on its way.
///
/// The banner comes from the nib "NBExpandableAlertView" (its class lives above the shell); it
/// slides in at the right edge below the location bar while the active location has an alert,
/// shows the first one, opens expanded as the user last left it, and a tap on it opens the alerts
/// overlay. A failed alerts fetch leaves it as it is. Without the nib the screen still holds the
/// fetched alerts (`currentAlerts()`) and the shown/hidden decision (`isAlertBannerShown()`).
/// Until the location list is part of the app the screen passes the GPS location's changes to the
/// page data source itself, so that a fix adds or rebinds its page.
///
/// One for the life of the app (a singleton of the composition root). Main thread only: the two
/// delayed decisions run on the main queue and alert answers arrive there.
class NBNavigationViewController final : public plat::ViewController
    , public NBPageStripViewControllerDataSourceDelegate
    , public NBExpandableAlertViewDelegate
    , public NBRefreshable {
public:
    /// The banner's right edge beyond the screen's: where it starts, hidden and shown.
    static constexpr double AlertViewStartOffset = 95;
    static constexpr double AlertViewHiddenOffset = 65;
    static constexpr double AlertViewShownOffset = 2;
    /// From the bottom of the location list's view to the banner's top.
    static constexpr double AlertViewTopMargin = 63;
    /// How the banner's tap presents the alerts overlay: up from the bottom, the scene stopped.
    static constexpr int AlertsPresentationType = 2;
    static constexpr unsigned AlertsPresentationOptions = 8;

    /// From the first appearance to the launch location's alerts fetch.
    static constexpr double AlertsFetchDelay = 3.5;
    /// From a page starting to show to the banner's decision for its stored alerts.
    static constexpr double BannerDecisionDelay = 0.3;
    /// From a first appearance without any location to the city search standing in for the pages,
    /// unless a first fix has brought a location by then.
    static constexpr double FirstFixWait = 1.5;

    static std::shared_ptr<NBNavigationViewController> create();
    NBNavigationViewController();
    ~NBNavigationViewController() override;

    // Set by the composition root.

    /// The root screen hosting this one; kept weakly.
    std::shared_ptr<NBRootViewController> rootViewController() const { return m_rootViewController.lock(); }
    void setRootViewController(std::weak_ptr<NBRootViewController> root) { m_rootViewController = std::move(root); }
    const std::shared_ptr<NBStripViewController>& pageStripViewController() const { return m_pageStripViewController; }
    void setPageStripViewController(std::shared_ptr<NBStripViewController> strip) { m_pageStripViewController = std::move(strip); }
    /// None while the app has no scene: its steps are skipped.
    const std::shared_ptr<NBAnimationViewController>& animationViewController() const { return m_animationViewController; }
    void setAnimationViewController(std::shared_ptr<NBAnimationViewController> scene) { m_animationViewController = std::move(scene); }
    /// The one location list: its view lies under the location bar, above the pages, closed (hidden)
    /// until the bar's list button opens it. With a list the screen leaves the GPS location's
    /// changes to it, and the page data source becomes its delegate on the first appearance.
    const std::shared_ptr<NBLocationListViewController>& locationListViewController() const { return m_locationListViewController; }
    void setLocationListViewController(std::shared_ptr<NBLocationListViewController> list) { m_locationListViewController = std::move(list); }
    /// Makes the alerts overlay the banner's tap opens; none leaves the tap without effect. Weak:
    /// the component factory owns it.
    std::shared_ptr<NBGenericPagingViewControllerFactory> alertsPagingViewControllerFactory() const { return m_alertsPagingViewControllerFactory.lock(); }
    void setAlertsPagingViewControllerFactory(std::weak_ptr<NBGenericPagingViewControllerFactory> factory)
    {
        m_alertsPagingViewControllerFactory = std::move(factory);
    }

    // Filled by type.

    const std::shared_ptr<NBRefreshController>& refreshController() const { return m_refreshController; }
    void setRefreshController(std::shared_ptr<NBRefreshController> controller) { m_refreshController = std::move(controller); }
    const std::shared_ptr<NBRefreshUserInterfacePolicy>& refreshControllerDelegate() const { return m_refreshControllerDelegate; }
    /// This screen becomes its alerts refreshable.
    void setRefreshControllerDelegate(std::shared_ptr<NBRefreshUserInterfacePolicy> policy);
    const std::shared_ptr<NBPullToRefreshGestureHandler>& pullToRefreshGestureHandler() const { return m_pullToRefreshGestureHandler; }
    void setPullToRefreshGestureHandler(std::shared_ptr<NBPullToRefreshGestureHandler> handler) { m_pullToRefreshGestureHandler = std::move(handler); }
    const std::shared_ptr<NBLocationBarTransitionViewController>& locationBarTransitionViewController() const { return m_locationBarTransitionViewController; }
    void setLocationBarTransitionViewController(std::shared_ptr<NBLocationBarTransitionViewController> controller)
    {
        m_locationBarTransitionViewController = std::move(controller);
    }
    const std::shared_ptr<NBUserLocationsController>& userLocationsController() const { return m_userLocationsController; }
    void setUserLocationsController(std::shared_ptr<NBUserLocationsController> controller);
    /// The easter-egg switchboard: the refresh control asks it for each frame it draws (held
    /// weakly by the control, which the screen outlives).
    const std::shared_ptr<NBEasterEggsSwitching>& easterEggsController() const { return m_easterEggsController; }
    void setEasterEggsController(std::shared_ptr<NBEasterEggsSwitching> controller) { m_easterEggsController = std::move(controller); }
    const std::shared_ptr<NBPageStripViewControllerDataSource>& pageStripViewControllerDataSource() const { return m_pageStripViewControllerDataSource; }
    void setPageStripViewControllerDataSource(std::shared_ptr<NBPageStripViewControllerDataSource> dataSource)
    {
        m_pageStripViewControllerDataSource = std::move(dataSource);
    }

    /// The bar's delegate: learns this screen when the view loads, and places the list and the
    /// page strip.
    const std::shared_ptr<NBMainScreenLocationBarDelegate>& locationBarDelegate() const { return m_locationBarDelegate; }
    void setLocationBarDelegate(std::shared_ptr<NBMainScreenLocationBarDelegate> delegate) { m_locationBarDelegate = std::move(delegate); }
    const std::shared_ptr<NBPresentationController>& presentationController() const { return m_presentationController; }
    void setPresentationController(std::shared_ptr<NBPresentationController> controller) { m_presentationController = std::move(controller); }
    const std::shared_ptr<NBMainScreenPresentationDelegate>& presentationControllerDelegate() const { return m_presentationControllerDelegate; }
    void setPresentationControllerDelegate(std::shared_ptr<NBMainScreenPresentationDelegate> delegate)
    {
        m_presentationControllerDelegate = std::move(delegate);
    }

    // State.

    /// Made when the view loads, with the status-bar mask.
    const std::shared_ptr<NBRefreshControlView>& refreshControl() const { return m_refreshControl; }
    const std::shared_ptr<plat::View>& statusBarMask() const { return m_statusBarMask; }
    /// Made when the view loads, when there is a locations controller.
    const std::shared_ptr<NBLocationLookupViewController>& locationLookupViewController() const { return m_locationLookupViewController; }

    /// True from `viewDidLoad` until the first `viewDidAppear` has run.
    bool isFirstLaunch() const { return m_firstLaunch; }
    /// False from the start of a page transition until the next alerts fetch begins.
    bool isTransitionComplete() const { return m_transitionComplete; }
    /// The alerts request in flight or last answered; none before the first fetch and for a
    /// location without a key.
    const std::shared_ptr<NBAlertService>& alertService() const { return m_alertService; }
    /// The alerts last fetched for the active location, in the service's order.
    const std::vector<NBAlert>& currentAlerts() const { return m_currentAlerts; }
    /// Whether the banner would be in view: shown with an alert, hidden while a page of a
    /// location without stored alerts comes in.
    bool isAlertBannerShown() const { return m_alertBannerShown; }
    /// The banner, made when the view loads; none without its nib.
    const std::shared_ptr<plat::View>& alertView() const { return m_alertView; }
    NBAlertBanner* alertBanner() const { return m_alertBanner; }

    /// The location to open with: by the launch-to-location mode, the last viewed location (mode
    /// 0), the favourite (mode 2) or the first location (mode 1, mode 0 with nothing stored, and
    /// any other mode). The page in view is bound to it. None without a location or a page.
    std::shared_ptr<NBUserLocation> firstWeatherStripForAppLaunch();
    /// Fetches the alerts of `userLocation`, cancelling the request in flight. As a refresh it
    /// reports its status to `refreshDelegate()`: 0 failed, 1 new, 2 from the cache or nothing to
    /// fetch (no location or no key).
    void retriveAlertDataForUserLocation(const std::shared_ptr<NBUserLocation>& userLocation, bool triggeredByRefresh);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    /// The banner keeps its place below the location list.
    void viewDidLayoutSubviews() override;

    // NBExpandableAlertViewDelegate
    /// Opens the alerts overlay at the active location.
    void expandableAlertViewWasPressed(NBExpandableAlertView&) override;
    /// Remembers the user's choice in the preferences.
    void expandableAlertViewWasExpanded(NBExpandableAlertView&, bool expanded) override;

    // NBPageStripViewControllerDataSourceDelegate
    void isTransitioningToLocation(NBPageStripViewControllerDataSource&, const std::shared_ptr<NBUserLocation>& userLocation) override;
    void transitionedToLocation(NBPageStripViewControllerDataSource&, const std::shared_ptr<NBUserLocation>& userLocation) override;

    // NBRefreshable
    /// Fetches the active location's alerts as a refresh.
    void refreshImmediately() override;
    std::shared_ptr<NBRefreshDelegate> refreshDelegate() const override { return m_refreshDelegate.lock(); }
    void setRefreshDelegate(const std::weak_ptr<NBRefreshDelegate>& delegate) override { m_refreshDelegate = delegate; }
    bool hasRefreshKey() const override { return true; }
    /// The active location's key; none without an active location or key.
    std::optional<std::string> refreshKey() const override;

private:
    void setupLocationLookupView();
    void setupExpandableAlertView();
    void placeAlertView();
    void animateAlertView(bool shown);
    void reportRefreshStatus(NBRefreshStatus status);
    void alertsAnswered(const std::shared_ptr<NBUserLocation>& userLocation, const std::shared_ptr<NBAlertService>& service,
        bool triggeredByRefresh, const std::optional<plat::Error>& error);
    /// Until the location list passes the locations controller's changes on, a GPS fix adds or
    /// rebinds the GPS page through the data source, as the list would.
    void followGeoLocation();
    /// Shows the city search while there is no location at all and takes it away when one
    /// appears; nothing before the first appearance.
    void presentLocationSearchWhileNoLocation();

    std::weak_ptr<NBRootViewController> m_rootViewController;
    std::shared_ptr<NBStripViewController> m_pageStripViewController;
    std::shared_ptr<NBAnimationViewController> m_animationViewController;
    std::shared_ptr<NBLocationListViewController> m_locationListViewController;
    std::shared_ptr<NBRefreshController> m_refreshController;
    std::shared_ptr<NBRefreshUserInterfacePolicy> m_refreshControllerDelegate;
    std::shared_ptr<NBPullToRefreshGestureHandler> m_pullToRefreshGestureHandler;
    std::shared_ptr<NBRefreshControlView> m_refreshControl;
    std::shared_ptr<plat::View> m_statusBarMask;
    std::shared_ptr<NBLocationLookupViewController> m_locationLookupViewController;
    std::shared_ptr<NBLocationBarTransitionViewController> m_locationBarTransitionViewController;
    std::shared_ptr<NBUserLocationsController> m_userLocationsController;
    std::shared_ptr<NBEasterEggsSwitching> m_easterEggsController;
    std::shared_ptr<NBPageStripViewControllerDataSource> m_pageStripViewControllerDataSource;
    std::shared_ptr<NBMainScreenLocationBarDelegate> m_locationBarDelegate;
    std::shared_ptr<NBPresentationController> m_presentationController;
    std::shared_ptr<NBMainScreenPresentationDelegate> m_presentationControllerDelegate;
    std::weak_ptr<NBRefreshDelegate> m_refreshDelegate;
    std::shared_ptr<NBAlertService> m_alertService;
    std::vector<NBAlert> m_currentAlerts;
    bool m_alertBannerShown { false };
    std::weak_ptr<NBGenericPagingViewControllerFactory> m_alertsPagingViewControllerFactory;
    std::shared_ptr<plat::View> m_alertView;
    NBAlertBanner* m_alertBanner { nullptr };
    double m_alertViewTrailingOffset { AlertViewStartOffset };
    bool m_firstLaunch { false };
    bool m_transitionComplete { true };
    plat::ObserverToken m_geoLocationObservation;
    plat::ObserverToken m_activeLocationObservation;
    /// The search shown for want of any location; the presenter holds it while it is presented.
    std::weak_ptr<NBPresentableViewController> m_noLocationSearch;
};
