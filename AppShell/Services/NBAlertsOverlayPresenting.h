#pragma once

#include <memory>

class NBUserLocation;

/// What the push-notification controller needs of the overlay presenter and of the alerts-pager
/// factory: make the alerts overlay for a location and present it. The presentation layer
/// implements it: it asks the alerts-pager factory for the pager of `userLocation`, gives it the
/// view background colour of the topmost presented overlay when one is shown, and presents it
/// with the presentation type and option bits.
class NBAlertsOverlayPresenting {
public:
    /// Drops into place from one view height above (the presenter's type 2, named after the
    /// view animation that starts it).
    static constexpr int PresentationTypeFromBottom = 2;
    /// Bit 3: stop the weather animations behind the overlay.
    static constexpr unsigned OptionStopAnimations = 8;

    virtual ~NBAlertsOverlayPresenting() = default;
    virtual void presentAlertsOverlay(const std::shared_ptr<NBUserLocation>& userLocation, int presentationType, unsigned options) = 0;
};
