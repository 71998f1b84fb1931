#pragma once

#include "AppShell/Launch/NBAssembly.h"

#include <memory>

class NBCacheController;
class NBDataMigrationController;
class NBGeocodingQueue;
class NBPushNotificationsController;
class NBUserLocationsController;

/// The app's shared controllers: the locations controller, the one-time import, push
/// registration, and the geocoding queue and cache controller that screens make their own of.
class NBControllerAssembly final : public NBAssembly {
public:
    const char* name() const override { return "NBControllerAssembly"; }

    /// Singleton; the factory's first request at start-up.
    std::shared_ptr<NBDataMigrationController> dataMigrationController();
    /// Singleton; made the push client's delegate by the start-up sequence.
    std::shared_ptr<NBPushNotificationsController> pushNotificationController();
    /// Singleton; its push controller is `pushNotificationController`.
    std::shared_ptr<NBUserLocationsController> userLocationsController();
    std::shared_ptr<NBGeocodingQueue> geocodingQueue();
    std::shared_ptr<NBCacheController> cacheController();

private:
    void registerDefinitions() override;
};
