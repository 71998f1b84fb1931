/*
 * Gathers the refreshables on screen for the refresh coordinator and turns the start and finish of
 * a refresh into what the user sees. A start for the refresh control's key shows the control as
 * updating, remembers the key and the time, and locks location paging. A finish for that
 * remembered key schedules the collapse, which expands the control's bar, slides the control away
 * and only then unlocks paging; a safety call runs the same collapse when no finish comes. A
 * failed finish may also raise a warning about cached data, which a later success with newer data
 * takes down. Screens are held weakly and locked at each use, so one that is gone is skipped.
 */
#include "AppShell/Refresh/NBRefreshUserInterfacePolicy.h"

#include "AppShell/Navigation/NBAnimationViewController.h"
#include "UIToolkit/NBPresentationController.h"
#include "Locations/LocationList/NBLocationListReloading.h"
#include "AppShell/Refresh/NBPullToRefreshGestureHandler.h"
#include "AppShell/Refresh/NBRefreshControlView.h"
#include "AppShell/Refresh/NBRefreshController.h"
#include "AppShell/Strips/NBStripViewController.h"
#include "AppShell/Strips/NBWeatherStripViewController.h"
#include "Platform/Foundation/DateFormatter.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/ScrollView.h"

#include <algorithm>

namespace {

using plat::resources::localizedString;

}

std::shared_ptr<NBRefreshUserInterfacePolicy> NBRefreshUserInterfacePolicy::create()
{
    auto policy = std::make_shared<NBRefreshUserInterfacePolicy>();
    // The observer captures a weak pointer, so that the stored callback does not own the policy
    // and a notification after its release does nothing.
    std::weak_ptr weakPolicy = policy;
    policy->m_foregroundObservation = plat::NotificationCenter::defaultCenter().addObserver(plat::Application::WillEnterForegroundNotification,
        [weakPolicy](const plat::Notification&) {
            if (auto self = weakPolicy.lock())
                self->applicationWillEnterForeground();
        });
    return policy;
}

NBRefreshUserInterfacePolicy::NBRefreshUserInterfacePolicy() = default;

NBRefreshUserInterfacePolicy::~NBRefreshUserInterfacePolicy() = default;

bool NBRefreshUserInterfacePolicy::isLocationRefreshKey(const std::string& refreshKey)
{
    // Whatever is neither the location-independent key nor a key with the overlay prefix counts as
    // a location, so an empty key would too.
    return refreshKey != NBRefreshController::LocationIndependentRefreshKey
        && !refreshKey.starts_with(NBRefreshController::PrecipioOverlayRefreshKeyPrefix);
}

std::shared_ptr<NBWeatherStripViewController> NBRefreshUserInterfacePolicy::activeWeatherStrip() const
{
    auto strip = m_pageStripViewController.lock();
    // The emptiness check must come before front(), which is undefined on an empty container.
    if (!strip || strip->presentedControllers().empty())
        return nullptr;
    return std::dynamic_pointer_cast<NBWeatherStripViewController>(strip->presentedControllers().front());
}

NBRefreshableList NBRefreshUserInterfacePolicy::refreshablesForRefreshController(NBRefreshController&)
{
    // Nothing removes duplicates here: a refreshable reachable by two of these routes is listed
    // twice.
    NBRefreshableList refreshables;
    auto append = [&](const NBRefreshableList& more) { refreshables.insert(refreshables.end(), more.begin(), more.end()); };
    if (auto strip = m_pageStripViewController.lock())
        append(strip->childRefreshables());
    if (auto scene = m_animationViewController.lock())
        append(scene->childRefreshables());
    if (auto tablet = m_tabletRootViewController.lock())
        append(tablet->childRefreshables());
    if (auto list = std::dynamic_pointer_cast<NBRefreshable>(m_locationListViewController.lock()))
        refreshables.push_back(list);
    if (auto alerts = m_alertsRefreshable.lock())
        refreshables.push_back(alerts);
    if (auto lookup = m_locationLookupRefreshable.lock())
        refreshables.push_back(lookup);
    if (auto presenter = m_presentationController.lock()) {
        for (auto& overlay : presenter->presentedStack()) {
            // An overlay that is a refreshable stands for itself, and its children are not
            // collected even if it also has some; only an overlay that is none is looked into as a
            // container.
            if (auto refreshable = std::dynamic_pointer_cast<NBRefreshable>(overlay))
                refreshables.push_back(refreshable);
            else if (auto container = std::dynamic_pointer_cast<NBHasRefreshables>(overlay))
                append(container->childRefreshables());
        }
    }
    return refreshables;
}

