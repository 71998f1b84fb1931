#pragma once

#include "NBKit/Refresh/NBRefreshable.h"
#include "NBKit/Refresh/NBRefreshableHelperDelegate.h"

#include <cstdint>
#include <memory>

class NBServiceQueue;

/// Runs the data fetches of one screen (a card, the location list, the map overlay): offers the
/// screen the stored results of its services at once, then runs fresh services through one
/// `NBServiceQueue`, hands the finished services to the screen, and reports one status to the
/// screen's refresh delegate with the screen as the refreshable:
///
///   0 (failed)      any finished service has an error (or the queue's completion carried one),
///                   told with what made it fail (`NBRefreshDelegate::refreshableDidFailRefreshing`);
///   1 (new data)    none failed and at least one result did not come from the result cache;
///   2 (nothing new) none failed and every result came from the cache, also with no services.
///
/// The services it runs reuse a failure of their URL from earlier in the same refresh rather
/// than asking again (`NBNetworkService::setReusesRecentFailure`), unless the cache is bypassed.
///
/// One fetch runs at a time. Starting another, or `cancelDataRetrieval`, cancels the running
/// queue, and a completion of any queue but the current one is dropped: the service queue can
/// still deliver after a cancel when it had already finished, and the screen must never see the
/// previous location's data nor the coordinator hear two statuses for one fetch.
///
/// Holds its delegate weakly; the delegate owns the helper. Main thread only.
class NBRefreshableHelper final : public NBRefreshable
    , public std::enable_shared_from_this<NBRefreshableHelper> {
public:
    static std::shared_ptr<NBRefreshableHelper> create(std::weak_ptr<NBRefreshableHelperDelegate> delegate = {});

    std::shared_ptr<NBRefreshableHelperDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<NBRefreshableHelperDelegate> delegate) { m_delegate = std::move(delegate); }

    /// True once a fetch has started for the current binding; the card base clears it when it
    /// rebinds.
    bool hasRetrievedData() const { return m_hasRetrievedData; }
    void setHasRetrievedData(bool retrieved) { m_hasRetrievedData = retrieved; }

    /// The running queue; null when no fetch runs.
    const std::shared_ptr<NBServiceQueue>& serviceQueue() const { return m_serviceQueue; }
    bool isRefreshing() const { return m_serviceQueue != nullptr; }

    /// The stored-data pass and a fetch, once per binding; nothing when a fetch has already
    /// started for this binding.
    void contentWillBecomeVisible();
    /// Hands the delegate a set of unstarted services and no error; reports no status.
    void pullCachedData();
    /// Starts a fetch, cancelling the running one. With `bypassCache` false a fresh stored answer
    /// is the result without network traffic.
    void retrieveDataBypassingCache(bool bypassCache);
    /// Cancels the running fetch, if any: its services are cancelled, its completion is dropped,
    /// and the refresh delegate hears status 2 for it at once, so a coordinator waiting for this
    /// screen is not left waiting. Answers whether a fetch was running.
    bool cancelDataRetrieval();

    // NBRefreshable
    /// A fetch that consults the result cache, whatever `hasRetrievedData` says.
    void refreshImmediately() override;
    /// The delegate's refresh delegate (not stored here).
    std::shared_ptr<NBRefreshDelegate> refreshDelegate() const override;
    void setRefreshDelegate(const std::weak_ptr<NBRefreshDelegate>& refreshDelegate) override;

    /// The status rule above, over finished services.
    static NBRefreshStatus statusForServices(const NBServiceList& services, const std::optional<plat::Error>& error);
    /// What made a failed fetch fail: no answer when any failure was one (an offline device fails
    /// every request that way), else the service's answer.
    static NBRefreshFailure failureForServices(const NBServiceList& services, const std::optional<plat::Error>& error);

private:
    explicit NBRefreshableHelper(std::weak_ptr<NBRefreshableHelperDelegate> delegate);
    void serviceQueueDidComplete(const NBServiceList& services, const std::optional<plat::Error>& error);
    void report(NBRefreshStatus status, NBRefreshFailure failure = NBRefreshFailure::NoAnswer);

    std::weak_ptr<NBRefreshableHelperDelegate> m_delegate;
    std::shared_ptr<NBServiceQueue> m_serviceQueue;
    /// Which fetch a queue's completion belongs to; moved on at each start and cancel.
    std::uint64_t m_fetchGeneration { 0 };
    bool m_hasRetrievedData { false };
};
