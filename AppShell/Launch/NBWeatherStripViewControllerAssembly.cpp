/*
 * Assembles one location page in two steps passed to `make`: the first creates the page from its
 * collaborators, the second takes the created page and connects pull-to-refresh to it. The
 * collaborators come from the navigation, view controller, cell and scroll listener assemblies, so
 * this class keeps no state of its own.
 */
#include "AppShell/Launch/NBWeatherStripViewControllerAssembly.h"

#include "AppShell/Launch/NBComponentFactory.h"
#include "AppShell/Launch/NBNavigationAssembly.h"
#include "AppShell/Launch/NBNecessaryEvilsAssembly.h"
#include "AppShell/Launch/NBStripViewCellViewControllerAssembly.h"
#include "AppShell/Launch/NBViewControllerAssembly.h"
#include "AppShell/Refresh/NBPullToRefreshGestureHandler.h"
#include "AppShell/Refresh/NBRefreshControlView.h"
#include "AppShell/Refresh/NBRefreshController.h"
#include "AppShell/Strips/NBScrollListenerController.h"
#include "AppShell/Strips/NBStripViewController.h"
#include "AppShell/Strips/NBWeatherStripViewController.h"

std::shared_ptr<plat::ViewController> NBWeatherStripViewControllerAssembly::viewControllerWithUserLocation(
    const std::shared_ptr<NBUserLocation>& userLocation)
{
    // The key is formed from the location's pointer, not from its contents.
    return make<NBWeatherStripViewController>(keyWithArguments("viewControllerWithUserLocation", { userLocation.get() }), [&] {
        return NBWeatherStripViewController::create(
            {
                .stripViewCellViewControllerFactory
                = factory().assemblyAs<NBStripViewCellViewControllerAssembly, NBStripViewCellViewControllerFactory>(),
                .stripViewController = collaborator<NBViewControllerAssembly>().verticalStripViewController(),
                // The page's cards fade the scene's weather as they scroll.
                .animationViewController = collaborator<NBNavigationAssembly>().animationViewController(),
                // Until the pull-to-refresh handler is part of the app (it hands the page its
                // coordinator), the page takes the coordinator itself.
                .refreshController = collaborator<NBNavigationAssembly>().refreshController(),
                .scrollListenerController = collaborator<NBNecessaryEvilsAssembly>().weatherStripViewControllerScrollListener(),
            },
            userLocation);
    },
        [this](NBWeatherStripViewController& page) {
            auto handler = collaborator<NBNavigationAssembly>().pullToRefreshGestureHandler();
            page.setPullToRefreshGestureHandler(handler);
            // The page stores the closure below, so it captures the handler weakly: asking for the
            // height must not be what keeps the handler alive.
            std::weak_ptr weakHandler = handler;
            page.setUpdatingRefreshControlHeight([weakHandler]() -> std::optional<double> {
                auto handler = weakHandler.lock();
                // No value means that no refresh is running or that the handler is gone. A control
                // 60 points high thus yields 60 during an update and nothing otherwise.
                if (!handler || !handler->isUpdating())
                    return std::nullopt;
                return handler->refreshController()->refreshControl()->frame().height();
            });
        });
}
