#pragma once

#include "NBKit/Refresh/NBRefreshable.h"

#include "Platform/Foundation/Error.h"

#include <memory>
#include <optional>
#include <vector>

class NBNetworkService;
class NBRefreshableHelper;

/// The services of one fetch, in the order given or, when they come back, in the order they
/// finished.
using NBServiceList = std::vector<std::shared_ptr<NBNetworkService>>;

/// A screen that fetches through an `NBRefreshableHelper`: it makes the services and reacts to
/// their results. It is the refreshable the coordinator sees; the helper reports in its name.
class NBRefreshableHelperDelegate : public NBRefreshable {
public:
    /// New, unstarted services for the screen's location, made at each call (empty for none).
    virtual NBServiceList servicesForRetrievingDataForRefreshableHelper(NBRefreshableHelper& helper) = 0;
    /// Twice per fetch cycle: once with unstarted services and no error (show each one's
    /// `cachedResult`), then with the finished services, each carrying its own result or error.
    virtual void refreshableHelperServicesDidComplete(NBRefreshableHelper& helper, const NBServiceList& services,
        const std::optional<plat::Error>& error)
        = 0;
};
