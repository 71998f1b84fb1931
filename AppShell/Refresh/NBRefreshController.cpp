/*
 * Runs refreshes for the app's screens, grouped by refresh key. A start collects refreshables from
 * the delegate, records each one it asks as outstanding under its key with a deadline, and waits
 * for the answers. When nothing is outstanding for a key, the key is finished: its date and
 * outcome are stored, the control's label is updated and the delegate is told. Three timers feed
 * this path: the automatic refresh, the answer deadline and the retry of a failed page. Answers
 * and delegate calls may re-enter the class, so state is recorded before calling out, and
 * completion checks wait until the outermost start ends.
 */
#include "AppShell/Refresh/NBRefreshController.h"

#include "AppShell/Refresh/NBRefreshControlView.h"

#include "AppShell/Refresh/NBRefreshControllerDelegate.h"
#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "NBKit/Services/NBNetworkManager.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/Application.h"

#include <algorithm>

namespace {

// A refresh of a key asks a refreshable again once this long has passed since its last new data.
constexpr plat::TimeInterval MinimumUpdateInterval = 0.0;

// Answer deadlines are kept on this clock, the one timers report their fire time on. Last update
// dates use `plat::Date` instead, because they are stored between launches.
plat::TimeInterval mediaTimeNow()
{
    return plat::RunLoop::main().clock().mediaTime();
}

}

std::shared_ptr<NBRefreshController> NBRefreshController::create(std::shared_ptr<plat::UserDefaults> userDefaults)
{
    auto controller = std::shared_ptr<NBRefreshController>(new NBRefreshController(userDefaults ? std::move(userDefaults) : plat::UserDefaults::standard()));
    // The observers and the timer capture `weak_from_this`, which stays empty until a shared
    // pointer owns the object, so they cannot be set up in the constructor.
    controller->setUp();
    return controller;
}

NBRefreshController::NBRefreshController(std::shared_ptr<plat::UserDefaults> userDefaults)
    : m_userDefaults(std::move(userDefaults))
{
}

NBRefreshController::~NBRefreshController()
{
    // The run loop keeps a repeating timer alive until it is invalidated.
    if (m_refreshTimer)
        m_refreshTimer->invalidate();
    if (m_deadlineTimer)
        m_deadlineTimer->invalidate();
    if (m_retryTimer)
        m_retryTimer->invalidate();
}

void NBRefreshController::setUp()
{
    // Outside input: the store may hold anything under the key; only dates are taken.
    if (auto stored = m_userDefaults->dictionaryForKey(LastUpdateDatesKey)) {
        for (const auto& [key, value] : *stored) {
            if (const plat::Date* date = value.asDate())
                m_lastUpdateDatesByKey[key] = *date;
        }
    }
    auto& center = plat::NotificationCenter::defaultCenter();
    m_foregroundObservation = center.addObserver(plat::Application::WillEnterForegroundNotification, [weakSelf = weak_from_this()](const plat::Notification&) {
        if (auto self = weakSelf.lock())
            self->applicationWillEnterForeground();
    });
    m_backgroundObservation = center.addObserver(plat::Application::DidEnterBackgroundNotification, [weakSelf = weak_from_this()](const plat::Notification&) {
        if (auto self = weakSelf.lock())
            self->applicationWillEnterBackground();
    });
    // This also starts the automatic refresh timer, so a new controller refreshes by itself
    // without a further call.
    setAutoRefreshInterval(DefaultAutoRefreshInterval);
}

std::string NBRefreshController::precipioOverlayRefreshKey(const std::string& userLocationIdentifier)
{
    return PrecipioOverlayRefreshKeyPrefix + userLocationIdentifier;
}