void NBRefreshUserInterfacePolicy::refreshControllerDidInitiateRefreshForRefreshKey(NBRefreshController& controller, const std::string& refreshKey)
{
    // Refreshes of other keys, such as those of a precipitation overlay, leave the control and
    // paging untouched.
    if (controller.refreshKeyForRefreshControl() != refreshKey)
        return;
    m_refreshController = controller.weak_from_this();
    if (auto control = controller.refreshControl())
        control->setUpdating(true);
    m_refreshStartDate = plat::Date::now();
    // The finish is matched against this key, so the finish of another key in the meantime does
    // not collapse the control.
    m_updatingRefreshKey = refreshKey;
    setLocationPagingDisabled(true);

    // A finish that never comes for this key (its refreshables gone, the coordinator told of
    // another key) must not leave the control updating and paging locked for good.
    m_safetyCall.cancelAll();
    std::weak_ptr weakSelf = weak_from_this();
    m_safetyCall.perform(SafetyCollapseDelay, [weakSelf] {
        auto self = weakSelf.lock();
        if (self && self->m_refreshShowing && !self->m_collapsing) {
            // Forgetting the key first means that a finish arriving late for it no longer
            // schedules a second collapse.
            self->m_updatingRefreshKey.reset();
            self->collapse();
        }
    });
}

bool NBRefreshUserInterfacePolicy::refreshControllerDidRequestRevealingRefreshControlWithRefreshKey(NBRefreshController& controller,
    const std::optional<std::string>& refreshKey)
{
    // A request without a key passes this check and reveals the control for whatever key it stands
    // for.
    if (refreshKey && refreshKey != controller.refreshKeyForRefreshControl())
        return false;
    auto handler = m_pullToRefreshGestureHandler.lock();
    // Without a handler nothing can be revealed; answering false lets the coordinator start the
    // refresh itself.
    if (!handler)
        return false;
    handler->revealRefreshControl();
    return true;
}

void NBRefreshUserInterfacePolicy::refreshControllerDidFinishRefreshForRefreshKey(NBRefreshController& controller, const std::string& refreshKey,
    bool success)
{
    // Holds the policy alive until the end of the method, whatever the calls below release. It
    // needs the policy to be owned by a shared_ptr, as create() makes it.
    auto keep = shared_from_this();
    if (success)
        takeDownWarningIfDataArrived(controller, refreshKey);
    if (!success && !controller.isTimerInitiated() && refreshKey != NBRefreshController::LocationIndependentRefreshKey) {
        // Copied, so the comparisons below work on the key as it was at this moment. A failure of
        // the key being refreshed warns each time. With no keyed refresh in progress, a failure
        // warns only for the active location and only while no warning has been shown this
        // session. While another key is active, a failure of this one stays silent.
        auto active = controller.activeRefreshKey();
        if (active == refreshKey)
            showWarningForFailedRefresh(controller, refreshKey);
        else if (!active && refreshKey == controller.refreshKeyForActiveLocation() && !m_hasShownAlertThisSession)
            showWarningForFailedRefresh(controller, refreshKey);
    }

    if (m_updatingRefreshKey == refreshKey) {
        m_refreshController = controller.weak_from_this();
        scheduleCollapse();
    }

    // Done after failures as well as successes: the list shows what the cache holds for the
    // location now.
    if (isLocationRefreshKey(refreshKey)) {
        if (auto list = std::dynamic_pointer_cast<NBLocationListReloading>(m_locationListViewController.lock()))
            list->reloadLocationKeyFromCache(refreshKey);
    }
}

