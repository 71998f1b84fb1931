/*
 * Turns the scene's sky notification into a plain callback, filtered by location key.
 */
#include "AppShell/Navigation/NBAnimationViewController.h"

#include "Locations/NBUserLocation.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <string>

plat::ObserverToken NBAnimationViewController::observeSkyChanges(std::function<std::shared_ptr<NBUserLocation>()> shown, std::function<void()> changed)
{
    return plat::NotificationCenter::defaultCenter().addObserver(SkyDidChangeNotification,
        [shown = std::move(shown), changed = std::move(changed)](const plat::Notification& notification) {
            const auto* key = notification.value<std::string>(SkyLocationKeyKey);
            // Asked at each notification, so one observation keeps working when the user moves to
            // another page.
            auto location = shown();
            if (key && location && location->key() == *key)
                changed();
        });
}