void NBRefreshController::setUserLocationsController(std::shared_ptr<NBUserLocationsController> controller)
{
    m_userLocationsController = std::move(controller);
    // The old observation goes first, so that a change in the previous controller no longer
    // reaches this one, even when the new controller is null.
    m_activeLocationObservation.reset();
    if (!m_userLocationsController)
        return;

    std::set<std::string> currentKeys;
    for (const auto& userLocation : m_userLocationsController->userLocations()) {
        if (!userLocation)
            continue;
        if (auto key = userLocation->key())
            currentKeys.insert(*key);
    }
    // Dates of locations that no longer exist are dropped here in memory; the store follows at the
    // next `writeLastUpdateDates`. Without a controller this step is not reached, so the loaded
    // dates are kept.
    std::erase_if(m_lastUpdateDatesByKey, [&](const auto& entry) { return !currentKeys.contains(entry.first); });

    m_activeLocationObservation = m_userLocationsController->activeUserLocationProperty().observe(
        [weakSelf = weak_from_this()](const std::shared_ptr<NBUserLocation>& oldValue, const std::shared_ptr<NBUserLocation>& newValue) {
            auto self = weakSelf.lock();
            if (self && oldValue != newValue) {
                self->updateRefreshControlLabel();
                // The retry belongs to the page in view. Switching pages ends the wait of the old
                // one and starts one for the new page if its last refresh failed.
                self->restartRetries();
            }
        });
}

std::optional<std::string> NBRefreshController::refreshKeyForActiveLocation() const
{
    if (!m_userLocationsController)
        return std::nullopt;
    const auto& active = m_userLocationsController->activeUserLocation();
    return active ? active->key() : std::nullopt;
}

// Without an active location, or with one that has no key, the control stands for the
// location-independent refresh. Outcomes and retries are matched against this key.
std::string NBRefreshController::refreshKeyForRefreshControl() const
{
    return refreshKeyForActiveLocation().value_or(LocationIndependentRefreshKey);
}

bool NBRefreshController::isRefreshing(const std::string& refreshKey) const
{
    auto found = m_outstandingRefreshables.find(refreshKey);
    if (found == m_outstandingRefreshables.end())
        return false;
    // Refreshables that have been destroyed do not count, even while their entries are still in
    // the list; `checkForRefreshCompletedForRefreshKey` removes those.
    return std::ranges::any_of(found->second, [](const Outstanding& entry) { return !entry.refreshable.expired(); });
}

std::optional<plat::Date> NBRefreshController::lastUpdateDateForRefreshKey(const std::string& refreshKey) const
{
    auto found = m_lastUpdateDatesByKey.find(refreshKey);
    if (found == m_lastUpdateDatesByKey.end())
        return std::nullopt;
    return found->second;
}

void NBRefreshController::setLastUpdateDate(plat::Date date, const std::string& refreshKey)
{
    m_lastUpdateDatesByKey[refreshKey] = date;
    writeLastUpdateDates();
}

void NBRefreshController::writeLastUpdateDates()
{
    // The whole dictionary is written each time, so keys pruned from the map disappear from the
    // store as well.
    plat::PropertyList::Dictionary dictionary;
    for (const auto& [key, date] : m_lastUpdateDatesByKey)
        dictionary[key] = plat::PropertyList(date);
    m_userDefaults->setDictionary(LastUpdateDatesKey, dictionary);
}

// MARK: Starting

