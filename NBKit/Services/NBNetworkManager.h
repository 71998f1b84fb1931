#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class NBNetworkService;
struct NBServiceOutcome;
namespace plat {
class DispatchQueue;
}

/// The one gate between the services and the network: at most 5 transfers at once, the rest in
/// a waiting list in arrival order, and one transfer per request URL shared by every service that
/// asks for it meanwhile (the leader that runs it and its followers).
///
/// Every field is touched only on the serial queue "com.nimbrix.networkmanagerqueue";
/// `scheduleService`, `serviceDidFinish` and `serviceWasCancelled` queue and return at once;
/// `isLeaderService` waits for its answer and must not be called on that queue.
///
/// A slot is freed as soon as its transfer has ended (`transferDidEnd`, when the answer is in),
/// so the next waiting transfer runs while the answer is still being parsed and stored; the
/// services of that URL stay registered until the outcome is ready (`serviceDidFinish`), and one
/// that asks for the URL meanwhile still gets that outcome. The running count drops once per
/// transfer: only the end of a transfer the manager started itself counts, and only its first
/// report, so a cancel racing the end of its transfer cannot free two slots.
class NBNetworkManager : public std::enable_shared_from_this<NBNetworkManager> {
public:
    static std::shared_ptr<NBNetworkManager> sharedInstance();

    static constexpr int MaxNumberOfConcurrentRequests = 5;

    void scheduleService(const std::shared_ptr<NBNetworkService>& service);
    /// The transfer of `service`'s start `generation` has ended (answered, failed or cancelled):
    /// its slot goes to the first waiting service. Returns at once; callable from any thread.
    void transferDidEnd(const std::shared_ptr<NBNetworkService>& service, std::uint64_t generation);
    /// The transfer of `service`'s start `generation`, registered under `connectionID`, ended with
    /// `outcome`: every service registered under that id gets it, and the id is forgotten.
    void serviceDidFinish(const std::shared_ptr<NBNetworkService>& service, std::uint64_t generation,
        const std::string& connectionID, const NBServiceOutcome& outcome);
    /// `service`'s start `generation` was cancelled while no other live service waited for its
    /// URL: its transfer's slot is freed, and it and the other cancelled services of that id are
    /// told the empty outcome and leave. A live service that asked for the URL after the cancel
    /// stays: it is waiting for a transfer of its own, and an empty outcome is no answer for it.
    void serviceWasCancelled(const std::shared_ptr<NBNetworkService>& service, std::uint64_t generation,
        const std::string& connectionID);
    /// Whether another live (not cancelled) service waits for the same request URL.
    bool isLeaderService(const std::shared_ptr<NBNetworkService>& service);

    // For tests and diagnostics (each waits for the serial queue).
    int numberOfExecutingRequests();
    std::size_t numberOfQueuedServices();
    std::size_t numberOfConnectionIDs();

private:
    NBNetworkManager();

    struct Member {
        std::shared_ptr<NBNetworkService> service;
        std::uint64_t generation;
        bool operator<(const Member& other) const
        {
            return std::pair(service.get(), generation) < std::pair(other.service.get(), other.generation);
        }
    };

    bool duplicateServiceExists(const NBNetworkService& service, const std::string& connectionID) const;
    void startTransfer(const Member& member);
    /// Lowers the running count if the transfer of `service`'s start `generation` is still counted.
    bool endTransfer(const NBNetworkService* service, std::uint64_t generation);
    void startNextWaitingService();

    std::map<std::string, std::vector<Member>> m_connectionIDToFollowers;
    std::shared_ptr<plat::DispatchQueue> m_serialDispatchQueue;
    int m_numberOfExecutingRequests { 0 };
    std::deque<std::pair<Member, std::string>> m_queuedServices;
    /// The transfers the manager started and whose end it has not counted yet.
    std::set<std::pair<const NBNetworkService*, std::uint64_t>> m_started;
};
