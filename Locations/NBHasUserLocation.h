#pragma once

#include <memory>

class NBUserLocation;

/// A screen that shows one location: a location page, a card, an overlay page. Setting the
/// location rebinds the screen to it (a recycled page hands its cards the new location this way).
class NBHasUserLocation {
public:
    virtual ~NBHasUserLocation() = default;
    virtual std::shared_ptr<NBUserLocation> userLocation() const = 0;
    virtual void setUserLocation(std::shared_ptr<NBUserLocation> userLocation) = 0;
};