void NBRefreshController::initiateRefreshForRefreshKey(const std::string& refreshKey, bool timerInitiated)
{
    // Holds the controller through the call: a refreshable or the delegate might release the last
    // outside reference, and the start scope and deadline step still need the object.
    auto protector = shared_from_this();
    m_timerInitiated = timerInitiated;
    // Counts the automatic interval anew from this start, so a tick does not follow close behind a
    // refresh made by hand.
    resetRefreshTimer();
    beginRefreshRound();

    // Must come before the asking, or failures and unanswered entries of an earlier refresh would
    // decide the outcome of this one.
    forgetRefreshKey(refreshKey);
    m_activeRefreshKey = refreshKey;
    ++m_keyedRefreshCount;

    {
        // An answer may arrive while `refreshImmediately` is still running. Suppose A and B share
        // a key and A answers at once: checked right then, the key would have nothing outstanding
        // and would finish before B was asked. The scope puts such checks off until its closing
        // brace.
        StartScope start(*this);
        for (const auto& refreshable : collectRefreshables()) {
            auto key = keyOfRefreshable(*refreshable);
            if (!key)
                continue;
            // A refresh by hand also asks the refreshables without a key of their own; a timer
            // refresh of one key leaves them alone. They are recorded under their own key, so they
            // do not hold up the requested one.
            bool takesPart = *key == refreshKey || (!timerInitiated && *key == LocationIndependentRefreshKey);
            if (!takesPart || !isDue(*refreshable))
                continue;
            askToRefresh(refreshable, *key);
        }
        if (auto delegate = m_delegate.lock())
            delegate->refreshControllerDidInitiateRefreshForRefreshKey(*this, refreshKey);
        // Asked for even when no refreshable took part, so that the key still finishes and the
        // delegate gets an end to the start it was just told of.
        checkForRefreshCompletedForRefreshKey(refreshKey);
    }
    // Runs after the scope has closed, so whatever was answered during the start no longer sets a
    // deadline.
    scheduleDeadlineCheck();
}

void NBRefreshController::initiatePullDownRefreshForRefreshKey(const std::optional<std::string>& refreshKey)
{
    auto protector = shared_from_this();
    bool revealed = false;
    if (auto delegate = m_delegate.lock())
        revealed = delegate->refreshControllerDidRequestRevealingRefreshControlWithRefreshKey(*this, refreshKey);
    // If the delegate returns true, nothing is started here. If it returns false, or there is no
    // delegate, the refresh starts directly, provided there is a key.
    if (!revealed && refreshKey)
        initiateRefreshForRefreshKey(*refreshKey);
}

void NBRefreshController::initiateReloadFromCacheForAllRefreshablesWithAnimation(bool animated)
{
    initiateReloadFromCacheForAllRefreshablesWithAnimation(animated, false);
}

void NBRefreshController::initiateReloadFromCacheForAllRefreshablesWithAnimation(bool animated, bool timerInitiated)
{
    auto protector = shared_from_this();
    m_timerInitiated = timerInitiated;
    resetRefreshTimer();
    beginRefreshRound();

    {
        StartScope start(*this);
        std::set<std::string> keysOfThisReload;
        for (const auto& refreshable : collectRefreshables()) {
            auto key = keyOfRefreshable(*refreshable);
            if (!key)
                continue;
            // Every refreshable of the key is asked again: what an earlier start still awaited
            // is forgotten, or it would keep the key refreshing.
            if (keysOfThisReload.insert(*key).second)
                forgetRefreshKey(*key);
            // No `isDue` test here, unlike the refresh of one key: a reload asks each collected
            // refreshable that has a usable key, however recent its data.
            askToRefresh(refreshable, *key);
        }
        if (auto activeKey = refreshKeyForActiveLocation()) {
            if (animated) {
                if (auto delegate = m_delegate.lock()) {
                    delegate->refreshControllerDidInitiateRefreshForRefreshKey(*this, *activeKey);
                    delegate->refreshControllerDidRequestRevealingRefreshControlWithRefreshKey(*this, *activeKey);
                }
            }
            // Covers an active location for which no refreshable was offered; its key would
            // otherwise get no completion from this start.
            checkForRefreshCompletedForRefreshKey(*activeKey);
        }
    }
    scheduleDeadlineCheck();
}

void NBRefreshController::beginRefreshRound()
{
    // Until now a URL that failed answered every screen that asked for it with that failure; a
    // refresh asks for it again, once.
    NBNetworkManager::sharedInstance()->forgetFailedRequests();
}