void NBRefreshUserInterfacePolicy::scheduleCollapse()
{
    m_updatingRefreshKey.reset();
    auto start = m_refreshStartDate.value_or(plat::Date::now());
    // Keeps the control updating for a minimum time, so that a fast answer does not make it flash.
    // Were the minimum 1 s, a refresh finished after 0.3 s would wait another 0.7 s, and one
    // finished after 4 s would give -3 and be raised to 0.
    double delay = std::max(0.0, start.addingTimeInterval(MinimumUpdatingDuration).timeIntervalSince(plat::Date::now()));
    std::weak_ptr weakSelf = weak_from_this();
    m_collapseCall.cancelAll();
    m_collapseCall.perform(delay, [weakSelf] {
        if (auto self = weakSelf.lock())
            self->collapse();
    });
}

void NBRefreshUserInterfacePolicy::collapse()
{
    // The scheduled call and the safety call both lead here; the flag lets one collapse run at a
    // time, until finishCollapse clears it.
    if (m_collapsing)
        return;
    m_collapsing = true;
    m_safetyCall.cancelAll();
    m_collapseCall.cancelAll();
    std::weak_ptr weakSelf = weak_from_this();
    auto controller = m_refreshController.lock();
    auto control = controller ? controller->refreshControl() : nullptr;

    auto slideOut = [weakSelf] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        auto handler = self->m_pullToRefreshGestureHandler.lock();
        // With no handler to animate the hiding, the collapse is finished directly; otherwise the
        // collapsing flag and the paging lock would remain.
        if (!handler) {
            self->finishCollapse();
            return;
        }
        handler->hideRefreshControlWithCompletion([weakSelf] {
            if (auto self = weakSelf.lock())
                self->finishCollapse();
        });
    };
    // The slide out waits for the bar's expansion; without a control there is nothing to expand,
    // and it runs at once.
    if (control)
        control->expandUpdatedBarWithCompletion(slideOut);
    else
        slideOut();
}

void NBRefreshUserInterfacePolicy::finishCollapse()
{
    auto controller = m_refreshController.lock();
    if (auto control = controller ? controller->refreshControl() : nullptr) {
        control->resetUpdatedBarHeight();
        control->setUpdating(false, false);
        control->reconfigureLabelBackgroundAnimated(false);
    }
    // Outside the check for the control on purpose: the flag and the paging lock must be released
    // even when the coordinator or its control is gone.
    m_collapsing = false;
    setLocationPagingDisabled(false);
}

void NBRefreshUserInterfacePolicy::setLocationPagingDisabled(bool disabled)
{
    // Only records the refresh's share of the decision; updateLocationPaging combines it with the
    // overlays, so ending a refresh under an open overlay does not unlock the strip.
    m_refreshShowing = disabled;
    updateLocationPaging();
}

void NBRefreshUserInterfacePolicy::updateLocationPaging()
{
    auto presenter = m_presentationController.lock();
    bool overlaysShown = presenter && !presenter->presentedStack().empty();
    // The strip scrolls only with no overlay shown and no refresh showing; either one is enough to
    // lock it.
    if (auto strip = m_pageStripViewController.lock(); strip && strip->scrollView())
        strip->scrollView()->setScrollEnabled(!overlaysShown && !m_refreshShowing);
    if (auto list = m_locationListViewController.lock(); list && list->isViewLoaded())
        list->view()->setUserInteractionEnabled(!m_refreshShowing);
    // A pager of locations on top pages on its own, but not while a refresh shows.
    if (overlaysShown) {
        // A non-empty stack was established above, so the presenter is set and back() is valid.
        // Only the topmost overlay is considered: with two presented, the lower one's pager is
        // left as it is.
        auto pager = std::dynamic_pointer_cast<NBLocationPagingOverlay>(presenter->presentedStack().back());
        if (auto scrollView = pager ? pager->locationPagingScrollView() : nullptr)
            scrollView->setScrollEnabled(!m_refreshShowing);
    }
}

