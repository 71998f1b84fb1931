/*
 * Builds and wires the main screen's objects on demand. Most methods pair a creator with a wiring
 * block that asks sibling methods, or another assembly, for the collaborators to set, so one
 * request for the main screen pulls in the page strip, its data source, the location list and the
 * refresh coordinator. Creation is kept apart from wiring because some of these objects refer to
 * each other. The tablet's image views and lookup controller bypass that path and are cached in
 * members on first use.
 */
#include "AppShell/Launch/NBNavigationAssembly.h"

#include "AppShell/Launch/NBAlertsPagingViewControllerAssembly.h"
#include "AppShell/Launch/NBComponentFactory.h"
#include "AppShell/Launch/NBControllerAssembly.h"
#include "AppShell/Launch/NBNecessaryEvilsAssembly.h"
#include "AppShell/Launch/NBViewControllerAssembly.h"
#include "AppShell/Launch/NBWeatherStripViewControllerAssembly.h"
#include "AppShell/Navigation/NBAnimationViewController.h"
#include "AppShell/Navigation/NBLocationBarTransitionViewController.h"
#include "AppShell/Navigation/NBLocationBarViewController.h"
#include "AppShell/Navigation/NBLocationLookupViewController.h"
#include "AppShell/Navigation/NBMainScreenLocationBarDelegate.h"
#include "AppShell/Navigation/NBNavigationViewController.h"
#include "AppShell/Navigation/NBPageStripViewControllerDataSource.h"
#include "AppShell/Presentation/NBMainScreenPresentationDelegate.h"
#include "AppShell/Presentation/NBStackablePresentationController.h"
#include "AppShell/Refresh/NBPullToRefreshGestureHandler.h"
#include "AppShell/Refresh/NBRefreshController.h"
#include "AppShell/Refresh/NBRefreshUserInterfacePolicy.h"
#include "AppShell/Strips/NBScrollListenerController.h"
#include "AppShell/Strips/NBStripViewController.h"
#include "Locations/Search/NBSearchViewController.h"
#include "Locations/LocationList/NBLocationListViewController.h"
#include "Platform/UI/Device.h"
#include "Platform/UI/ImageView.h"

// The string in each entry equals the one its method passes to `make`; keep the two in step when
// renaming. Template arguments name the interfaces under which the object is also bound, which is
// how properties filled by type find it.
void NBNavigationAssembly::registerDefinitions()
{
    define<NBRefreshReloading, NBRefreshDelegate>(Scope::Singleton, "refreshController", &NBNavigationAssembly::refreshController);
    define(Scope::Singleton, "navigationViewController", &NBNavigationAssembly::navigationViewController);
    define(Scope::Singleton, "pageStripViewController", &NBNavigationAssembly::pageStripViewController);
    define(Scope::Singleton, "pageStripViewControllerDataSource", &NBNavigationAssembly::pageStripViewControllerDataSource);
    define(Scope::Singleton, "locationBarTransitionViewController", &NBNavigationAssembly::locationBarTransitionViewController);
    define(Scope::Singleton, "locationBarViewController", &NBNavigationAssembly::locationBarViewController);
    // One presenter answers for both interfaces, so overlays opened through either go through the
    // same object.
    define<NBPresentationController, NBAlertsOverlayPresenting>(Scope::Singleton, "presentationController",
        &NBNavigationAssembly::presentationController);
    define<NBPresentationControllerDelegate>(Scope::Singleton, "presentationControllerDelegate",
        &NBNavigationAssembly::presentationControllerDelegate);
    define<NBLocationBarViewControllerDelegate, NBLocationListPositioning>(Scope::Singleton, "locationBarDelegate",
        &NBNavigationAssembly::locationBarDelegate);
    define(Scope::Singleton, "pullToRefreshGestureHandler", &NBNavigationAssembly::pullToRefreshGestureHandler);
    // Binding the policy as the coordinator's delegate by type is the link between them:
    // `refreshController()` sets no delegate itself.
    define<NBRefreshControllerDelegate, NBLocationPagingUpdating>(Scope::Singleton, "refreshControllerDelegate",
        &NBNavigationAssembly::refreshControllerDelegate);
    define(Scope::Singleton, "locationListViewController", &NBNavigationAssembly::locationListViewController);
}

// Asking for the handler also brings the strip and the list into being, since the wiring block
// requests both. Neither of them asks for the handler in its own wiring, so no cycle starts here.
std::shared_ptr<NBPullToRefreshGestureHandler> NBNavigationAssembly::pullToRefreshGestureHandler()
{
    return make<NBPullToRefreshGestureHandler>("pullToRefreshGestureHandler", [] { return NBPullToRefreshGestureHandler::create(); },
        [this](NBPullToRefreshGestureHandler& handler) {
            handler.setPageStripViewController(pageStripViewController());
            handler.setLocationListViewController(locationListViewController());
        });
}

