/*
 * Builds, on first use, the one list that says which setters to call on an object of each listed
 * class and what type of component each setter needs. A record takes its type from the setter's
 * parameter, and its stored function casts the untyped object back to the declared class before
 * calling the setter. `declare` appends classes in the order written and copies a superclass's
 * records into its subclass's, so the order of the calls matters. The text names are labels that
 * the compiler does not compare with the setters.
 */
#include "AppShell/Launch/NBInjectedProperties.h"

#include "AppShell/Launch/NBEasterEggsSwitching.h"
#include "AppShell/Navigation/NBLocationBarTransitionViewController.h"
#include "AppShell/Navigation/NBLocationBarViewController.h"
#include "AppShell/Navigation/NBLocationListPositioning.h"
#include "AppShell/Navigation/NBLocationManagementController.h"
#include "AppShell/Navigation/NBMainScreenLocationBarDelegate.h"
#include "AppShell/Navigation/NBNavigationViewController.h"
#include "AppShell/Navigation/NBPageStripViewControllerDataSource.h"
#include "AppShell/Navigation/NBRootViewController.h"
#include "AppShell/Presentation/NBAdRequesting.h"
#include "AppShell/Presentation/NBAnalyticsReporting.h"
#include "AppShell/Presentation/NBMainScreenPresentationDelegate.h"
#include "AppShell/Presentation/NBPresentationControllerDelegate.h"
#include "AppShell/Presentation/NBStackablePresentationController.h"
#include "AppShell/Presentation/NBTabletPresentationDelegate.h"
#include "AppShell/Refresh/NBLocationPaging.h"
#include "AppShell/Refresh/NBPullToRefreshGestureHandler.h"
#include "AppShell/Refresh/NBRefreshController.h"
#include "AppShell/Refresh/NBRefreshUserInterfacePolicy.h"
#include "AppShell/Services/NBPushNotificationsController.h"
#include "Locations/LocationList/NBLocationListViewController.h"
#include "Locations/Migration/NBDataMigrationController.h"
#include "Locations/NBUserLocationsController.h"
#include "Locations/Search/NBSearchViewController.h"

