#pragma once

#include "Locations/Forward.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class NBLocation;
class NBServiceQueue;
namespace plat {
class Date;
}

/// The refresh of saved locations whose weather location has grown old: picks them out, fetches
/// their weather locations by key past the result cache, and hands what came back to the
/// locations controller, which writes it into the saved list and the store. One refresh runs at a
/// time: a new one cancels the one running.
///
/// Owned by the controller. Main thread only; the fetched locations arrive on the main queue.
class NBStaleLocationsRefresher : public std::enable_shared_from_this<NBStaleLocationsRefresher> {
public:
    /// The locations fetched, in the order their lookups finished; never empty.
    using FetchedHandler = std::function<void(const std::vector<NBLocation>& fetched)>;

    static std::shared_ptr<NBStaleLocationsRefresher> create();
    /// Cancels the refresh running; its handler is not called.
    ~NBStaleLocationsRefresher();

    NBStaleLocationsRefresher(const NBStaleLocationsRefresher&) = delete;
    NBStaleLocationsRefresher& operator=(const NBStaleLocationsRefresher&) = delete;

    /// The keys of the saved locations never fetched, or last fetched
    /// `NBUserLocationsController::OldLocationDays` whole calendar days or more before `now`
    /// (either direction), in list order.
    static std::vector<std::string> staleKeys(const std::vector<std::shared_ptr<NBUserLocation>>& savedLocations, const plat::Date& now);

    /// Cancels the refresh running and fetches the weather locations of `keys`, bypassing the
    /// result cache. `handler` gets those fetched without error, unless none was.
    void refreshLocationsWithKeys(const std::vector<std::string>& keys, FetchedHandler handler);
    /// The running refresh; none when idle.
    const std::shared_ptr<NBServiceQueue>& serviceQueue() const { return m_serviceQueue; }

private:
    NBStaleLocationsRefresher() = default;

    std::shared_ptr<NBServiceQueue> m_serviceQueue;
};