// Takes the same singleton strip and list that the main screen shows, so the policy acts on what
// is on screen. The animation view may be null when no definition has been installed.
std::shared_ptr<NBRefreshUserInterfacePolicy> NBNavigationAssembly::refreshControllerDelegate()
{
    return make<NBRefreshUserInterfacePolicy>("refreshControllerDelegate", [] { return NBRefreshUserInterfacePolicy::create(); },
        [this](NBRefreshUserInterfacePolicy& policy) {
            policy.setPageStripViewController(pageStripViewController());
            policy.setLocationListViewController(locationListViewController());
            policy.setAnimationViewController(animationViewController());
        });
}

// There is no wiring block because the explicit link runs the other way:
// `locationListViewController()` requests this object and takes it as its refresh delegate. Adding
// a request for the list here would close a cycle between the two.
std::shared_ptr<NBRefreshController> NBNavigationAssembly::refreshController()
{
    return make<NBRefreshController>("refreshController", [] { return NBRefreshController::create(); });
}

std::shared_ptr<NBNavigationViewController> NBNavigationAssembly::navigationViewController()
{
    return make<NBNavigationViewController>("navigationViewController", [] { return NBNavigationViewController::create(); },
        [this](NBNavigationViewController& screen) {
            screen.setPageStripViewController(pageStripViewController());
            screen.setLocationListViewController(locationListViewController());
            // Passes the alerts assembly itself, seen through its factory interface, rather than a
            // finished pager, so the screen can ask for a pager when it needs one.
            screen.setAlertsPagingViewControllerFactory(
                factory().assemblyAs<NBAlertsPagingViewControllerAssembly, NBGenericPagingViewControllerFactory>());
            // The screen adds the scene below the pages and clears its own sky colour.
            screen.setAnimationViewController(animationViewController());
        });
}

// The strip and its data source request each other while being wired. That ends only because
// creation comes before wiring and the inner request must get the instance already under
// construction; moving the data source request into the creator would recurse.
std::shared_ptr<NBStripViewController> NBNavigationAssembly::pageStripViewController()
{
    return make<NBStripViewController>("pageStripViewController", [] { return NBStripViewController::create(); },
        [this](NBStripViewController& strip) {
            strip.setLayoutDirectionType(NBStripViewController::LayoutDirectionHorizontal);
            auto dataSource = pageStripViewControllerDataSource();
            // One object fills both roles, so paging events reach the same instance that serves
            // the pages. The casts are plain upcasts, and they need the full class definition from
            // its include.
            strip.setDataSource(std::static_pointer_cast<NBStripViewControllerDataSource>(dataSource));
            strip.setDelegate(std::static_pointer_cast<NBStripViewControllerDelegate>(dataSource));
        });
}

std::shared_ptr<NBPageStripViewControllerDataSource> NBNavigationAssembly::pageStripViewControllerDataSource()
{
    return make<NBPageStripViewControllerDataSource>("pageStripViewControllerDataSource", [] { return NBPageStripViewControllerDataSource::create(); },
        [this](NBPageStripViewControllerDataSource& dataSource) {
            // The other half of the cycle with `pageStripViewController()`: whichever of the two
            // is requested first, the second finds the first already created.
            dataSource.setStripViewController(pageStripViewController());
            // The scroll listener is defined per request, so the data source gets one of its own.
            // Its ad listener is decided at this moment: ads installed after this wiring do not
            // join it.
            dataSource.setScrollListenerController(collaborator<NBNecessaryEvilsAssembly>().horizontalStripViewControllerScrollListener());
            dataSource.setViewControllerHasUserLocationFactory(
                factory().assemblyAs<NBWeatherStripViewControllerAssembly, NBViewControllerHasUserLocationFactory>());
            // A maker is passed instead of a screen, so no search screen is requested until one is
            // to be shown.
            dataSource.setLocationSearchMaker(locationSearchMaker());
            dataSource.setAnimationViewController(animationViewController());
        });
}

std::shared_ptr<NBLocationBarTransitionViewController> NBNavigationAssembly::locationBarTransitionViewController()
{
    return make<NBLocationBarTransitionViewController>("locationBarTransitionViewController",
        [] { return NBLocationBarTransitionViewController::create(); });
}

// Only the animation view is set by hand. `locationBarDelegate()` is not requested here, as the
// bar's delegate is filled by type.
std::shared_ptr<NBLocationBarViewController> NBNavigationAssembly::locationBarViewController()
{
    return make<NBLocationBarViewController>("locationBarViewController", [] { return NBLocationBarViewController::create(); },
        [this](NBLocationBarViewController& bar) { bar.setAnimationViewController(animationViewController()); });
}

