/*
 * Sends reverse-geocoding requests one at a time, in the order they were queued. Locations and
 * handlers sit in two parallel queues whose fronts belong together, so they must be pushed and
 * popped in pairs. m_running stays set from just before a request is sent until its handler has
 * returned, and finishing one request starts the next.
 */
#include "Locations/NBGeocodingQueue.h"

#include "Platform/Location/Geocoder.h"

std::shared_ptr<NBGeocodingQueue> NBGeocodingQueue::create(std::shared_ptr<plat::Geocoder> geocoder)
{
    if (!geocoder)
        geocoder = plat::Geocoder::create();
    return std::shared_ptr<NBGeocodingQueue>(new NBGeocodingQueue(std::move(geocoder)));
}

NBGeocodingQueue::NBGeocodingQueue(std::shared_ptr<plat::Geocoder> geocoder)
    : m_geocoder(std::move(geocoder))
{
}

void NBGeocodingQueue::queueReverseGeocodeForCoordinate(plat::LocationCoordinate2D coordinate, CompletionHandler completionHandler)
{
    queueReverseGeocodeForLocation(plat::Location(coordinate), std::move(completionHandler));
}

void NBGeocodingQueue::queueReverseGeocodeForLocation(const plat::Location& location, CompletionHandler completionHandler)
{
    m_locationsToGeocode.push_back(location);
    m_geocoderCompletionHandlers.push_back(std::move(completionHandler));
    if (!m_running && !m_geocoder->isGeocoding())
        dequeueNextReverseGeocodeRequest();
}

void NBGeocodingQueue::dequeueNextReverseGeocodeRequest()
{
    if (m_running || m_locationsToGeocode.empty())
        return;
    m_running = true;
    std::weak_ptr<NBGeocodingQueue> weakSelf = weak_from_this();
    m_geocoder->reverseGeocodeLocation(m_locationsToGeocode.front(),
        [weakSelf](const std::vector<plat::Placemark>& placemarks, const std::optional<plat::Error>& error) {
            auto self = weakSelf.lock();
            if (!self || self->m_locationsToGeocode.empty())
                return;
            // The handler is moved out and both fronts are popped before it runs, so a request it
            // queues itself simply joins the back. m_running is still true at that point, so the
            // new request waits for the dequeue call at the end.
            auto completionHandler = std::move(self->m_geocoderCompletionHandlers.front());
            self->m_locationsToGeocode.pop_front();
            self->m_geocoderCompletionHandlers.pop_front();
            if (completionHandler) {
                // An answer without placemarks is not an error: the handler then gets neither
                // value, which the GPS tracker treats as a success without a placemark.
                if (error)
                    completionHandler(std::nullopt, error);
                else if (placemarks.empty())
                    completionHandler(std::nullopt, std::nullopt);
                else
                    completionHandler(placemarks.front(), std::nullopt);
            }
            self->m_running = false;
            self->dequeueNextReverseGeocodeRequest();
        });
}
