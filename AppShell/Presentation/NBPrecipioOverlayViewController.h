#pragma once

#include "UIToolkit/NBPresentationController.h"

#include <memory>

class NBUserLocation;

/// The minute-precipitation overlay as the app shell knows it. Its class lives with the cards,
/// above the shell, but the shell opens it (the "precipio" link) and has to recognise one that is
/// already on top, to point it at another location rather than stack a second one. Header-only,
/// like the presenter's contract.
class NBPrecipioOverlayViewController : public NBPresentableViewController {
public:
    /// Shows another location's minute forecast in the open overlay; none changes nothing.
    virtual void updateForNewUserLocation(std::shared_ptr<NBUserLocation> userLocation) = 0;
};
