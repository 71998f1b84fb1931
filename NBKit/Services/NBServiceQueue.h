#pragma once

#include "NBKit/Forward.h"
#include "NBKit/Services/NBNetworkServiceDelegate.h"

#include "Platform/Foundation/Error.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace plat {
class DispatchQueue;
}

/// Runs a group of services together and calls one completion block on the main queue once the
/// last of them has finished, with the services in the order they finished (the error argument is
/// always none: callers judge each service's own error). `cancelAllServices` cancels the
/// unfinished ones and suppresses the completion unless it is already on its way to the main queue.
///
/// The arrays and the cancelled flag are touched only on the queue's own serial queue
/// ("com.nimbrix.NBServiceQueue"). The services hold the queue weakly: keep it alive until the
/// completion has run or the queue has been cancelled.
class NBServiceQueue : public NBNetworkServiceDelegate
    , public std::enable_shared_from_this<NBServiceQueue> {
public:
    using CompletionHandler = std::function<void(const std::vector<std::shared_ptr<NBNetworkService>>& services,
        const std::optional<plat::Error>& error)>;

    static std::shared_ptr<NBServiceQueue> create();

    /// Call before `start`; a null service is ignored.
    void addService(std::shared_ptr<NBNetworkService> service);
    void setCompletionHandler(CompletionHandler handler);
    void start();
    void cancelAllServices();

    void networkServiceDidFinish(const std::shared_ptr<NBNetworkService>& service) override;

private:
    NBServiceQueue();
    void notifyCompletion();

    std::vector<std::shared_ptr<NBNetworkService>> m_unfinishedServices;
    std::vector<std::shared_ptr<NBNetworkService>> m_finishedServices;
    std::mutex m_handlerMutex; // the completion block is set on the caller's thread, taken on main
    CompletionHandler m_serviceQueueCompletionHandler;
    std::shared_ptr<plat::DispatchQueue> m_serialDispatchQueue;
    bool m_cancelled { false };
};
