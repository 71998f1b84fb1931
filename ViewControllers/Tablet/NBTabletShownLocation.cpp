#include "ViewControllers/Tablet/NBTabletShownLocation.h"

#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"

void NBTabletShownLocation::State::take(const std::shared_ptr<NBUserLocation>& userLocation)
{
    // Every set of the active location is announced, changed or not: only a change reaches the
    // graph, which would otherwise fetch again what it shows.
    if (hasShown && userLocation == shown)
        return;
    hasShown = true;
    shown = userLocation;
    if (show)
        show(userLocation);
}

void NBTabletShownLocation::follow(const std::shared_ptr<NBUserLocationsController>& userLocationsController, Handler show)
{
    m_activeLocationObservation.reset();
    m_state = std::make_shared<State>();
    m_state->show = std::move(show);
    if (!userLocationsController)
        return;
    std::weak_ptr<State> weakState = m_state;
    m_activeLocationObservation = userLocationsController->activeUserLocationProperty().observe([weakState](const auto&, const auto& location) {
        if (auto state = weakState.lock())
            state->take(location);
    });
    if (auto active = userLocationsController->activeUserLocation()) {
        m_state->take(active);
        return;
    }
    userLocationsController->startTrackingGeoLocationWithCompletionHandler([weakState](const auto& userLocation, const auto&) {
        // A fix saved as the first location has been shown as it became active; a city the user
        // added meanwhile stays.
        if (auto state = weakState.lock(); state && userLocation && !state->shown)
            state->take(userLocation);
    });
}