void NBRefreshUserInterfacePolicy::showWarningForFailedRefresh(NBRefreshController& controller, const std::string& refreshKey)
{
    // Checked here as well as in the method called below, because otherwise the key set at the end
    // would tie the visible warning to a refresh it was not shown for.
    if (auto shown = m_alertPopUp.lock(); shown && shown->isVisible())
        return;
    showCachedDataWarningWithLastUpdateDate(controller.lastUpdateDateForRefreshKey(refreshKey),
        controller.lastRefreshFailureForRefreshKey(refreshKey).value_or(NBRefreshFailure::NoAnswer));
    // Must follow the call above, which clears the key when it shows a warning.
    m_alertRefreshKey = refreshKey;
}

void NBRefreshUserInterfacePolicy::takeDownWarningIfDataArrived(NBRefreshController& controller, const std::string& refreshKey)
{
    auto shown = m_alertPopUp.lock();
    if (!shown || !shown->isVisible() || m_alertRefreshKey != refreshKey || !m_alertShownDate)
        return;
    // A success of stored data alone (a card showing what it had) brings nothing the warning
    // was about; new data is dated after the warning.
    auto updated = controller.lastUpdateDateForRefreshKey(refreshKey);
    // For a warning shown at 10:05, a last update of 10:02 leaves it up and one of 10:06 takes it
    // down. A key with no date at all also leaves it up.
    if (!updated || !(*updated > *m_alertShownDate))
        return;
    m_alertRefreshKey.reset();
    // An alert without a cancel button is dismissed with index -1.
    shown->dismissWithClickedButtonIndex(shown->cancelButtonIndex().value_or(-1), true);
}

void NBRefreshUserInterfacePolicy::showCachedDataWarningWithLastUpdateDate(const std::optional<plat::Date>& date, NBRefreshFailure failure)
{
    if (auto shown = m_alertPopUp.lock(); shown && shown->isVisible())
        return;
    // Made when first needed: the policy is built at launch, and a date formatter's first making
    // loads the locale's calendar data, which the first frame doesn't need.
    if (date && !m_dateFormatter)
        m_dateFormatter = std::make_unique<plat::DateFormatter>(
            plat::DateFormatter::withStyles(plat::DateFormatter::Style::Short, plat::DateFormatter::Style::Short, plat::Locale::current()));
    // Stays empty when the key has no last update; the formatter is used only with a date, for
    // which it was made just above.
    std::optional<std::string> cachedData;
    if (date)
        cachedData = localizedString("CurrentlyViewingCachedWeatherDataFrom") + " " + m_dateFormatter->format(*date);
    std::string title;
    std::string message;
    if (failure == NBRefreshFailure::ServiceAnswer) {
        // The service answered, so the device is online: saying it is offline would send the
        // user to their settings for nothing.
        title = localizedString("WeatherServiceUnavailable");
        message = localizedString("WeatherServiceNotAnswering_phrase");
        if (cachedData)
            message += " " + *cachedData;
    } else {
        title = localizedString("ConnectionError");
        // With a date the message is the cached-data sentence alone; the offline phrase appears
        // only when there is no date to give.
        message = cachedData.value_or(localizedString("DeviceAppearsOffline_phrase"));
    }
    auto alert = plat::AlertView::create(title, message, {}, localizedString("OK"));
    alert->show();
    m_alertPopUp = alert;
    // A warning belongs to no key until showWarningForFailedRefresh names one, so one shown by
    // calling this method directly is not taken down by arriving data.
    m_alertRefreshKey.reset();
    m_alertShownDate = plat::Date::now();
    // While this is set, a failure outside a keyed refresh no longer raises a warning.
    m_hasShownAlertThisSession = true;
}
