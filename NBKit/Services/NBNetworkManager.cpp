#include "NBKit/Services/NBNetworkManager.h"

#include "NBKit/Services/NBNetworkService.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Net/JSONRequestOperation.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

struct NBNetworkManager::Connection {
    /// One start of a service: a service reset and started again is another member, and the
    /// outcome of its earlier start is not for it.
    struct Member {
        std::shared_ptr<NBNetworkService> service;
        std::uint64_t generation { 0 };
        bool operator==(const Member&) const = default;
    };

    std::string connectionID;
    /// The first to ask: the transfer goes through its parser and its store, under the entry id it
    /// had when it asked. Held until the transfer has reported.
    Member leader;
    std::string cacheId;
    /// Every start waiting for the outcome, in the order they asked.
    std::vector<Member> followers;
    /// The transfer, from its start until its outcome is ready or it is cancelled.
    std::shared_ptr<plat::JSONRequestOperation> operation;
    /// Whether the transfer still counts among the running ones.
    bool holdsSlot { false };
    /// Whether a service that reuses recent failures asked for it: only then is a failure kept.
    bool keepsFailure { false };
    /// Whether the answer goes to the result cache. Not while a running transfer runs on only for
    /// a service that may ask for the URL again: its answer is none of the cancelled services'
    /// business, and stored it could outlast what they asked for instead (new units, say). Set
    /// here, read where the answer is parsed.
    std::atomic<bool> storesAnswer { true };
};

std::shared_ptr<NBNetworkManager> NBNetworkManager::sharedInstance()
{
    static const std::shared_ptr<NBNetworkManager> shared(new NBNetworkManager());
    return shared;
}

NBNetworkManager::NBNetworkManager()
    : m_serialDispatchQueue(plat::DispatchQueue::createSerial("com.nimbrix.networkmanagerqueue"))
{
}

void NBNetworkManager::scheduleService(const std::shared_ptr<NBNetworkService>& service)
{
    // What the start asks for is read here, on the caller's thread: a reset between this call and
    // the block below changes the service, not this start.
    Connection::Member member { service, service->generation() };
    m_serialDispatchQueue->async([self = shared_from_this(), member = std::move(member), connectionID = service->networkConnectionID(),
                                     cacheId = service->cacheId(), reusesFailure = service->reusesRecentFailure()]() mutable {
        if (auto found = self->m_connectionIDToFollowers.find(connectionID); found != self->m_connectionIDToFollowers.end()) {
            auto& followers = found->second->followers;
            if (std::ranges::find(followers, member) == followers.end())
                followers.push_back(std::move(member));
            found->second->keepsFailure |= reusesFailure;
            found->second->storesAnswer = true;
            return;
        }
        if (auto failed = self->m_failedOutcomes.find(connectionID); reusesFailure && failed != self->m_failedOutcomes.end()) {
            member.service->leaderServiceDidFinish(failed->second, member.generation);
            return;
        }
        auto connection = std::make_shared<Connection>();
        connection->connectionID = connectionID;
        connection->leader = member;
        connection->cacheId = std::move(cacheId);
        connection->followers = { member };
        connection->keepsFailure = reusesFailure;
        self->m_connectionIDToFollowers[connectionID] = connection;
        if (self->m_numberOfExecutingRequests >= MaxNumberOfConcurrentRequests)
            self->stopAnUnwantedTransfer();
        if (self->m_numberOfExecutingRequests < MaxNumberOfConcurrentRequests)
            self->startTransfer(connection);
        else
            self->m_queuedServices.push_back(connection);
    });
}

void NBNetworkManager::startTransfer(const std::shared_ptr<Connection>& connection)
{
    ++m_numberOfExecutingRequests;
    connection->holdsSlot = true;
    // Only a leader still waiting for this start's answer is running; one that cancelled is not.
    if (std::ranges::find(connection->followers, connection->leader) != connection->followers.end())
        connection->leader.service->startServiceForNetworkManager();

    auto operation = plat::JSONRequestOperation::create({ .url = plat::URL::escapingWholeURLString(connection->connectionID), .timeout = 30.0 });
    operation->setCompletionQueue(plat::DispatchQueue::global());
    // The blocks hold the connection until the transfer has reported, as every transfer does (a
    // cancelled one too), and then let go of it.
    auto self = shared_from_this();
    auto finished = [self, connection](const std::shared_ptr<plat::JSONRequestOperation>& finishedOperation) {
        // A cancelled transfer's services were told when it was cancelled.
        if (finishedOperation->isCancelled())
            return;
        auto storeAs = connection->storesAnswer ? std::optional(connection->cacheId) : std::nullopt;
        self->serviceDidFinish(connection, connection->leader.service->operationDidFinishExecution(*finishedOperation, storeAs));
    };
    operation->setCompletionBlocks(finished, finished);
    operation->setTransferEndedBlock([self, connection] { self->transferDidEnd(connection); });
    connection->operation = operation;
    operation->start();
}

bool NBNetworkManager::endTransfer(Connection& connection)
{
    if (!std::exchange(connection.holdsSlot, false))
        return false;
    --m_numberOfExecutingRequests;
    return true;
}

