/*
 * Reads day or night from the location's stored forecast and lays an overlay's veil with that
 * answer, returning it so the caller's tinted texts match the veil.
 */
#include "ViewControllers/NBPlainPanelSky.h"

#include "AppShell/Presentation/NBSingleLayerPresentationController.h"
#include "Animations/NBAnimationDataController.h"
#include "Locations/NBUserLocation.h"
#include "UIToolkit/NBPlainPanel.h"

NBSky nb_plainPanelSky(const std::shared_ptr<NBUserLocation>& userLocation)
{
    // A null `userLocation` becomes an empty optional, so `storedIsDay` still decides the sky.
    return NBAnimationDataController::storedIsDay(userLocation ? userLocation->location() : std::nullopt) ? NBSky::Day : NBSky::Night;
}

NBSky nb_veilOverlay(plat::View& overlayView, const std::shared_ptr<NBUserLocation>& userLocation)
{
    const NBSky sky = nb_plainPanelSky(userLocation);
    // Where the presenter's mask lets an overlay under the bar show: the bar's height.
    NBPlainPanel::layVeil(overlayView, sky, NBSingleLayerPresentationController::TopFadeStart);
    return sky;
}
