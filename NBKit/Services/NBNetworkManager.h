#pragma once

#include "NBKit/Forward.h"
#include "NBKit/Services/NBNetworkService.h"

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <string>

namespace plat {
class DispatchQueue;
}

/// The one gate between the services and the network: at most 5 transfers at once, the rest in
/// a waiting list in arrival order, and one transfer per request URL shared by every service that
/// asks for it meanwhile.
///
/// Each request URL in use has one connection, and the connection owns its transfer: the request
/// (taken from the first service to ask, its leader, whose parser and store the answer goes
/// through), the operation while it runs, its slot, and the services waiting for its outcome.
/// A service's start and its cancel are therefore each one call queued here, as are the two
/// moments of a transfer's end, its answer in (the slot) and its outcome ready (the services); a
/// service never waits for the manager.
///
/// Every field is touched only on the serial queue "com.nimbrix.networkmanagerqueue", where the
/// services also hear their outcomes. `scheduleService` and `serviceWasCancelled` queue and
/// return at once, so the calls of one thread arrive in the order it made them: a cancel reaches
/// the start it cancelled, before the service's next start. The queries wait for the queue and
/// must not be called on it.
///
/// A slot is freed the moment a transfer's answer is in, so the next waiting transfer runs while
/// that answer is still being parsed and stored; until its outcome is ready a service asking for
/// the URL still joins it. Whichever of the transfer's end and a cancel comes first frees the slot,
/// once. A connection holds its leader until its transfer has reported, so a service its owner
/// drops mid-transfer still frees its slot and still answers the others.
///
/// A running transfer whose services have all been cancelled runs on while no other transfer needs
/// its slot: its request is out, and a service asking for the URL before its answer is in joins
/// it. Screens refetch by cancelling their fetch and asking again at once, and the cancel and the
/// new ask reach this queue from different threads in either order; stopping the transfer at the
/// cancel would send the same request twice. Unless a service joined it, its answer is dropped, as
/// the stopped transfer's would have been. A transfer that must wait for a slot stops such a
/// transfer and takes its.
///
/// A failed outcome of a URL that a service reusing recent failures asked for
/// (`NBNetworkService::setReusesRecentFailure`) stays with the URL until `forgetFailedRequests`:
/// such a service that asks for the URL meanwhile gets it at once, without a transfer. The screens of one refresh ask for the same URLs one after the
/// other as they come into view; a success serves the later ones from the result cache, and
/// without this a failure, which stores nothing, would be asked again by each of them. The refresh
/// coordinator forgets the failures when it starts a refresh, so the timer and the user retry.
/// A later success of the URL forgets its failure too.
class NBNetworkManager : public std::enable_shared_from_this<NBNetworkManager> {
public:
    static std::shared_ptr<NBNetworkManager> sharedInstance();

    static constexpr int MaxNumberOfConcurrentRequests = 5;

    /// Registers `service`'s current start with its URL's connection, making one (running, or
    /// waiting for a slot) when there is none. Called by `startService` on a cache miss.
    void scheduleService(const std::shared_ptr<NBNetworkService>& service);
    /// `service` was cancelled: it leaves its connection and is told the empty outcome. A running
    /// transfer that no one waits for any more stops and hands its slot on when a transfer waits
    /// for one, else runs on (above). A waiting one still runs in its turn, for the result cache
    /// and for whoever asks for the URL before then. A service whose outcome was already handed
    /// out is left alone.
    void serviceWasCancelled(const std::shared_ptr<NBNetworkService>& service);
    /// From now on every URL gets a transfer again, also one whose last transfer failed.
    void forgetFailedRequests();

    // For tests and diagnostics (each waits for the serial queue).
    /// Whether another live (not cancelled) service waits for the same request URL.
    bool isLeaderService(const std::shared_ptr<NBNetworkService>& service);
    int numberOfExecutingRequests();
    std::size_t numberOfQueuedServices();
    std::size_t numberOfConnectionIDs();
    std::size_t numberOfFailedRequests();

private:
    struct Connection;

    NBNetworkManager();

    void startTransfer(const std::shared_ptr<Connection>& connection);
    /// The answer of `connection`'s transfer is in (or it failed): its slot goes on.
    void transferDidEnd(const std::shared_ptr<Connection>& connection);
    /// `connection`'s outcome is ready: every service still waiting for it gets it.
    void serviceDidFinish(const std::shared_ptr<Connection>& connection, NBServiceOutcome outcome);
    /// Gives `connection`'s slot back if it still holds one.
    bool endTransfer(Connection& connection);
    /// Stops the running transfer of `connection`, which no one waits for: a service asking for
    /// the URL from now on gets a transfer of its own. Answers whether it gave a slot back.
    bool stopTransfer(Connection& connection);
    /// Stops a running transfer that no one waits for, if there is one, for its slot.
    bool stopAnUnwantedTransfer();
    void startNextWaitingService();
    /// Takes `connection` off the map, unless another connection has taken its URL since.
    void forget(const Connection& connection);

    std::map<std::string, std::shared_ptr<Connection>> m_connectionIDToFollowers;
    std::shared_ptr<plat::DispatchQueue> m_serialDispatchQueue;
    int m_numberOfExecutingRequests { 0 };
    std::deque<std::shared_ptr<Connection>> m_queuedServices;
    /// The outcome of each URL whose latest transfer failed, until `forgetFailedRequests`.
    std::map<std::string, NBServiceOutcome> m_failedOutcomes;
};
