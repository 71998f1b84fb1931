#pragma once

#include "UIToolkit/NBSky.h"

#include <memory>

class NBUserLocation;
namespace plat {
class View;
}

/// The sky a plain panel (`NBPlainPanel`) lies on for `userLocation`, the location on display (the
/// side menu's) or an overlay page's: the day's where the scene shows the location's day sky, by
/// its stored forecast whatever its age (`NBAnimationDataController::storedIsDay`), else the
/// night's. The weather is left out: haze greys a day sky under its cloud, but the sky itself
/// behind an overlay, whose weather is hidden, and the menu's flat colour stay the day's.
NBSky nb_plainPanelSky(const std::shared_ptr<NBUserLocation>& userLocation);

/// Lays the plain panel's veil for `userLocation`'s sky (`nb_plainPanelSky`) behind the texts of
/// `overlayView`, the view of an overlay (or of its page) under the location bar, below the bar's
/// strip (`NBPlainPanel::layVeil`); answers the sky, for the overlay's tinted texts
/// (`NBPlainPanel::colorOfTint`).
NBSky nb_veilOverlay(plat::View& overlayView, const std::shared_ptr<NBUserLocation>& userLocation);
