#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

class NBRefreshable;

/// Result of one refresh of one refreshable, as the coordinator counts it. The wire form is a plain
/// integer (0, 1, 2); any other number a refreshable reports counts as a failure.
enum class NBRefreshStatus : int {
    Failed = 0,  ///< at least one service failed
    NewData = 1, ///< a result came from the network and none failed
    NothingNew = 2, ///< everything came from the result cache, or there was nothing to fetch
};

/// What made a refresh fail, as far as the user is told: no answer came from the service (the
/// device is offline, the transfer timed out or broke off), or the service answered, but with an
/// error or with nothing usable (`NBNetworkService::isServiceAnswerError`).
enum class NBRefreshFailure {
    NoAnswer,
    ServiceAnswer,
};

/// Where refreshables report the end of a refresh: the refresh coordinator.
class NBRefreshDelegate {
public:
    virtual ~NBRefreshDelegate() = default;
    virtual void refreshableDidFinishRefreshing(NBRefreshable& refreshable, int resultStatus) = 0;
    /// A failed refresh (status 0) with what made it fail. A delegate that does not tell failures
    /// apart hears status 0.
    virtual void refreshableDidFailRefreshing(NBRefreshable& refreshable, NBRefreshFailure failure)
    {
        (void)failure;
        refreshableDidFinishRefreshing(refreshable, static_cast<int>(NBRefreshStatus::Failed));
    }
};

/// Everything that shows weather data. The coordinator asks it to refresh and waits for its one
/// answer through `refreshDelegate()`.
///
/// `refreshKey` is optional in three states that mean different things: a refreshable that does
/// not offer a key at all (`hasRefreshKey()` false) belongs to the location-independent key; one
/// that offers a key answers it from `refreshKey()`; one that offers a key but answers none (a card
/// not bound yet) takes part in no refresh.
class NBRefreshable {
public:
    virtual ~NBRefreshable() = default;

    virtual void refreshImmediately() = 0;
    virtual std::shared_ptr<NBRefreshDelegate> refreshDelegate() const = 0;
    virtual void setRefreshDelegate(const std::weak_ptr<NBRefreshDelegate>& delegate) = 0;

    virtual bool hasRefreshKey() const { return false; }
    virtual std::optional<std::string> refreshKey() const { return std::nullopt; }
};

using NBRefreshableList = std::vector<std::shared_ptr<NBRefreshable>>;

/// A container of refreshables (a strip, a page, a pager): the coordinator collects the
/// refreshables on screen through it.
class NBHasRefreshables {
public:
    virtual ~NBHasRefreshables() = default;
    virtual NBRefreshableList childRefreshables() const = 0;
};