NBRefreshableList NBRefreshController::collectRefreshables()
{
    NBRefreshableList refreshables;
    if (auto delegate = m_delegate.lock())
        refreshables = delegate->refreshablesForRefreshController(*this);
    // Each refreshable is asked once per start, however often it is offered.
    NBRefreshableList unique;
    for (auto& refreshable : refreshables) {
        if (refreshable && std::ranges::find(unique, refreshable) == unique.end())
            unique.push_back(refreshable);
    }
    // Remembered so that `recordLastUpdateDate` can find a refreshable that answers without being
    // outstanding. Each collection replaces the previous list.
    m_offeredRefreshables.assign(unique.begin(), unique.end());
    return unique;
}

// No value means the refreshable expects a key but has none at present; callers then skip it. That
// differs from one that declares no key, which falls under the location-independent key.
std::optional<std::string> NBRefreshController::keyOfRefreshable(const NBRefreshable& refreshable)
{
    if (!refreshable.hasRefreshKey())
        return std::string(LocationIndependentRefreshKey);
    return refreshable.refreshKey();
}

bool NBRefreshController::isDue(const NBRefreshable& refreshable) const
{
    auto lastUpdate = lastUpdateDateForRefreshable(refreshable);
    if (!lastUpdate)
        return true;
    auto now = plat::Date::now();
    // A last update in the future means the clock was set back: the date says nothing.
    return lastUpdate->addingTimeInterval(MinimumUpdateInterval) < now || *lastUpdate > now;
}

std::optional<plat::Date> NBRefreshController::lastUpdateDateForRefreshable(const NBRefreshable& refreshable) const
{
    for (const auto& entry : m_lastUpdateDates) {
        auto live = entry.refreshable.lock();
        // The address is compared only while the weak pointer is live, so a new refreshable placed
        // at a destroyed one's address does not inherit its date.
        if (live && live.get() == &refreshable)
            return entry.date;
    }
    return std::nullopt;
}

void NBRefreshController::recordLastUpdateDate(const NBRefreshable& refreshable, plat::Date date)
{
    std::erase_if(m_lastUpdateDates, [](const PerRefreshableDate& entry) { return entry.refreshable.expired(); });
    for (auto& entry : m_lastUpdateDates) {
        if (entry.refreshable.lock().get() == &refreshable) {
            entry.date = date;
            return;
        }
    }
    // The dates are held weakly, so the answer's refreshable is looked up among the ones the
    // coordinator knows; one it never saw has no date to keep.
    auto matches = [&](const std::weak_ptr<NBRefreshable>& candidate) { return candidate.lock().get() == &refreshable; };
    for (const auto& [key, entries] : m_outstandingRefreshables) {
        for (const auto& entry : entries) {
            if (matches(entry.refreshable)) {
                m_lastUpdateDates.push_back({ entry.refreshable, date });
                return;
            }
        }
    }
    for (const auto& offered : m_offeredRefreshables) {
        if (matches(offered)) {
            m_lastUpdateDates.push_back({ offered, date });
            return;
        }
    }
}

void NBRefreshController::askToRefresh(const std::shared_ptr<NBRefreshable>& refreshable, const std::string& refreshKey)
{
    // The answer comes back here. One made where the coordinator is not known (the scene makes
    // its location layers itself) has no delegate of its own, and would never be heard: it
    // would hold its key refreshing until the deadline counted it as failed.
    if (!refreshable->refreshDelegate())
        refreshable->setRefreshDelegate(weak_from_this());
    // Recorded first: it may answer before `refreshImmediately` returns.
    recordOutstanding(refreshable, refreshKey);
    refreshable->refreshImmediately();
}

void NBRefreshController::recordOutstanding(const std::shared_ptr<NBRefreshable>& refreshable, const std::string& refreshKey)
{
    auto& entries = m_outstandingRefreshables[refreshKey];
    // One still awaited keeps its entry and its first deadline; asking it again does not extend
    // the wait.
    if (std::ranges::any_of(entries, [&](const Outstanding& entry) { return entry.address == refreshable.get() && !entry.refreshable.expired(); }))
        return;
    entries.push_back({ refreshable, refreshable.get(), mediaTimeNow() + AnswerDeadline });
}