// The app's classes whose properties the component factory fills by type. A class joins with its
// first definition or storyboard scene, and a property once a component of its type can be built:
// the factory refuses to load with a property that has no candidate or two.
const NBInjectedProperties& NBInjectedProperties::app()
{
    // A function-local static is initialized once, on the first call, even when several threads
    // arrive together, and being const it does not change afterwards. The lambda must not call
    // `app()` itself, directly or through a setter's class, because re-entering the initialization
    // of a static is undefined behaviour.
    static const NBInjectedProperties table = [] {
        // This inner `table` is a separate, mutable object that hides the static of the same name;
        // the static takes its value when the lambda returns. Each `property` call needs the
        // complete type its setter points to, for `typeid` and for the cast, which is why headers
        // of interfaces that are not declared here are included above.
        NBInjectedProperties table;
        // `property` deduces the component type from the setter. A setter taking either a
        // `std::shared_ptr<P>` or a `std::weak_ptr<P>` gives a record of type `P`, so changing
        // between the two alters who keeps the component alive but not which component is chosen.
        // The value handed to the record must have been converted to `P` before it became a
        // `shared_ptr<void>`, since the cast back applies no address adjustment from another
        // class.
        table.declare<NBDataMigrationController>("NBDataMigrationController",
            { property<NBDataMigrationController>("userLocationsController", &NBDataMigrationController::setUserLocationsController) });
        // No superclass is named, so the entry holds just these three records. If a base of this
        // class gains an entry of its own, name it as the second template argument and declare it
        // earlier, or its records will not reach this class.
        table.declare<NBRootViewController>("NBRootViewController",
            { property<NBRootViewController>("presentationController", &NBRootViewController::setPresentationController),
                property<NBRootViewController>("pushNotificationsController", &NBRootViewController::setPushNotificationsController),
                property<NBRootViewController>("userLocationsController", &NBRootViewController::setUserLocationsController) });
        // The label `delegate` also appears in other entries without conflict, because the
        // component is selected by the setter's parameter type. Changing that parameter type
        // therefore selects another component with no edit here, and the new type then needs
        // exactly one candidate.
        table.declare<NBRefreshController>("NBRefreshController",
            { property<NBRefreshController>("userLocationsController", &NBRefreshController::setUserLocationsController),
                property<NBRefreshController>("delegate", &NBRefreshController::setDelegate) });
        // The list, the presenter and the bar's delegate join with their classes.
        table.declare<NBPullToRefreshGestureHandler>("NBPullToRefreshGestureHandler",
            { property<NBPullToRefreshGestureHandler>("refreshController", &NBPullToRefreshGestureHandler::setRefreshController),
                property<NBPullToRefreshGestureHandler>("presentationController", &NBPullToRefreshGestureHandler::setPresentationController),
                property<NBPullToRefreshGestureHandler>("locationBarDelegate", &NBPullToRefreshGestureHandler::setLocationBarDelegate),
                property<NBPullToRefreshGestureHandler>("locationBarViewController", &NBPullToRefreshGestureHandler::setLocationBarViewController),
                property<NBPullToRefreshGestureHandler>("locationBarTransitionViewController",
                    &NBPullToRefreshGestureHandler::setLocationBarTransitionViewController) });
        // The list, the presenter and the scene join with their classes.
        table.declare<NBRefreshUserInterfacePolicy>("NBRefreshUserInterfacePolicy",
            { property<NBRefreshUserInterfacePolicy>("pullToRefreshGestureHandler",
                &NBRefreshUserInterfacePolicy::setPullToRefreshGestureHandler),
                property<NBRefreshUserInterfacePolicy>("presentationController", &NBRefreshUserInterfacePolicy::setPresentationController) });
        // The bar receives its delegate here, while the delegate's own needs are listed in a
        // separate entry further down. Their relative order is free, as neither entry names the
        // other as its superclass.
        table.declare<NBLocationBarViewController>("NBLocationBarViewController",
            { property<NBLocationBarViewController>("delegate", &NBLocationBarViewController::setDelegate) });
        // The location list joins the presenter's delegate and the bar's delegate with its class.
        table.declare<NBStackablePresentationController>("NBStackablePresentationController",
            { property<NBStackablePresentationController>("delegate", &NBSingleLayerPresentationController::setDelegate),
                property<NBStackablePresentationController>("locationBarDelegate", &NBSingleLayerPresentationController::setLocationBarDelegate),
                property<NBStackablePresentationController>("locationBarTransitionViewController",
                    &NBSingleLayerPresentationController::setLocationBarTransitionViewController) });
        // Must stay ahead of the two delegates below that name it as their superclass. `declare`
        // looks the superclass up at once, and when it finds none it adds no inherited records and
        // reports nothing, so a later position would silently leave those delegates without these
        // three components.
        table.declare<NBPresentationListenerController>("NBPresentationListenerController",
            { property<NBPresentationListenerController>("adController", &NBPresentationListenerController::setAdController),
                property<NBPresentationListenerController>("precipioRevenueSharingController",
                    &NBPresentationListenerController::setPrecipioRevenueSharingController),
                property<NBPresentationListenerController>("googleAnalyticsController", &NBPresentationListenerController::setGoogleAnalyticsController) });
        // Holds six records: the listener's three first, then these three. For an inherited one
        // such as `adController`, the wrapper casts the object to this class and then to the
        // listener class, so the pointer is adjusted properly even if the listener part does not
        // sit at the start of the object.
        table.declare<NBMainScreenPresentationDelegate, NBPresentationListenerController>("NBMainScreenPresentationDelegate",
            { property<NBMainScreenPresentationDelegate>("presentationController", &NBMainScreenPresentationDelegate::setPresentationController),
                property<NBMainScreenPresentationDelegate>("locationPaging", &NBMainScreenPresentationDelegate::setLocationPaging),
                property<NBMainScreenPresentationDelegate>("userLocationsController",
                    &NBMainScreenPresentationDelegate::setUserLocationsController) });
        // The tablet's presenter delegate, made by the launch: the listener's share only.
        table.declare<NBTabletPresentationDelegate, NBPresentationListenerController>("NBTabletPresentationDelegate", {});
        // This class names no listener superclass, so its analytics component needs a record of
        // its own.
        table.declare<NBMainScreenLocationBarDelegate>("NBMainScreenLocationBarDelegate",
            { property<NBMainScreenLocationBarDelegate>("presentationController", &NBMainScreenLocationBarDelegate::setPresentationController),
                property<NBMainScreenLocationBarDelegate>("userLocationsController",
                    &NBMainScreenLocationBarDelegate::setUserLocationsController),
                property<NBMainScreenLocationBarDelegate>("analyticsController", &NBMainScreenLocationBarDelegate::setAnalyticsController) });
        // The bar is supplied to this controller, and other entries in turn ask for this
        // controller by type. Each class lists just what it holds directly; nothing here passes a
        // component on from one entry to another.
        table.declare<NBLocationBarTransitionViewController>("NBLocationBarTransitionViewController",
            { property<NBLocationBarTransitionViewController>("locationBarViewController",
                &NBLocationBarTransitionViewController::setLocationBarViewController) });
        // A subclass of this list would not pick up the record by itself: lookup goes by an
        // object's exact class, so it would need its own entry naming this one as superclass.
        table.declare<NBLocationListViewController>("NBLocationListViewController",
            { property<NBLocationListViewController>("userLocationsController", &NBLocationListViewController::setUserLocationsController) });
        // Must come before the page strip data source, which copies these two records and adds its
        // own, giving three in the order `locationBarTransitionViewController`,
        // `presentationController`, `userLocationsController`.
        table.declare<NBLocationManagementController>("NBLocationManagementController",
            { property<NBLocationManagementController>("locationBarTransitionViewController",
                &NBLocationManagementController::setLocationBarTransitionViewController),
                property<NBLocationManagementController>("presentationController",
                    &NBLocationManagementController::setPresentationController) });
        // `pullToRefreshGestureHandler` joins with the pull-to-refresh handler.
        table.declare<NBPageStripViewControllerDataSource, NBLocationManagementController>("NBPageStripViewControllerDataSource",
            { property<NBPageStripViewControllerDataSource>("userLocationsController",
                &NBPageStripViewControllerDataSource::setUserLocationsController) });
        // The location list joins with its class.
        table.declare<NBNavigationViewController>("NBNavigationViewController",
            { property<NBNavigationViewController>("locationBarDelegate", &NBNavigationViewController::setLocationBarDelegate),
                property<NBNavigationViewController>("locationBarTransitionViewController",
                  &NBNavigationViewController::setLocationBarTransitionViewController),
                property<NBNavigationViewController>("pageStripViewControllerDataSource",
                    &NBNavigationViewController::setPageStripViewControllerDataSource),
                property<NBNavigationViewController>("presentationController", &NBNavigationViewController::setPresentationController),
                property<NBNavigationViewController>("presentationControllerDelegate",
                    &NBNavigationViewController::setPresentationControllerDelegate),
                property<NBNavigationViewController>("refreshController", &NBNavigationViewController::setRefreshController),
                property<NBNavigationViewController>("refreshControllerDelegate", &NBNavigationViewController::setRefreshControllerDelegate),
                property<NBNavigationViewController>("pullToRefreshGestureHandler", &NBNavigationViewController::setPullToRefreshGestureHandler),
                property<NBNavigationViewController>("userLocationsController", &NBNavigationViewController::setUserLocationsController),
                property<NBNavigationViewController>("easterEggsController", &NBNavigationViewController::setEasterEggsController) });
        // The navigation entry uses the label `easterEggsController` too, but each record follows
        // its own setter's parameter type. The switchboard is bound both as itself and as
        // `NBEasterEggChecking`, so setters that ask for either type can be given the same
        // singleton.
        table.declare<NBSearchViewController>("NBSearchViewController",
            { property<NBSearchViewController>("userLocationsController", &NBSearchViewController::setUserLocationsController),
                property<NBSearchViewController>("easterEggsController", &NBSearchViewController::setEasterEggsController) });
        // The easter-egg switchboard and its card-strip listener live above the shell: their
        // installed definitions fill their `presentationController`, `userLocationsController` and
        // `easterEggsController` with the one component of each type.
        return table;
    }();
    // Callers get a reference to the static, so pointers to its classes and records stay valid
    // until static objects are destroyed at exit.
    return table;
}
