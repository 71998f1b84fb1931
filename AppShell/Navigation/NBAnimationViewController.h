#pragma once

#include "AppShell/Refresh/NBRefreshable.h"
#include "Platform/Foundation/ObserverToken.h"
#include "UIToolkit/NBSky.h"

#include <functional>
#include <memory>

class NBUserLocation;
namespace plat {
class Image;
class View;
}

/// The animated weather scene behind the location pages, as the main screen, the pages, the
/// presenter and the refresh user interface ask things of it. Its location nodes are refreshables
/// without a refresh key (`childRefreshables`). Where the app has no scene, the factory answers
/// none and every caller skips its calls.
class NBAnimationViewController : public NBHasRefreshables {
public:
    /// Posted on the main thread each time the scene has shown a location's sky anew, day or night
    /// (its stored or fresh forecast read): no object; the user info's "key" (a string) is the
    /// location's key, the same for the GPS location and a saved one of that place. The texts over
    /// the location's page and bar ask `skyForLocation` again.
    static constexpr const char* SkyDidChangeNotification = "NBAnimationViewControllerSkyDidChangeNotification";
    static constexpr const char* SkyLocationKeyKey = "key";
    /// Calls `changed` each time the scene says it showed anew the sky of the location `shown`
    /// answers at that moment (none: no call). The observation lasts as long as the token.
    static plat::ObserverToken observeSkyChanges(std::function<std::shared_ptr<NBUserLocation>()> shown, std::function<void()> changed);

    /// The view that lies behind the location pages.
    virtual std::shared_ptr<plat::View> view() = 0;

    /// Makes the location's node if the scene has none for its identifier and brings its weather
    /// data up to date.
    virtual void addLocation(const std::shared_ptr<NBUserLocation>& userLocation) = 0;
    virtual void removeLocation(const std::shared_ptr<NBUserLocation>& userLocation) = 0;
    /// Keeps only the given location's node, added as by `addLocation` and fully opaque.
    virtual void removeAllLocationNodesExceptForLocation(const std::shared_ptr<NBUserLocation>& userLocation) = 0;
    /// The node of that location (by identifier); at 1 or more it also re-applies the conditions alpha.
    virtual void fadeNodeToAlpha(double alpha, const std::shared_ptr<NBUserLocation>& forLocation) = 0;
    /// The alpha of the current-conditions layer of every node (at or below 0 as 0).
    virtual void fadeConditionsToAlpha(double alpha) = 0;

    virtual void setBlurred(bool blurred) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void setConditionsAnimationsEnabled(bool enabled) = 0;
    /// Lays the image over the whole scene (the screenshot a presentation zooms from).
    virtual void addImage(const std::shared_ptr<const plat::Image>& image) = 0;
    virtual void removeImage() = 0;

    /// The sky the texts over the location's page lie on. Where the scene does not say, the
    /// night's: texts in its colours read on any sky, with their halo.
    virtual NBSky skyForLocation(const NBUserLocation&) const { return NBSky::Night; }
};
