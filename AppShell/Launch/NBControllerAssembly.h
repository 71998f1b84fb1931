#pragma once

#include "AppShell/Launch/NBAssembly.h"

#include <functional>
#include <memory>

class NBCacheController;
class NBDataMigrationController;
class NBDebugEnabling;
class NBEasterEggsSwitching;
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
    /// Singleton; made the push client's delegate by the start-up sequence; asks the user in a modal
    /// alert view about a notification that arrives while the app is open.
    std::shared_ptr<NBPushNotificationsController> pushNotificationController();
    /// Singleton; its push controller is `pushNotificationController`.
    std::shared_ptr<NBUserLocationsController> userLocationsController();
    std::shared_ptr<NBGeocodingQueue> geocodingQueue();
    std::shared_ptr<NBCacheController> cacheController();
    /// A new debug controller on every request, from the definition installed at start-up (its
    /// class lives above the shell); none before one is installed.
    std::shared_ptr<NBDebugEnabling> debugController() { return m_debugControllerDefinition ? m_debugControllerDefinition(*this) : nullptr; }
    using DebugControllerDefinition = std::function<std::shared_ptr<NBDebugEnabling>(NBControllerAssembly&)>;
    void setDebugControllerDefinition(DebugControllerDefinition definition) { m_debugControllerDefinition = std::move(definition); }

    /// Singleton, bound to `NBEasterEggChecking` too: the easter-egg switchboard, from the
    /// definition installed at start-up (its class lives above the shell); none before one is
    /// installed. `properties` runs once it is registered, so what it sets may refer back to it.
    std::shared_ptr<NBEasterEggsSwitching> easterEggsController();
    using EasterEggsControllerDefinition = std::function<std::shared_ptr<NBEasterEggsSwitching>()>;
    using EasterEggsControllerProperties = std::function<void(NBEasterEggsSwitching&)>;
    void setEasterEggsControllerDefinition(EasterEggsControllerDefinition definition, EasterEggsControllerProperties properties = {})
    {
        m_easterEggsControllerDefinition = std::move(definition);
        m_easterEggsControllerProperties = std::move(properties);
    }

private:
    void registerDefinitions() override;

    DebugControllerDefinition m_debugControllerDefinition;
    EasterEggsControllerDefinition m_easterEggsControllerDefinition;
    EasterEggsControllerProperties m_easterEggsControllerProperties;
};
