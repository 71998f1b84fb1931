#pragma once

#include "Platform/Foundation/ObserverToken.h"

#include <functional>
#include <memory>

class NBUserLocation;
class NBUserLocationsController;

/// The location a tablet graph shows: the one the tablet shows, the active location, followed
/// through every change (a tile picked in the list, a city picked in the search, the location on
/// screen removed, the last one gone). A graph made while no location is active asks for the GPS
/// lookup and shows what it yields, unless a location became active first.
///
/// A member of the graph; the handler holds the graph weakly. Main thread only.
class NBTabletShownLocation {
public:
    using Handler = std::function<void(const std::shared_ptr<NBUserLocation>& userLocation)>;

    /// Calls `show` now when a location is active, else starts the GPS lookup; then calls it with
    /// every location (or none) that becomes active after the last one shown. Following again
    /// replaces the earlier following.
    void follow(const std::shared_ptr<NBUserLocationsController>& userLocationsController, Handler show);

private:
    struct State {
        Handler show;
        std::shared_ptr<NBUserLocation> shown;
        bool hasShown { false };
        void take(const std::shared_ptr<NBUserLocation>& userLocation);
    };

    std::shared_ptr<State> m_state;
    plat::ObserverToken m_activeLocationObservation;
};
