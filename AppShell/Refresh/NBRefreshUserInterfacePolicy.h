#pragma once

#include "AppShell/Refresh/NBLocationPaging.h"
#include "AppShell/Refresh/NBRefreshControllerDelegate.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/ObserverToken.h"
#include "Platform/Foundation/Timer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class NBAnimationViewController;
class NBPresentationController;
class NBPullToRefreshGestureHandler;
class NBStripViewController;
class NBWeatherStripViewController;
namespace plat {
class AlertView;
class DateFormatter;
class ViewController;
}

/// The refresh coordinator's delegate: what the user sees of refreshing. It collects the
/// refreshables on screen (the phone's pages and scene, or the tablet's root container; the
/// location list, the overlays), reveals the pull-to-refresh control, shows its updating state for at
/// least `MinimumUpdatingDuration`, collapses it, locks paging between locations while a refresh
/// shows, shows the cached-data warning and has the location list redraw a refreshed row.
///
/// The control's updating state belongs to the key that started it: it collapses when that key
/// finishes, whatever the active location has become since, and at the latest
/// `SafetyCollapseDelay` after the start. Paging is decided in one place (`updateLocationPaging`).
///
/// The control stands for the coordinator's `refreshKeyForRefreshControl`: the active location's
/// key, or on the screen without a location, the location-independent key, whose refresh looks
/// the device's position up again.
///
/// The warning: for a failed refresh the timer did not start, when the key is the coordinator's
/// refresh in progress; during a reload of everything only for the active location and once until
/// the next return to the foreground. At most one is on screen. A failed refresh of the
/// location-independent key warns of nothing: the screen without a location already says why.
/// What it says follows what failed: no answer from the service warns of a connection error
/// (offline, or the cached data's date); an answer with an error or without usable data says that
/// the weather service is not answering (with the cached data's date when there is one), since
/// the device is online. A warning is taken down once a refresh of its key brings data.
///
/// One for the app (a singleton of the composition root); collaborators may be missing and are
/// then skipped. Main thread only.
class NBRefreshUserInterfacePolicy final : public NBRefreshControllerDelegate
    , public NBLocationPagingUpdating
    , public std::enable_shared_from_this<NBRefreshUserInterfacePolicy> {
public:
    static constexpr plat::TimeInterval MinimumUpdatingDuration = 2.0;
    /// Past the coordinator's answer deadline (itself past the 30 s request timeout), so only a
    /// refresh whose finish never reaches us gets here.
    static constexpr plat::TimeInterval SafetyCollapseDelay = 45.0;

    static std::shared_ptr<NBRefreshUserInterfacePolicy> create();
    NBRefreshUserInterfacePolicy();
    ~NBRefreshUserInterfacePolicy() override;

    // Collaborators, all held weakly.
    void setAlertsRefreshable(std::weak_ptr<NBRefreshable> refreshable) { m_alertsRefreshable = std::move(refreshable); }
    /// The main screen's lookup of the device's position, which it shows while it has no location.
    void setLocationLookupRefreshable(std::weak_ptr<NBRefreshable> refreshable) { m_locationLookupRefreshable = std::move(refreshable); }
    std::shared_ptr<NBStripViewController> pageStripViewController() const { return m_pageStripViewController.lock(); }
    void setPageStripViewController(std::weak_ptr<NBStripViewController> strip) { m_pageStripViewController = std::move(strip); }
    /// The location list; its row reload goes through `NBLocationListReloading` when it has it.
    void setLocationListViewController(std::weak_ptr<plat::ViewController> list) { m_locationListViewController = std::move(list); }
    /// None until the app has a presenter: no overlays.
    void setPresentationController(std::weak_ptr<NBPresentationController> presenter) { m_presentationController = std::move(presenter); }
    std::shared_ptr<NBAnimationViewController> animationViewController() const { return m_animationViewController.lock(); }
    void setAnimationViewController(std::weak_ptr<NBAnimationViewController> scene) { m_animationViewController = std::move(scene); }
    void setPullToRefreshGestureHandler(std::weak_ptr<NBPullToRefreshGestureHandler> handler) { m_pullToRefreshGestureHandler = std::move(handler); }
    /// The tablet's root container, which stands where the phone's pages stand: its screens are
    /// asked with the rest. None on a phone.
    void setTabletRootViewController(std::weak_ptr<NBHasRefreshables> container) { m_tabletRootViewController = std::move(container); }

    // State.
    const std::optional<plat::Date>& refreshStartDate() const { return m_refreshStartDate; }
    /// The key whose refresh put the control into its updating state, until the collapse begins.
    const std::optional<std::string>& updatingRefreshKey() const { return m_updatingRefreshKey; }
    /// From the start of a refresh of the active location until its control has slid out.
    bool isRefreshShowing() const { return m_refreshShowing; }
    std::shared_ptr<plat::AlertView> alertPopUp() const { return m_alertPopUp.lock(); }
    bool hasShownAlertThisSession() const { return m_hasShownAlertThisSession; }
    /// The page strip's first presented page.
    std::shared_ptr<NBWeatherStripViewController> activeWeatherStrip() const;

    /// Marks a refresh as showing (or not) and re-decides paging.
    void setLocationPagingDisabled(bool disabled);
    // NBLocationPagingUpdating
    /// The page strip scrolls exactly when no overlay is presented and no refresh shows; the list
    /// and a top daily-details pager are locked while a refresh shows.
    void updateLocationPaging() override;

    /// `failure`: what made the refresh fail, which decides the title and the first words.
    void showCachedDataWarningWithLastUpdateDate(const std::optional<plat::Date>& date,
        NBRefreshFailure failure = NBRefreshFailure::NoAnswer);
    void applicationWillEnterForeground() { m_hasShownAlertThisSession = false; }

    // NBRefreshControllerDelegate
    NBRefreshableList refreshablesForRefreshController(NBRefreshController& controller) override;
    void refreshControllerDidInitiateRefreshForRefreshKey(NBRefreshController& controller, const std::string& refreshKey) override;
    void refreshControllerDidFinishRefreshForRefreshKey(NBRefreshController& controller, const std::string& refreshKey, bool success) override;
    bool refreshControllerDidRequestRevealingRefreshControlWithRefreshKey(NBRefreshController& controller,
        const std::optional<std::string>& refreshKey) override;

    /// Whether a finished key names a location the list shows (not the location-independent key
    /// nor an overlay's own key).
    static bool isLocationRefreshKey(const std::string& refreshKey);

private:
    void showWarningForFailedRefresh(NBRefreshController& controller, const std::string& refreshKey);
    /// The warning about `refreshKey` goes once the key has data newer than the warning.
    void takeDownWarningIfDataArrived(NBRefreshController& controller, const std::string& refreshKey);
    void scheduleCollapse();
    void collapse();
    void finishCollapse();

    std::weak_ptr<NBRefreshable> m_alertsRefreshable;
    std::weak_ptr<NBRefreshable> m_locationLookupRefreshable;
    std::weak_ptr<NBStripViewController> m_pageStripViewController;
    std::weak_ptr<plat::ViewController> m_locationListViewController;
    std::weak_ptr<NBPresentationController> m_presentationController;
    std::weak_ptr<NBAnimationViewController> m_animationViewController;
    std::weak_ptr<NBPullToRefreshGestureHandler> m_pullToRefreshGestureHandler;
    std::weak_ptr<NBHasRefreshables> m_tabletRootViewController;
    std::weak_ptr<NBRefreshController> m_refreshController;

    std::optional<plat::Date> m_refreshStartDate;
    std::optional<std::string> m_updatingRefreshKey;
    bool m_refreshShowing { false };
    bool m_collapsing { false };
    std::unique_ptr<plat::DateFormatter> m_dateFormatter;
    std::weak_ptr<plat::AlertView> m_alertPopUp;
    /// The key the warning on screen is about, and when it was shown.
    std::optional<std::string> m_alertRefreshKey;
    std::optional<plat::Date> m_alertShownDate;
    bool m_hasShownAlertThisSession { false };
    plat::DelayedCalls m_collapseCall;
    plat::DelayedCalls m_safetyCall;
    plat::ObserverToken m_foregroundObservation;
};
