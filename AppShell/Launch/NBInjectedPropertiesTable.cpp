#include "AppShell/Launch/NBInjectedProperties.h"

#include "AppShell/Navigation/NBLocationBarTransitionViewController.h"
#include "AppShell/Navigation/NBLocationBarViewController.h"
#include "AppShell/Navigation/NBLocationManagementController.h"
#include "AppShell/Navigation/NBNavigationViewController.h"
#include "AppShell/Navigation/NBPageStripViewControllerDataSource.h"
#include "AppShell/Navigation/NBRootViewController.h"
#include "AppShell/Refresh/NBRefreshController.h"
#include "AppShell/Services/NBPushNotificationsController.h"
#include "Locations/LocationList/NBLocationListViewController.h"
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
        // Its `delegate` joins once the refresh user interface's delegate is part of the app.
        table.declare<NBRefreshController>("NBRefreshController",
            { property<NBRefreshController>("userLocationsController", &NBRefreshController::setUserLocationsController) });
        // The bar's `delegate` joins once the bar's delegate can be built.
        table.declare<NBLocationBarTransitionViewController>("NBLocationBarTransitionViewController",
            { property<NBLocationBarTransitionViewController>("locationBarViewController",
                &NBLocationBarTransitionViewController::setLocationBarViewController) });
        table.declare<NBLocationListViewController>("NBLocationListViewController",
            { property<NBLocationListViewController>("userLocationsController", &NBLocationListViewController::setUserLocationsController) });
        table.declare<NBLocationManagementController>("NBLocationManagementController",
            { property<NBLocationManagementController>("locationBarTransitionViewController",
                &NBLocationManagementController::setLocationBarTransitionViewController) });
        // `presentationController` and `pullToRefreshGestureHandler` join with the presenter and the
        // pull-to-refresh handler.
        table.declare<NBPageStripViewControllerDataSource, NBLocationManagementController>("NBPageStripViewControllerDataSource",
            { property<NBPageStripViewControllerDataSource>("userLocationsController",
                &NBPageStripViewControllerDataSource::setUserLocationsController) });
        // The list, the presenter and its delegate, the bar's delegate, the refresh-controller
        // delegate and the pull-to-refresh handler join with their classes.
        table.declare<NBNavigationViewController>("NBNavigationViewController",
            { property<NBNavigationViewController>("locationBarTransitionViewController",
                  &NBNavigationViewController::setLocationBarTransitionViewController),
                property<NBNavigationViewController>("pageStripViewControllerDataSource",
                    &NBNavigationViewController::setPageStripViewControllerDataSource),
                property<NBNavigationViewController>("refreshController", &NBNavigationViewController::setRefreshController),
                property<NBNavigationViewController>("userLocationsController", &NBNavigationViewController::setUserLocationsController) });
        return table;
    }();
    return table;
}
