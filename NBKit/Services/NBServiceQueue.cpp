/*
 * Runs a group of services and counts them off as they report back. `start` makes the queue each
 * service's delegate and starts it; a report moves its service to the finished list, and the one
 * that empties the unfinished list triggers the completion. `addService` changes that list on the
 * caller's thread without a lock, so it has to precede `start`.
 */
#include "NBKit/Services/NBServiceQueue.h"

#include "NBKit/Services/NBNetworkService.h"

#include "Platform/Foundation/DispatchQueue.h"

#include <algorithm>

std::shared_ptr<NBServiceQueue> NBServiceQueue::create()
{
    return std::shared_ptr<NBServiceQueue>(new NBServiceQueue());
}

NBServiceQueue::NBServiceQueue()
    : m_serialDispatchQueue(plat::DispatchQueue::createSerial("com.nimbrix.NBServiceQueue"))
{
}

void NBServiceQueue::addService(std::shared_ptr<NBNetworkService> service)
{
    if (service)
        m_unfinishedServices.push_back(std::move(service));
}

void NBServiceQueue::setCompletionHandler(CompletionHandler handler)
{
    std::lock_guard lock(m_handlerMutex);
    m_serviceQueueCompletionHandler = std::move(handler);
}

void NBServiceQueue::start()
{
    if (m_unfinishedServices.empty()) {
        notifyCompletion();
        return;
    }
    m_serialDispatchQueue->async([self = shared_from_this()] {
        // Copy: a service served from the cache reports (and leaves the list) while this runs.
        auto services = self->m_unfinishedServices;
        for (auto& service : services) {
            // Set before the start, because a cache hit reports during the start call itself.
            service->setDelegate(self);
            service->startInServiceQueue(self);
        }
    });
}

void NBServiceQueue::networkServiceDidFinish(const std::shared_ptr<NBNetworkService>& service)
{
    m_serialDispatchQueue->async([self = shared_from_this(), service] {
        auto it = std::ranges::find(self->m_unfinishedServices, service);
        // A service no longer listed is ignored, so a repeated report cannot trigger a second
        // completion.
        if (it == self->m_unfinishedServices.end())
            return;
        self->m_unfinishedServices.erase(it);
        self->m_finishedServices.push_back(service);
        if (self->m_unfinishedServices.empty())
            self->notifyCompletion();
    });
}

void NBServiceQueue::notifyCompletion()
{
    // Queued even when already on the serial queue, so a cancel queued earlier sets its flag
    // before the test.
    m_serialDispatchQueue->async([self = shared_from_this()] {
        if (self->m_cancelled)
            return;
        plat::dispatchAsyncMain([self, services = self->m_finishedServices] {
            CompletionHandler handler;
            {
                std::lock_guard lock(self->m_handlerMutex);
                // Taken out under the lock but called after its release, so the handler may set a
                // new one without deadlock.
                handler = std::exchange(self->m_serviceQueueCompletionHandler, nullptr);
            }
            if (handler)
                handler(services, std::nullopt);
        });
    });
}

void NBServiceQueue::cancelAllServices()
{
    m_serialDispatchQueue->async([self = shared_from_this()] {
        for (auto& service : self->m_unfinishedServices) {
            // Cleared first, so the outcome that `cancel` brings about is not reported back here.
            service->setDelegate({});
            service->cancel();
        }
        self->m_cancelled = true;
    });
}