// Clears the state of the running refresh only. `m_lastRefreshFailures` stays, so the previous
// failure can still be read until the new refresh has an outcome.
void NBRefreshController::forgetRefreshKey(const std::string& refreshKey)
{
    m_outstandingRefreshables.erase(refreshKey);
    m_refreshKeysWithFailures.erase(refreshKey);
    m_refreshKeysWithNewData.erase(refreshKey);
    m_refreshKeyFailures.erase(refreshKey);
}

// MARK: Answers

void NBRefreshController::refreshableDidFinishRefreshing(NBRefreshable& refreshable, int resultStatus)
{
    auto protector = shared_from_this();
    // Taken out at once, even if the method returns early below, so that the reason cannot stick
    // to a later answer from another refreshable.
    auto failure = std::exchange(m_failureBeingReported, std::nullopt);
    auto key = keyOfRefreshable(refreshable);
    if (!key)
        return;
    switch (resultStatus) {
    case static_cast<int>(NBRefreshStatus::NewData):
        // Done while the refreshable is still outstanding, because the first date for it may have
        // to be found through that entry.
        recordLastUpdateDate(refreshable, plat::Date::now());
        m_refreshKeysWithNewData.insert(*key);
        break;
    case static_cast<int>(NBRefreshStatus::NothingNew):
        break;
    default:
        // 0, and any number a refreshable should never send.
        m_refreshKeysWithFailures.insert(*key);
        noteFailure(*key, failure.value_or(NBRefreshFailure::NoAnswer));
        break;
    }
    removeOutstanding(*key, refreshable);
    checkForRefreshCompletedForRefreshKey(*key);
}

void NBRefreshController::removeOutstanding(const std::string& refreshKey, const NBRefreshable& refreshable)
{
    auto found = m_outstandingRefreshables.find(refreshKey);
    if (found == m_outstandingRefreshables.end())
        return;
    // Matched by address as well as by expiry; the stored address is only compared, never
    // followed. The list stays in the map even when empty: that is how the completion check knows
    // a refresh was under way and not a screen's own fetch.
    std::erase_if(found->second, [&](const Outstanding& entry) { return entry.address == &refreshable || entry.refreshable.expired(); });
}

void NBRefreshController::checkForRefreshCompletedForRefreshKey(const std::string& refreshKey)
{
    // During a start the key is only noted. The set holds it once, however many answers arrive,
    // and the check runs when the outermost start ends.
    if (m_startDepth > 0) {
        m_deferredChecks.insert(refreshKey);
        return;
    }
    auto found = m_outstandingRefreshables.find(refreshKey);
    const bool wasRefreshing = found != m_outstandingRefreshables.end();
    if (found != m_outstandingRefreshables.end()) {
        // A screen destroyed before answering must not keep its key refreshing, so its entry goes
        // without counting as a failure.
        std::erase_if(found->second, [](const Outstanding& entry) { return entry.refreshable.expired(); });
        if (!found->second.empty())
            return;
        m_outstandingRefreshables.erase(found);
    }

    auto protector = shared_from_this();
    bool success = !m_refreshKeysWithFailures.contains(refreshKey);
    // The key's date moves only if something new arrived and nothing failed. A refresh in which
    // all answer "nothing new" succeeds but keeps the old date.
    bool newData = m_refreshKeysWithNewData.contains(refreshKey);
    if (success && newData)
        setLastUpdateDate(plat::Date::now(), refreshKey);
    // Must come before the clearing below, since it reads the failure kind from
    // `m_refreshKeyFailures`. The clearing in turn comes before the delegate call, so that a
    // refresh started from there begins without this one's results.
    recordRefreshOutcome(refreshKey, success, newData, wasRefreshing);
    m_refreshKeysWithFailures.erase(refreshKey);
    m_refreshKeysWithNewData.erase(refreshKey);
    m_refreshKeyFailures.erase(refreshKey);
    updateRefreshControlLabel();

    // If the count is 3 here and the delegate starts another keyed refresh, it becomes 4, and the
    // mismatch below leaves that refresh's active key in place.
    auto keyedRefresh = m_keyedRefreshCount;
    if (auto delegate = m_delegate.lock())
        delegate->refreshControllerDidFinishRefreshForRefreshKey(*this, refreshKey, success);
    // The delegate may have started the next refresh of the key: that one stays active.
    if (m_activeRefreshKey == refreshKey && m_keyedRefreshCount == keyedRefresh)
        m_activeRefreshKey.reset();
}

