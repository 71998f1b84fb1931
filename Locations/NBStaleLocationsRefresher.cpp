/*
 * Picks out saved locations with an old fetch date and looks them up again through a service
 * queue, one lookup per key. staleKeys does the choosing without touching state;
 * refreshLocationsWithKeys builds a new queue, keeps it in m_serviceQueue while it runs, and
 * passes the results to the caller's handler. That member is the shared state: a new refresh or
 * the destructor cancels the queue it holds, and completion clears it.
 */
#include "Locations/NBStaleLocationsRefresher.h"

#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "NBKit/Model/NBLocation.h"
#include "NBKit/Services/NBLocationService.h"
#include "NBKit/Services/NBServiceQueue.h"
#include "Platform/Foundation/Calendar.h"

#include <cstdlib>

std::shared_ptr<NBStaleLocationsRefresher> NBStaleLocationsRefresher::create()
{
    return std::shared_ptr<NBStaleLocationsRefresher>(new NBStaleLocationsRefresher());
}

NBStaleLocationsRefresher::~NBStaleLocationsRefresher()
{
    if (m_serviceQueue)
        m_serviceQueue->cancelAllServices();
}

std::vector<std::string> NBStaleLocationsRefresher::staleKeys(const std::vector<std::shared_ptr<NBUserLocation>>& savedLocations, const plat::Date& now)
{
    auto calendar = plat::Calendar::gregorian();
    std::vector<std::string> keys;
    for (auto& saved : savedLocations) {
        if (!saved->key())
            continue;
        // A missing date is tested first, since the day count dereferences it. The absolute value
        // makes a date ahead of now count as well, as after a clock set back.
        bool old = !saved->lastUpdated()
            || std::abs(calendar.daysBetween(*saved->lastUpdated(), now)) >= NBUserLocationsController::OldLocationDays;
        if (old)
            keys.push_back(*saved->key());
    }
    return keys;
}

void NBStaleLocationsRefresher::refreshLocationsWithKeys(const std::vector<std::string>& keys, FetchedHandler handler)
{
    if (m_serviceQueue)
        m_serviceQueue->cancelAllServices();
    auto queue = NBServiceQueue::create();
    m_serviceQueue = queue;
    for (auto& key : keys) {
        auto service = NBLocationService::serviceWithLocationKey(key);
        service->setShouldBypassCache(true);
        queue->addService(service);
    }
    // This object owns the queue and the queue holds the handler, so a strong reference here would
    // form a cycle.
    std::weak_ptr<NBStaleLocationsRefresher> weakSelf = weak_from_this();
    // Compared, never locked: a queue must not own a reference to itself.
    const NBServiceQueue* thisQueue = queue.get();
    queue->setCompletionHandler([weakSelf, thisQueue, handler = std::move(handler)](const std::vector<std::shared_ptr<NBNetworkService>>& services,
                                    const std::optional<plat::Error>&) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        std::vector<NBLocation> fetched;
        for (auto& service : services) {
            // One failed lookup costs just its own location; the others are still handed over.
            if (service->error())
                continue;
            if (auto location = service->result().as<NBLocation>())
                fetched.push_back(*location);
        }
        if (!fetched.empty() && handler)
            handler(fetched);
        // A queue cancelled after its completion was already on its way still completes: the
        // refresh that replaced it is not forgotten with it.
        if (self->m_serviceQueue.get() == thisQueue)
            self->m_serviceQueue = nullptr;
    });
    queue->start();
}
