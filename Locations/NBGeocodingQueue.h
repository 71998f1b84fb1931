#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Location/Location.h"
#include "Platform/Location/Placemark.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace plat {
class Geocoder;
}

/// Reverse geocodings for several callers over one geocoder, strictly one at a time and first in,
/// first out. Each request's block is called exactly once, with the first placemark found (none
/// when nothing was found) or the geocoder's error; a failure affects only its own request.
///
/// A block that queues a further request has it run after the current one. Main thread only; the
/// geocoder answers there.
class NBGeocodingQueue : public std::enable_shared_from_this<NBGeocodingQueue> {
public:
    using CompletionHandler = std::function<void(const std::optional<plat::Placemark>& placemark, const std::optional<plat::Error>& error)>;

    /// A queue over its own new geocoder, or over `geocoder` (tests).
    static std::shared_ptr<NBGeocodingQueue> create(std::shared_ptr<plat::Geocoder> geocoder = nullptr);

    void queueReverseGeocodeForCoordinate(plat::LocationCoordinate2D coordinate, CompletionHandler completionHandler);
    void queueReverseGeocodeForLocation(const plat::Location& location, CompletionHandler completionHandler);
    /// Starts the front request when one waits and none is running.
    void dequeueNextReverseGeocodeRequest();

    const std::shared_ptr<plat::Geocoder>& geocoder() const { return m_geocoder; }
    /// Waiting and running requests.
    std::size_t count() const { return m_locationsToGeocode.size(); }

private:
    explicit NBGeocodingQueue(std::shared_ptr<plat::Geocoder> geocoder);

    std::shared_ptr<plat::Geocoder> m_geocoder;
    // The two lists always have the same length; the front pair is the request running.
    std::deque<plat::Location> m_locationsToGeocode;
    std::deque<CompletionHandler> m_geocoderCompletionHandlers;
    bool m_running { false };
};