NBRefreshController::StartScope::StartScope(NBRefreshController& controller)
    : m_controller(controller)
{
    ++m_controller.m_startDepth;
}

NBRefreshController::StartScope::~StartScope()
{
    // Starts can nest, for instance when the delegate begins one from inside another; only the
    // last scope to close runs the checks.
    if (--m_controller.m_startDepth == 0)
        m_controller.checkDeferredRefreshKeys();
}

void NBRefreshController::checkDeferredRefreshKeys()
{
    // The set is emptied before the loop, because a finished key can lead the delegate to start a
    // refresh that defers new checks of its own.
    auto keys = std::exchange(m_deferredChecks, {});
    for (const auto& key : keys)
        checkForRefreshCompletedForRefreshKey(key);
}

// MARK: Deadline

void NBRefreshController::scheduleDeadlineCheck()
{
    std::optional<plat::TimeInterval> earliest;
    for (const auto& [key, entries] : m_outstandingRefreshables) {
        for (const auto& entry : entries) {
            if (!earliest || entry.deadline < *earliest)
                earliest = entry.deadline;
        }
    }
    if (!earliest)
        return;
    // A timer that fires earlier than needed is kept. If it is set for second 30 and the earliest
    // deadline is now 45, it finds nothing passed at 30 and `deadlinePassed` schedules the next
    // check for 45.
    if (m_deadlineTimer && m_deadlineTimer->isValid() && m_deadlineTimer->fireTime() <= *earliest)
        return;
    if (m_deadlineTimer)
        m_deadlineTimer->invalidate();
    m_deadlineTimer = plat::Timer::createSingleShot(std::max(0.0, *earliest - mediaTimeNow()), [weakSelf = weak_from_this()] {
        if (auto self = weakSelf.lock())
            self->deadlinePassed();
    });
}

void NBRefreshController::deadlinePassed()
{
    auto protector = shared_from_this();
    auto now = mediaTimeNow();
    // Keys are gathered first and checked after the loop, since a check erases from the map being
    // walked and may start new refreshes through the delegate.
    std::vector<std::string> keysToCheck;
    for (auto& [refreshKey, entries] : m_outstandingRefreshables) {
        // clang before 16 cannot capture a structured binding in a lambda; capture a named reference.
        const std::string& key = refreshKey;
        bool passed = false;
        std::erase_if(entries, [&](const Outstanding& entry) {
            if (entry.deadline > now)
                return false;
            passed = true;
            if (!entry.refreshable.expired()) {
                plat::log::warning("refresh: a refreshable of \"" + key + "\" did not answer in time; counted as failed");
                // Only the failure itself is marked. If no answer gave a kind for this key,
                // `recordRefreshOutcome` falls back to `NoAnswer`.
                m_refreshKeysWithFailures.insert(key);
            }
            return true;
        });
        if (passed)
            keysToCheck.push_back(key);
    }
    // Cleared before the checks, so a refresh that one of them starts can set its own deadline
    // timer; the last call then covers whatever is still waiting.
    m_deadlineTimer = nullptr;
    for (const auto& key : keysToCheck)
        checkForRefreshCompletedForRefreshKey(key);
    scheduleDeadlineCheck();
}