// Uses the same alerts assembly as the main screen for its pager factory, and the same animation
// view that lies behind the pages, so its effects apply to the visible scene.
std::shared_ptr<NBStackablePresentationController> NBNavigationAssembly::presentationController()
{
    return make<NBStackablePresentationController>("presentationController", [] { return NBStackablePresentationController::create(); },
        [this](NBStackablePresentationController& controller) {
            controller.setAnimationViewController(animationViewController());
            controller.setAlertsPagingViewControllerFactory(
                factory().assemblyAs<NBAlertsPagingViewControllerAssembly, NBGenericPagingViewControllerFactory>());
        });
}

// Needs the strip and the list but not the presenter, which is filled by type; the two methods
// therefore never call each other.
std::shared_ptr<NBMainScreenPresentationDelegate> NBNavigationAssembly::presentationControllerDelegate()
{
    return make<NBMainScreenPresentationDelegate>("presentationControllerDelegate", [] { return NBMainScreenPresentationDelegate::create(); },
        [this](NBMainScreenPresentationDelegate& delegate) {
            delegate.setPageStripViewController(pageStripViewController());
            delegate.setLocationListViewController(locationListViewController());
        });
}

NBLocationSearchPresentation::Maker NBNavigationAssembly::locationSearchMaker()
{
    // The assembly lives as long as the factory that holds whatever keeps this maker.
    return [this](bool shouldShowCancelButton) -> std::shared_ptr<NBPresentableViewController> {
        // Looked up on each call, not when the maker is created, so handing out makers during
        // wiring does not touch the view controller assembly.
        auto screen = collaborator<NBViewControllerAssembly>().locationSearchViewController();
        // Without a search screen there is nothing to configure, and the null goes on to the
        // caller, who has to expect it.
        if (screen)
            screen->setShouldShowCancelButton(shouldShowCancelButton);
        return screen;
    };
}

// The refresh policy is fetched inside the query, each time it is asked, and not while this
// delegate is wired. Wiring the delegate thus does not build the policy, and the answer reflects
// the refresh state at the time of the question.
std::shared_ptr<NBMainScreenLocationBarDelegate> NBNavigationAssembly::locationBarDelegate()
{
    return make<NBMainScreenLocationBarDelegate>("locationBarDelegate", [] { return NBMainScreenLocationBarDelegate::create(); },
        [this](NBMainScreenLocationBarDelegate& delegate) {
            delegate.setPageStripViewController(pageStripViewController());
            delegate.setLocationSearchMaker(locationSearchMaker());
            // The bar's buttons rest while a refresh shows. The assembly lives as long as the factory that holds this delegate.
            delegate.setRefreshAnimationQuery([this] { return refreshControllerDelegate()->isRefreshShowing(); });
            delegate.setLocationListViewController(locationListViewController());
        });
}

std::shared_ptr<NBLocationListViewController> NBNavigationAssembly::locationListViewController()
{
    return make<NBLocationListViewController>("locationListViewController", [] { return NBLocationListViewController::create(); },
        [this](NBLocationListViewController& list) {
            // Only the tablet idiom turns the add tiles off: `Pad` gives false, and a phone gives
            // true.
            list.setSupportsAddLocationCells(plat::Device::current().userInterfaceIdiom() != plat::UserInterfaceIdiom::Pad);
            // The list reports to the singleton coordinator, so its refresh requests and those of
            // other holders meet in one place.
            list.setRefreshDelegate(std::static_pointer_cast<NBRefreshDelegate>(refreshController()));
        });
}

std::shared_ptr<plat::ImageView> NBNavigationAssembly::backgroundImageView()
{
    // Made on the first request and kept, so each caller shares one view. It starts with a null
    // image; whoever shows it has to supply the picture.
    if (!m_backgroundImageView)
        m_backgroundImageView = plat::ImageView::create(nullptr);
    return m_backgroundImageView;
}

std::shared_ptr<plat::ImageView> NBNavigationAssembly::blurredBackgroundImageView()
{
    // Cached apart from the sharp view, so the two backgrounds can be shown or changed
    // independently.
    if (!m_blurredBackgroundImageView)
        m_blurredBackgroundImageView = plat::ImageView::create(nullptr);
    return m_blurredBackgroundImageView;
}

std::shared_ptr<NBLocationLookupViewController> NBNavigationAssembly::tabletLocationLookupViewController()
{
    // The locations controller goes in through the constructor, so the controller assembly must be
    // reachable at the first request. Later requests return the cached object and do not look at
    // that assembly again.
    if (!m_tabletLocationLookupViewController)
        m_tabletLocationLookupViewController = NBLocationLookupViewController::create(collaborator<NBControllerAssembly>().userLocationsController(),
            NBLocationLookupViewController::Setting::TabletScreen);
    return m_tabletLocationLookupViewController;
}
