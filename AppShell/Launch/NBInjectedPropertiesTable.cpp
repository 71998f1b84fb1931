#include "AppShell/Launch/NBInjectedProperties.h"

#include "AppShell/Navigation/NBLocationBarTransitionViewController.h"
#include "AppShell/Navigation/NBLocationBarViewController.h"
#include "AppShell/Navigation/NBLocationManagementController.h"
#include "AppShell/Navigation/NBNavigationViewController.h"
#include "AppShell/Navigation/NBPageStripViewControllerDataSource.h"
#include "AppShell/Navigation/NBRootViewController.h"
#include "AppShell/Refresh/NBPullToRefreshGestureHandler.h"
#include "AppShell/Refresh/NBRefreshController.h"
#include "AppShell/Refresh/NBRefreshUserInterfacePolicy.h"
#include "AppShell/Services/NBPushNotificationsController.h"
#include "Locations/Migration/NBDataMigrationController.h"
#include "Locations/NBUserLocationsController.h"

// The app's classes whose properties the component factory fills by type. A class joins with its
// first definition or storyboard scene, and a property once a component of its type can be built:
// the factory refuses to load with a property that has no candidate or two.
const NBInjectedProperties& NBInjectedProperties::app()
{
    static const NBInjectedProperties table = [] {
        NBInjectedProperties table;
        table.declare<NBDataMigrationController>("NBDataMigrationController",
            { property<NBDataMigrationController>("userLocationsController", &NBDataMigrationController::setUserLocationsController) });
        table.declare<NBRootViewController>("NBRootViewController",
            { property<NBRootViewController>("pushNotificationsController", &NBRootViewController::setPushNotificationsController),
                property<NBRootViewController>("userLocationsController", &NBRootViewController::setUserLocationsController) });
        table.declare<NBRefreshController>("NBRefreshController",
            { property<NBRefreshController>("userLocationsController", &NBRefreshController::setUserLocationsController),
                property<NBRefreshController>("delegate", &NBRefreshController::setDelegate) });
        // The list, the presenter and the bar's delegate join with their classes.
        table.declare<NBPullToRefreshGestureHandler>("NBPullToRefreshGestureHandler",
            { property<NBPullToRefreshGestureHandler>("refreshController", &NBPullToRefreshGestureHandler::setRefreshController),
                property<NBPullToRefreshGestureHandler>("locationBarViewController", &NBPullToRefreshGestureHandler::setLocationBarViewController),
                property<NBPullToRefreshGestureHandler>("locationBarTransitionViewController",
                    &NBPullToRefreshGestureHandler::setLocationBarTransitionViewController) });
        // The list, the presenter and the scene join with their classes.
        table.declare<NBRefreshUserInterfacePolicy>("NBRefreshUserInterfacePolicy",
            { property<NBRefreshUserInterfacePolicy>("pullToRefreshGestureHandler",
                &NBRefreshUserInterfacePolicy::setPullToRefreshGestureHandler) });
        // The bar's `delegate` joins once the bar's delegate can be built.
        table.declare<NBLocationBarTransitionViewController>("NBLocationBarTransitionViewController",
            { property<NBLocationBarTransitionViewController>("locationBarViewController",
                &NBLocationBarTransitionViewController::setLocationBarViewController) });
        table.declare<NBLocationManagementController>("NBLocationManagementController",
            { property<NBLocationManagementController>("locationBarTransitionViewController",
                &NBLocationManagementController::setLocationBarTransitionViewController) });
        // `presentationController` and `pullToRefreshGestureHandler` join with the presenter and the
        // pull-to-refresh handler.
        table.declare<NBPageStripViewControllerDataSource, NBLocationManagementController>("NBPageStripViewControllerDataSource",
            { property<NBPageStripViewControllerDataSource>("userLocationsController",
                &NBPageStripViewControllerDataSource::setUserLocationsController) });
        // The list, the presenter and its delegate and the bar's delegate join with their classes.
        table.declare<NBNavigationViewController>("NBNavigationViewController",
            { property<NBNavigationViewController>("locationBarTransitionViewController",
                  &NBNavigationViewController::setLocationBarTransitionViewController),
                property<NBNavigationViewController>("pageStripViewControllerDataSource",
                    &NBNavigationViewController::setPageStripViewControllerDataSource),
                property<NBNavigationViewController>("refreshController", &NBNavigationViewController::setRefreshController),
                property<NBNavigationViewController>("refreshControllerDelegate", &NBNavigationViewController::setRefreshControllerDelegate),
                property<NBNavigationViewController>("pullToRefreshGestureHandler", &NBNavigationViewController::setPullToRefreshGestureHandler),
                property<NBNavigationViewController>("userLocationsController", &NBNavigationViewController::setUserLocationsController) });
        return table;
    }();
    return table;
}