// MARK: Retrying the failed page in view

void NBRefreshController::refreshableDidFailRefreshing(NBRefreshable& refreshable, NBRefreshFailure failure)
{
    // Passes the reason through a member to the shared finishing path, which takes it in its first
    // steps. A finish reported without a reason counts as `NoAnswer` if it failed.
    m_failureBeingReported = failure;
    refreshableDidFinishRefreshing(refreshable, static_cast<int>(NBRefreshStatus::Failed));
}

void NBRefreshController::noteFailure(const std::string& refreshKey, NBRefreshFailure failure)
{
    // An offline device fails everything for want of an answer: that is what the user must hear.
    auto [entry, inserted] = m_refreshKeyFailures.try_emplace(refreshKey, failure);
    // The first kind is kept unless `NoAnswer` follows, which replaces it. The order of the
    // answers therefore does not matter once one of them was missing.
    if (!inserted && failure == NBRefreshFailure::NoAnswer)
        entry->second = failure;
}

// Unlike the failures of the running refresh, this one outlasts completion. It goes when a later
// refresh that was under way for the key succeeds.
std::optional<NBRefreshFailure> NBRefreshController::lastRefreshFailureForRefreshKey(const std::string& refreshKey) const
{
    auto found = m_lastRefreshFailures.find(refreshKey);
    if (found == m_lastRefreshFailures.end())
        return std::nullopt;
    return found->second;
}

std::optional<plat::TimeInterval> NBRefreshController::retryFireTime() const
{
    if (!m_retryTimer || !m_retryTimer->isValid())
        return std::nullopt;
    return m_retryTimer->fireTime();
}

void NBRefreshController::recordRefreshOutcome(const std::string& refreshKey, bool success, bool newData, bool wasRefreshing)
{
    if (!success) {
        auto failure = m_refreshKeyFailures.find(refreshKey);
        // A refreshable that never answered (the deadline) had no answer either.
        m_lastRefreshFailures[refreshKey] = failure != m_refreshKeyFailures.end() ? failure->second : NBRefreshFailure::NoAnswer;
    } else if (wasRefreshing) {
        m_lastRefreshFailures.erase(refreshKey);
    } else {
        // A screen's own fetch that brought data (an overlay opened over the failed page) says
        // nothing of the page's other screens, which still show what failed.
        return;
    }
    // Outcomes of other pages are stored above, but only the key the control stands for may start
    // or stop the retry.
    if (refreshKey != refreshKeyForRefreshControl())
        return;
    if (success) {
        cancelRetry();
        m_retryDelay = FirstRetryDelay;
        return;
    }
    scheduleRetry();
}

void NBRefreshController::scheduleRetry()
{
    // The screens of one start fail one after another: they wait for the same retry.
    if (m_retryTimer && m_retryTimer->isValid())
        return;
    // From here on the timer's own tick, restarted by every start, comes as soon.
    const plat::TimeInterval delay = m_retryDelay;
    // The wait doubles with each failure. With a first delay of 10 s and an interval of 60 s, say,
    // the retries come after 10, 20 and 40 s; at 80 s none is set and the automatic timer takes
    // over. Success or `restartRetries` brings the first delay back.
    if (!(delay < m_autoRefreshInterval))
        return;
    m_retryDelay = delay * 2;
    m_retryTimer = plat::Timer::createSingleShot(delay, [weakSelf = weak_from_this()] {
        if (auto self = weakSelf.lock())
            self->retryFailedRefresh();
    });
}

void NBRefreshController::cancelRetry()
{
    if (m_retryTimer)
        m_retryTimer->invalidate();
    m_retryTimer = nullptr;
}

void NBRefreshController::retryFailedRefresh()
{
    // Cleared first, so that another failure of this refresh can schedule the next, longer wait.
    m_retryTimer = nullptr;
    auto key = refreshKeyForRefreshControl();
    if (!m_lastRefreshFailures.contains(key))
        return;
    // The timer's refresh, early: no warning, no control, and the page's scene and list too
    // (a refresh of the key alone would leave the sky that failed with it empty).
    timerInitiatedRefresh();
}