bool NBNetworkManager::stopTransfer(Connection& connection)
{
    forget(connection);
    std::exchange(connection.operation, nullptr)->cancel();
    return endTransfer(connection);
}

bool NBNetworkManager::stopAnUnwantedTransfer()
{
    auto unwanted = std::ranges::find_if(m_connectionIDToFollowers, [](const auto& entry) {
        const auto& connection = *entry.second;
        return connection.followers.empty() && connection.operation && connection.holdsSlot;
    });
    if (unwanted == m_connectionIDToFollowers.end())
        return false;
    // Held here: stopping takes it off the map.
    auto connection = unwanted->second;
    return stopTransfer(*connection);
}

void NBNetworkManager::forget(const Connection& connection)
{
    auto it = m_connectionIDToFollowers.find(connection.connectionID);
    if (it != m_connectionIDToFollowers.end() && it->second.get() == &connection)
        m_connectionIDToFollowers.erase(it);
}

void NBNetworkManager::startNextWaitingService()
{
    while (m_numberOfExecutingRequests < MaxNumberOfConcurrentRequests && !m_queuedServices.empty()) {
        auto connection = std::move(m_queuedServices.front());
        m_queuedServices.pop_front();
        // Its only asker was cancelled and has been reset for another request since, as a search
        // is while its text is typed: no one wants this answer any more.
        if (connection->followers.empty() && connection->leader.service->generation() != connection->leader.generation) {
            forget(*connection);
            continue;
        }
        startTransfer(connection);
    }
}

void NBNetworkManager::transferDidEnd(const std::shared_ptr<Connection>& connection)
{
    m_serialDispatchQueue->async([self = shared_from_this(), connection] {
        if (self->endTransfer(*connection))
            self->startNextWaitingService();
    });
}

void NBNetworkManager::serviceDidFinish(const std::shared_ptr<Connection>& connection, NBServiceOutcome outcome)
{
    m_serialDispatchQueue->async([self = shared_from_this(), connection, outcome = std::move(outcome)] {
        connection->operation = nullptr;
        self->forget(*connection);
        if (!outcome.error)
            self->m_failedOutcomes.erase(connection->connectionID);
        else if (connection->keepsFailure)
            self->m_failedOutcomes[connection->connectionID] = outcome;
        bool freed = self->endTransfer(*connection);
        for (auto& member : std::exchange(connection->followers, {}))
            member.service->leaderServiceDidFinish(outcome, member.generation);
        if (freed)
            self->startNextWaitingService();
    });
}

void NBNetworkManager::serviceWasCancelled(const std::shared_ptr<NBNetworkService>& service)
{
    m_serialDispatchQueue->async([self = shared_from_this(), service, connectionID = service->networkConnectionID()] {
        auto it = self->m_connectionIDToFollowers.find(connectionID);
        if (it == self->m_connectionIDToFollowers.end())
            return;
        auto connection = it->second;
        auto& followers = connection->followers;
        auto member = std::ranges::find(followers, service, &Connection::Member::service);
        if (member == followers.end())
            return;
        auto generation = member->generation;
        followers.erase(member);
        // No one waits for the running transfer any more: it gives its slot to a waiting
        // transfer, else runs on for whoever asks for the URL next.
        if (followers.empty() && connection->operation) {
            if (self->m_queuedServices.empty())
                connection->storesAnswer = false;
            else if (self->stopTransfer(*connection))
                self->startNextWaitingService();
        }
        // The empty outcome reaches the cancelled service alone.
        service->leaderServiceDidFinish(NBServiceOutcome {}, generation);
    });
}

void NBNetworkManager::forgetFailedRequests()
{
    m_serialDispatchQueue->async([self = shared_from_this()] { self->m_failedOutcomes.clear(); });
}

bool NBNetworkManager::isLeaderService(const std::shared_ptr<NBNetworkService>& service)
{
    auto connectionID = service->networkConnectionID();
    bool answer = false;
    m_serialDispatchQueue->sync([&] {
        auto it = m_connectionIDToFollowers.find(connectionID);
        if (it == m_connectionIDToFollowers.end())
            return;
        answer = std::ranges::any_of(it->second->followers, [&](const Connection::Member& member) {
            return member.service != service && !member.service->isCancelled();
        });
    });
    return answer;
}

int NBNetworkManager::numberOfExecutingRequests()
{
    int count = 0;
    m_serialDispatchQueue->sync([&] { count = m_numberOfExecutingRequests; });
    return count;
}

std::size_t NBNetworkManager::numberOfQueuedServices()
{
    std::size_t count = 0;
    m_serialDispatchQueue->sync([&] { count = m_queuedServices.size(); });
    return count;
}

std::size_t NBNetworkManager::numberOfConnectionIDs()
{
    std::size_t count = 0;
    m_serialDispatchQueue->sync([&] { count = m_connectionIDToFollowers.size(); });
    return count;
}

std::size_t NBNetworkManager::numberOfFailedRequests()
{
    std::size_t count = 0;
    m_serialDispatchQueue->sync([&] { count = m_failedOutcomes.size(); });
    return count;
}
