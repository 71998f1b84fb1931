#pragma once

#include <memory>

class NBPinpointSearchController;
class NBUserLocation;

/// Listens to the address search (the minute-precipitation overlay).
class NBPinpointSearchControllerDelegate {
public:
    virtual ~NBPinpointSearchControllerDelegate() = default;
    /// The picked place, saved with its placemark; sent before it is made active.
    virtual void pinpointSelectorViewControllerDidSelectUserLocation(NBPinpointSearchController&, const std::shared_ptr<NBUserLocation>& userLocation)
    {
        (void)userLocation;
    }
};
