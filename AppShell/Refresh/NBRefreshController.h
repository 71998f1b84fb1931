#pragma once

#include "AppShell/Refresh/NBRefreshable.h"
#include "AppShell/Services/NBRefreshReloading.h"

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/ObserverToken.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class NBRefreshControlView;
class NBRefreshControllerDelegate;
class NBUserLocationsController;
namespace plat {
class Timer;
class UserDefaults;
class View;
}

/// The one refresh coordinator: decides when everything that shows weather data refreshes (a
/// pull-down, a repeating timer, the return to the foreground, new units), asks every refreshable
/// of one refresh key to refresh, counts their answers, and once the last has answered records the
/// key's last successful refresh and tells its delegate.
///
/// Refresh keys. A refreshable's key is its `refreshKey()`: a location key for the cards, pages and
/// overlays of that location; "NBPrecipioOverlayRefreshKey_" + identifier for the pages of the
/// minute-precipitation overlay. One that offers no key at all belongs to
/// "NBLocationIndependentRefreshKey" (the location list, the scene's location nodes). One that
/// offers a key but answers none (a card bound to no location) takes part in nothing and its
/// answers are ignored.
///
/// Starting. A refresh of one key asks every refreshable of that key that is due (and, unless the
/// timer started it, every location-independent one); a reload asks every refreshable on screen.
/// Each is recorded as outstanding before it is asked, so one that answers within
/// `refreshImmediately` (a card whose view is not loaded) is counted, and a key is checked for
/// completion only once the start is over. A new start of a key forgets that key's earlier
/// outstanding set. A refreshable asked without a refresh delegate of its own (the scene's location
/// layers, which the scene makes) is given the coordinator, so that its answer is heard.
///
/// Answers. Status 0, or any number that is not 0, 1 or 2, is a failure; 1 is new data; 2 is
/// nothing new. A key completes when none of its refreshables is outstanding: `success` when none
/// failed, and its date moves to now only when it succeeded with new data. An answer for a key
/// that is not refreshing (a card's own first fetch) completes that key on its own. A refreshable
/// that does not answer within `AnswerDeadline` counts as failed; one released while outstanding
/// drops out. No key stays refreshing for ever.
///
/// Due rule. A refresh of a key asks a refreshable again unless its last new data is dated exactly
/// now; a date in the future (the clock was set back) counts as due.
///
/// Retrying. Between two starts a URL that failed is asked for once: the request manager answers
/// the screens that ask for it again with that failure. Each start lets it be asked again.
///
/// Retrying sooner. While the last refresh of the page in view (the key of the refresh control)
/// failed, the timer's refresh runs early: after `FirstRetryDelay`, then after twice as long at
/// each further failure, as long as that is shorter than the timer's own period; a completed
/// refresh of the key without failures ends the retries and starts the next series at
/// `FirstRetryDelay` again. One retry is pending at a time, so the screens of one start failing
/// one after another count once. A lone answer that is no failure (a card that shows stored data,
/// an overlay's own first fetch bringing data) says nothing about the page's other screens and
/// changes nothing. The background
/// stops the retries; another page in view, or the return to the foreground, starts them anew
/// when that page's last refresh failed.
///
/// Persistence: the per-key dates live in the user-defaults store under `LastUpdateDatesKey`,
/// written whole at each new date; entries of the wrong type are skipped. Giving the coordinator
/// the locations controller drops the dates of keys no current location has.
///
/// Main thread only.
class NBRefreshController final : public NBRefreshDelegate
    , public NBRefreshReloading
    , public std::enable_shared_from_this<NBRefreshController> {
public:
    static constexpr const char* LocationIndependentRefreshKey = "NBLocationIndependentRefreshKey";
    static constexpr const char* PrecipioOverlayRefreshKeyPrefix = "NBPrecipioOverlayRefreshKey_";
    static constexpr const char* LastUpdateDatesKey = "com.nimbrix.Refresh.LastUpdateDates";
    static constexpr plat::TimeInterval DefaultAutoRefreshInterval = 300.0;
    /// Longer than the data layer's 30 s request timeout, so only a refreshable that will never
    /// answer reaches it.
    static constexpr plat::TimeInterval AnswerDeadline = 35.0;
    /// A return to the foreground refreshes the active location when its last refresh is older.
    static constexpr plat::TimeInterval ForegroundRefreshAge = 120.0;
    /// The first retry of a failed page in view comes this long after its failure.
    static constexpr plat::TimeInterval FirstRetryDelay = 15.0;

    /// Reads the stored dates, follows the application's foreground and background, and starts
    /// the 300 s timer. `userDefaults` defaults to the standard store.
    static std::shared_ptr<NBRefreshController> create(std::shared_ptr<plat::UserDefaults> userDefaults = nullptr);
    ~NBRefreshController() override;

    static std::string precipioOverlayRefreshKey(const std::string& userLocationIdentifier);

    // Collaborators (filled by type by the composition root).
    std::shared_ptr<NBRefreshControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<NBRefreshControllerDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::shared_ptr<NBUserLocationsController>& userLocationsController() const { return m_userLocationsController; }
    /// Drops the stored dates of keys that none of its current locations has (written with the
    /// next new date) and follows its active location.
    void setUserLocationsController(std::shared_ptr<NBUserLocationsController> controller);

    /// The main screen's refresh control. Its `updatedAtDate` follows the active location's last
    /// update: set when the control is given, whenever a key completes and whenever the active
    /// location becomes a different object.
    const std::shared_ptr<NBRefreshControlView>& refreshControl() const { return m_refreshControl; }
    void setRefreshControl(std::shared_ptr<NBRefreshControlView> control);
    /// The white band behind the status bar that comes down with the control.
    const std::shared_ptr<plat::View>& statusBarMask() const { return m_statusBarMask; }
    void setStatusBarMask(std::shared_ptr<plat::View> mask) { m_statusBarMask = std::move(mask); }

    // State read by the delegate and the pull-to-refresh handler.
    /// The key of the active location; none without one.
    std::optional<std::string> refreshKeyForActiveLocation() const;
    /// The key the main screen's refresh control stands for: the active location's, and without
    /// one the location-independent key, so that a pull on the screen without a location still
    /// refreshes what it waits for (the lookup of the device's position).
    std::string refreshKeyForRefreshControl() const;
    /// The key of the refresh of one key in progress, cleared right after its completion was
    /// told; reloads leave it alone.
    const std::optional<std::string>& activeRefreshKey() const { return m_activeRefreshKey; }
    /// Whether the latest refresh or reload was started by the timer.
    bool isTimerInitiated() const { return m_timerInitiated; }
    /// Whether some refreshable of the key is still awaited.
    bool isRefreshing(const std::string& refreshKey) const;
    std::optional<plat::Date> lastUpdateDateForRefreshKey(const std::string& refreshKey) const;
    /// What made the key's last refresh fail: no answer from the service, or the service's answer
    /// (when any failure was no answer, no answer). None once a refresh of the key brought data or
    /// completed without failures. Set before the delegate hears the completion.
    std::optional<NBRefreshFailure> lastRefreshFailureForRefreshKey(const std::string& refreshKey) const;
    /// When the pending retry of the failed page in view falls due, as the clock's media time;
    /// none when no retry is pending.
    std::optional<plat::TimeInterval> retryFireTime() const;
    /// Stores the date and writes every key's date to the store.
    void setLastUpdateDate(plat::Date date, const std::string& refreshKey);

    // Starting.
    void initiateRefreshForRefreshKey(const std::string& refreshKey, bool timerInitiated = false);
    /// Asks the delegate to reveal the control; when it does not, refreshes the key at once.
    void initiatePullDownRefreshForRefreshKey(const std::optional<std::string>& refreshKey);
    void initiateReloadFromCacheForAllRefreshablesWithAnimation(bool animated) override;
    void initiateReloadFromCacheForAllRefreshablesWithAnimation(bool animated, bool timerInitiated);

    // The timer.
    /// Sets the key the timer refreshes (none: each tick reloads everything) and the period.
    void setAutoRefreshInterval(plat::TimeInterval interval, const std::optional<std::string>& refreshKey);
    /// Sets the period and restarts the timer; a period that is not positive is refused.
    void setAutoRefreshInterval(plat::TimeInterval interval);
    plat::TimeInterval autoRefreshInterval() const { return m_autoRefreshInterval; }
    const std::optional<std::string>& autoRefreshKey() const { return m_autoRefreshKey; }

    // NBRefreshDelegate
    void refreshableDidFinishRefreshing(NBRefreshable& refreshable, int resultStatus) override;
    void refreshableDidFailRefreshing(NBRefreshable& refreshable, NBRefreshFailure failure) override;

    // Application life cycle (observed; public for the life-cycle tests' sake).
    /// Refreshes the active location when its last refresh is more than 120 s old (or unknown, or
    /// in the future); otherwise only restarts the timer.
    void applicationWillEnterForeground();
    /// Stops the timer until the next start.
    void applicationWillEnterBackground();

private:
    NBRefreshController(std::shared_ptr<plat::UserDefaults> userDefaults);
    void setUp();

    struct Outstanding {
        std::weak_ptr<NBRefreshable> refreshable;
        const NBRefreshable* address;
        plat::TimeInterval deadline; // media time
    };
    struct PerRefreshableDate {
        std::weak_ptr<NBRefreshable> refreshable;
        plat::Date date;
    };
    /// Completion checks wait until the start that is running is over.
    class StartScope {
    public:
        explicit StartScope(NBRefreshController& controller);
        ~StartScope();

    private:
        NBRefreshController& m_controller;
    };

    static std::optional<std::string> keyOfRefreshable(const NBRefreshable& refreshable);
    /// Every refresh and reload retries what failed before it.
    void beginRefreshRound();
    NBRefreshableList collectRefreshables();
    bool isDue(const NBRefreshable& refreshable) const;
    std::optional<plat::Date> lastUpdateDateForRefreshable(const NBRefreshable& refreshable) const;
    void recordLastUpdateDate(const NBRefreshable& refreshable, plat::Date date);
    /// Records the refreshable as outstanding under its key and asks it; one without a refresh
    /// delegate gets the coordinator as its delegate first.
    void askToRefresh(const std::shared_ptr<NBRefreshable>& refreshable, const std::string& refreshKey);
    void recordOutstanding(const std::shared_ptr<NBRefreshable>& refreshable, const std::string& refreshKey);
    void forgetRefreshKey(const std::string& refreshKey);
    void removeOutstanding(const std::string& refreshKey, const NBRefreshable& refreshable);
    void checkForRefreshCompletedForRefreshKey(const std::string& refreshKey);
    void checkDeferredRefreshKeys();
    void scheduleDeadlineCheck();
    void deadlinePassed();
    void resetRefreshTimer();
    void timerInitiatedRefresh();
    void updateRefreshControlLabel();
    void writeLastUpdateDates();

    // Retrying the failed page in view.
    /// Folds a failure of the key into what its refresh in progress has met.
    void noteFailure(const std::string& refreshKey, NBRefreshFailure failure);
    /// Records how the key's refresh ended and decides its retry. `wasRefreshing`: a start was
    /// waiting for the key (not a lone answer).
    void recordRefreshOutcome(const std::string& refreshKey, bool success, bool newData, bool wasRefreshing);
    void scheduleRetry();
    void cancelRetry();
    void retryFailedRefresh();
    /// Another page in view, or back in the foreground: a new series for it when it failed last.
    void restartRetries();

    std::weak_ptr<NBRefreshControllerDelegate> m_delegate;
    std::shared_ptr<NBUserLocationsController> m_userLocationsController;
    std::shared_ptr<plat::UserDefaults> m_userDefaults;
    std::shared_ptr<NBRefreshControlView> m_refreshControl;
    std::shared_ptr<plat::View> m_statusBarMask;

    std::optional<std::string> m_activeRefreshKey;
    /// Moves on with every refresh of one key, so a completion clears only its own active key.
    std::uint64_t m_keyedRefreshCount { 0 };
    bool m_timerInitiated { false };

    std::vector<PerRefreshableDate> m_lastUpdateDates;
    std::map<std::string, plat::Date> m_lastUpdateDatesByKey;
    std::map<std::string, std::vector<Outstanding>> m_outstandingRefreshables;
    std::set<std::string> m_refreshKeysWithFailures;
    std::set<std::string> m_refreshKeysWithNewData;
    /// The refreshables of the latest start, to find the one behind an answer.
    std::vector<std::weak_ptr<NBRefreshable>> m_offeredRefreshables;

    int m_startDepth { 0 };
    std::set<std::string> m_deferredChecks;

    /// What the failures of each key's refresh in progress were.
    std::map<std::string, NBRefreshFailure> m_refreshKeyFailures;
    /// The failure told by `refreshableDidFailRefreshing` while it reports status 0.
    std::optional<NBRefreshFailure> m_failureBeingReported;
    std::map<std::string, NBRefreshFailure> m_lastRefreshFailures;
    std::shared_ptr<plat::Timer> m_retryTimer;
    plat::TimeInterval m_retryDelay { FirstRetryDelay };

    std::shared_ptr<plat::Timer> m_refreshTimer;
    std::shared_ptr<plat::Timer> m_deadlineTimer;
    plat::TimeInterval m_autoRefreshInterval { DefaultAutoRefreshInterval };
    std::optional<std::string> m_autoRefreshKey;

    plat::ObserverToken m_foregroundObservation;
    plat::ObserverToken m_backgroundObservation;
    plat::ObserverToken m_activeLocationObservation;
};
