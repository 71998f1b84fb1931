/*
 * Builds the app's shared controllers on request and tells the component factory how to reach
 * them. `registerDefinitions` pairs each name with a scope and a building method, and each method
 * passes `make` the same name, a creation step and, where needed, a step that sets properties
 * afterwards. The locations and push controllers refer to each other, so one link is made at
 * creation and the other in the later step.
 */
#include "AppShell/Launch/NBControllerAssembly.h"

#include "AppShell/Launch/NBComponentFactory.h"
#include "AppShell/Launch/NBEasterEggsSwitching.h"
#include "AppShell/Services/NBPushNotificationsController.h"
#include "Locations/Migration/NBDataMigrationController.h"
#include "Locations/NBGeocodingQueue.h"
#include "Locations/NBUserLocationsController.h"
#include "NBKit/Cache/NBCacheController.h"

void NBControllerAssembly::registerDefinitions()
{
    // The name here matches the key the method gives to `make`, so change the two together.
    define(Scope::Singleton, "dataMigrationController", &NBControllerAssembly::dataMigrationController);
    // The template argument also binds the controller to that interface, so a property of the
    // interface type can be filled with it.
    define<NBFavoriteLocationRegistering>(Scope::Singleton, "pushNotificationController", &NBControllerAssembly::pushNotificationController);
    define(Scope::Singleton, "userLocationsController", &NBControllerAssembly::userLocationsController);
    // Per request, since each screen that asks works with a queue of its own.
    define(Scope::PerRequest, "geocodingQueue", &NBControllerAssembly::geocodingQueue);
    define(Scope::PerRequest, "cacheController", &NBControllerAssembly::cacheController);
    define<NBEasterEggChecking>(Scope::Singleton, "easterEggsController", &NBControllerAssembly::easterEggsController);
}

std::shared_ptr<NBDataMigrationController> NBControllerAssembly::dataMigrationController()
{
    return make<NBDataMigrationController>("dataMigrationController", [] { return NBDataMigrationController::create(); });
}

std::shared_ptr<NBPushNotificationsController> NBControllerAssembly::pushNotificationController()
{
    // The presenter is set in the later step because `weak_from_this` yields an empty pointer
    // until a `shared_ptr` owns the controller. A weak pointer also keeps the controller from
    // owning itself through its presenter.
    return make<NBPushNotificationsController>("pushNotificationController",
        [this] { return NBPushNotificationsController::create(userLocationsController()); },
        [](NBPushNotificationsController& controller) {
            // A notification that arrives while the app is open asks the user in an alert view.
            controller.setAlertViewPresenter(NBPushNotificationsController::modalAlertViewPresenter(controller.weak_from_this()));
        });
}

std::shared_ptr<NBUserLocationsController> NBControllerAssembly::userLocationsController()
{
    // Creation takes no arguments, so the locations controller can exist before the push
    // controller, whose creation needs it.
    return make<NBUserLocationsController>("userLocationsController", [] { return NBUserLocationsController::create(); },
        [this](NBUserLocationsController& controller) { controller.setPushNotificationsController(pushNotificationController()); });
}

std::shared_ptr<NBGeocodingQueue> NBControllerAssembly::geocodingQueue()
{
    return make<NBGeocodingQueue>("geocodingQueue", [] { return NBGeocodingQueue::create(); });
}

std::shared_ptr<NBCacheController> NBControllerAssembly::cacheController()
{
    return make<NBCacheController>("cacheController", [] { return std::make_shared<NBCacheController>(); });
}

std::shared_ptr<NBEasterEggsSwitching> NBControllerAssembly::easterEggsController()
{
    return make<NBEasterEggsSwitching>("easterEggsController",
        [this]() -> std::shared_ptr<NBEasterEggsSwitching> { return m_easterEggsControllerDefinition ? m_easterEggsControllerDefinition() : nullptr; },
        [this](NBEasterEggsSwitching& controller) {
            // The properties function is optional, and calling an empty `std::function` throws
            // `std::bad_function_call`.
            if (m_easterEggsControllerProperties)
                m_easterEggsControllerProperties(controller);
        });
}
