#pragma once

#include "Locations/Forward.h"

#include <memory>

/// What the locations controller tells the location list screen. Every method is optional (the
/// empty default stands for "not implemented"). All calls arrive on the main thread.
class NBUserLocationsControllerDelegate {
public:
    virtual ~NBUserLocationsControllerDelegate() = default;

    /// After every save, with the saved user location.
    virtual void savedUserLocation(NBUserLocationsController&, const std::shared_ptr<NBUserLocation>&) { }
    /// Before a merge with a non-empty cloud list and before refreshed locations are applied.
    virtual void userLocationsControllerWillMakeSignificantChangesToUserLocations(NBUserLocationsController&) { }
    /// After either of them, once `savedLocations()` holds the new list.
    virtual void userLocationsControllerDidMakeSignificantChangesToUserLocations(NBUserLocationsController&) { }
    /// After the GPS location changed, also to none.
    virtual void didChangeCurrentGeoLocation(NBUserLocationsController&, const std::shared_ptr<NBUserLocation>&) { }
    /// Declared for a change of the active location; the controller announces those through
    /// `activeUserLocationProperty()` instead and never sends this.
    virtual void didChangeActiveLocation(NBUserLocationsController&, const std::shared_ptr<NBUserLocation>&) { }
};