void NBRefreshController::restartRetries()
{
    cancelRetry();
    m_retryDelay = FirstRetryDelay;
    // A stored failure of the key now in view starts a new wait; without one nothing is scheduled.
    if (m_lastRefreshFailures.contains(refreshKeyForRefreshControl()))
        scheduleRetry();
}

// MARK: Timer and life cycle

void NBRefreshController::setAutoRefreshInterval(plat::TimeInterval interval, const std::optional<std::string>& refreshKey)
{
    // Sets or, with no value, removes the key the tick refreshes. The overload that takes only an
    // interval leaves the key as it was.
    m_autoRefreshKey = refreshKey;
    setAutoRefreshInterval(interval);
}

void NBRefreshController::setAutoRefreshInterval(plat::TimeInterval interval)
{
    // Written this way round, the test also rejects NaN. The timer is restarted in either case,
    // with the previous interval if the new one was refused.
    if (!(interval > 0)) {
        plat::log::error("refresh: an automatic refresh interval must be positive; keeping " + std::to_string(m_autoRefreshInterval) + " s");
    } else {
        m_autoRefreshInterval = interval;
    }
    resetRefreshTimer();
}

void NBRefreshController::resetRefreshTimer()
{
    // The run loop would go on firing the old timer, so it is invalidated before being replaced. A
    // tick comes through here too: the refresh it starts replaces the timer that fired.
    if (m_refreshTimer)
        m_refreshTimer->invalidate();
    m_refreshTimer = plat::Timer::createRepeating(m_autoRefreshInterval, [weakSelf = weak_from_this()] {
        if (auto self = weakSelf.lock())
            self->timerInitiatedRefresh();
    });
}

void NBRefreshController::timerInitiatedRefresh()
{
    if (m_autoRefreshKey)
        initiateRefreshForRefreshKey(*m_autoRefreshKey, true);
    else
        initiateReloadFromCacheForAllRefreshablesWithAnimation(false, true);
}

void NBRefreshController::applicationWillEnterForeground()
{
    auto key = refreshKeyForActiveLocation();
    if (!key)
        return;
    auto lastUpdate = lastUpdateDateForRefreshKey(*key);
    auto now = plat::Date::now();
    // Missing, older than `ForegroundRefreshAge`, or in the future because the clock was set back:
    // in each case the stored date cannot show that the page is fresh.
    bool old = !lastUpdate || now.timeIntervalSince(*lastUpdate) > ForegroundRefreshAge || *lastUpdate > now;
    if (old) {
        initiatePullDownRefreshForRefreshKey(key);
    } else {
        // Going to the background stopped both the automatic timer and the retry. Recent data
        // starts no refresh that would restart the timer, so both are set going again here.
        resetRefreshTimer();
        restartRetries();
    }
}

void NBRefreshController::applicationWillEnterBackground()
{
    if (m_refreshTimer)
        m_refreshTimer->invalidate();
    // The retry delay is left as it stands; `restartRetries` sets it back on return. The deadline
    // timer is not touched, so refreshables already asked can still run out of time.
    cancelRetry();
}

void NBRefreshController::setRefreshControl(std::shared_ptr<NBRefreshControlView> control)
{
    m_refreshControl = std::move(control);
    updateRefreshControlLabel();
}

void NBRefreshController::updateRefreshControlLabel()
{
    if (!m_refreshControl)
        return;
    auto key = refreshKeyForActiveLocation();
    // Uses the active location's own key, without the location-independent fallback. With no such
    // key the date is cleared, and the label reads as never updated unless a refresh is showing.
    m_refreshControl->setUpdatedAtDate(key ? lastUpdateDateForRefreshKey(*key) : std::nullopt);
}
