#pragma once

#include "NBKit/Refresh/NBRefreshableHelperDelegate.h"

#include <memory>
#include <optional>

/// The answer a tablet screen that fetches on its own owes the refresh coordinator. Such a screen
/// is a refreshable: the coordinator asks it to refresh when every screen must redraw (new units
/// from the settings form or the cloud store, the timer, the retry of a failed screen) and waits
/// for one status. Each ask gets exactly one answer: the status of the next fetch that ends (by
/// `NBRefreshableHelper`'s rule), also when a new location replaced the fetch the ask started.
/// A fetch nobody asked for (the first load, a new location) is told all the same, as a phone's
/// card tells its own first fetch: its failure is what the coordinator warns about and retries.
/// Only an ask is answered when there was nothing to fetch.
///
/// A member of the screen; holds the coordinator weakly. Main thread only.
class NBTabletRefreshAnswer {
public:
    std::shared_ptr<NBRefreshDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<NBRefreshDelegate> delegate) { m_delegate = std::move(delegate); }

    /// A refresh was asked for: the next fetch that ends answers it.
    void expect() { m_owed = true; }
    bool isOwed() const { return m_owed; }
    /// A fetch ended with these services: answers an ask, once, or tells the coordinator of a
    /// fetch nobody asked for.
    void answer(NBRefreshable& screen, const NBServiceList& services, const std::optional<plat::Error>& error = std::nullopt);
    /// There was nothing to fetch: an ask is answered with "nothing new".
    void answerNothingNew(NBRefreshable& screen);

private:
    std::weak_ptr<NBRefreshDelegate> m_delegate;
    bool m_owed { false };
};
