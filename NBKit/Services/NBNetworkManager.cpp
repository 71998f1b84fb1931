#include "NBKit/Services/NBNetworkManager.h"

#include "NBKit/Services/NBNetworkService.h"

#include "Platform/Foundation/DispatchQueue.h"

#include <algorithm>

std::shared_ptr<NBNetworkManager> NBNetworkManager::sharedInstance()
{
    static const std::shared_ptr<NBNetworkManager> shared(new NBNetworkManager());
    return shared;
}

NBNetworkManager::NBNetworkManager()
    : m_serialDispatchQueue(plat::DispatchQueue::createSerial("com.nimbrix.networkmanagerqueue"))
{
}

bool NBNetworkManager::duplicateServiceExists(const NBNetworkService& service, const std::string& connectionID) const
{
    auto it = m_connectionIDToFollowers.find(connectionID);
    if (it == m_connectionIDToFollowers.end())
        return false;
    return std::ranges::any_of(it->second, [&](const Member& member) {
        return member.service.get() != &service && !member.service->isCancelled();
    });
}

void NBNetworkManager::startTransfer(const Member& member)
{
    ++m_numberOfExecutingRequests;
    m_started.emplace(member.service.get(), member.generation);
    member.service->startServiceForNetworkManager(*this);
}

void NBNetworkManager::scheduleService(const std::shared_ptr<NBNetworkService>& service)
{
    Member member { service, service->generation() };
    auto connectionID = service->networkConnectionID();
    m_serialDispatchQueue->async([self = shared_from_this(), member = std::move(member), connectionID = std::move(connectionID)] {
        if (!self->duplicateServiceExists(*member.service, connectionID)) {
            if (self->m_numberOfExecutingRequests < MaxNumberOfConcurrentRequests)
                self->startTransfer(member);
            else
                self->m_queuedServices.emplace_back(member, connectionID);
        }
        auto& followers = self->m_connectionIDToFollowers[connectionID];
        if (std::ranges::none_of(followers, [&](const Member& m) { return m.service == member.service && m.generation == member.generation; }))
            followers.push_back(member);
    });
}

bool NBNetworkManager::endTransfer(const NBNetworkService* service, std::uint64_t generation)
{
    if (!m_started.erase({ service, generation }))
        return false;
    --m_numberOfExecutingRequests;
    return true;
}

void NBNetworkManager::startNextWaitingService()
{
    while (m_numberOfExecutingRequests < MaxNumberOfConcurrentRequests && !m_queuedServices.empty()) {
        auto [member, queuedID] = std::move(m_queuedServices.front());
        m_queuedServices.pop_front();
        // One restarted meanwhile has registered (and been scheduled) again under its new start.
        if (member.service->generation() != member.generation)
            continue;
        startTransfer(member);
        break;
    }
}

void NBNetworkManager::transferDidEnd(const std::shared_ptr<NBNetworkService>& service, std::uint64_t generation)
{
    m_serialDispatchQueue->async([self = shared_from_this(), service, generation] {
        if (self->endTransfer(service.get(), generation))
            self->startNextWaitingService();
    });
}

void NBNetworkManager::serviceDidFinish(const std::shared_ptr<NBNetworkService>& service, std::uint64_t generation,
    const std::string& connectionID, const NBServiceOutcome& outcome)
{
    m_serialDispatchQueue->async([self = shared_from_this(), service, generation, outcome, connectionID] {
        self->endTransfer(service.get(), generation);

        if (auto node = self->m_connectionIDToFollowers.extract(connectionID)) {
            for (auto& member : node.mapped()) {
                // A member restarted since it registered is waiting for another answer now.
                member.service->leaderServiceDidFinish(outcome, member.generation);
            }
        }

        self->startNextWaitingService();
    });
}

void NBNetworkManager::serviceWasCancelled(const std::shared_ptr<NBNetworkService>& service, std::uint64_t generation,
    const std::string& connectionID)
{
    m_serialDispatchQueue->async([self = shared_from_this(), service, generation, connectionID] {
        self->endTransfer(service.get(), generation);

        if (auto it = self->m_connectionIDToFollowers.find(connectionID); it != self->m_connectionIDToFollowers.end()) {
            std::vector<Member> cancelled;
            std::erase_if(it->second, [&](const Member& member) {
                // The cancelled service is among them. A member restarted since it registered waits
                // for another answer now: it leaves too.
                bool leaves = member.service->isCancelled() || member.service->generation() != member.generation;
                if (leaves)
                    cancelled.push_back(member);
                return leaves;
            });
            if (it->second.empty())
                self->m_connectionIDToFollowers.erase(it);
            for (auto& member : cancelled)
                member.service->leaderServiceDidFinish(NBServiceOutcome {}, member.generation);
        }

        self->startNextWaitingService();
    });
}

bool NBNetworkManager::isLeaderService(const std::shared_ptr<NBNetworkService>& service)
{
    auto connectionID = service->networkConnectionID();
    bool answer = false;
    m_serialDispatchQueue->sync([&] { answer = duplicateServiceExists(*service, connectionID); });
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
