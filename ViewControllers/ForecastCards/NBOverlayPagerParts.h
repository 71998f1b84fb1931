#pragma once

#include "AppShell/Navigation/NBLocationSearchPresentation.h"

#include <functional>
#include <memory>

class NBAnimationViewController;
class NBGenericPagingViewController;
class NBLocationManagementController;
class NBPresentableViewController;
class NBPresentationController;
class NBPullToRefreshGestureHandler;
class NBRefreshDelegate;
class NBScrollListenerController;
class NBUserLocation;
class NBUserLocationsController;
class NBViewControllerHasUserLocationFactory;

/// What the per-location overlay pagers (alerts, looking ahead) take from the app at each opening:
/// the composition root hands the pager factories a way to collect these, so that the factories
/// themselves need no assembly.
struct NBOverlayPagerParts {
    /// The refresh coordinator: the pages' refresh delegate.
    std::weak_ptr<NBRefreshDelegate> refreshDelegate;
    /// The horizontal strips' scroll listener.
    std::shared_ptr<NBScrollListenerController> scrollListenerController;
    std::shared_ptr<NBUserLocationsController> userLocationsController;
    /// None while the app has no scene.
    std::shared_ptr<NBAnimationViewController> animationViewController;
    /// The main screen's pull-to-refresh handler.
    std::shared_ptr<NBPullToRefreshGestureHandler> pullToRefreshGestureHandler;
    /// The app's overlay presenter, for pages that present and for the location list's add tiles.
    std::shared_ptr<NBPresentationController> presentationController;
    /// The city search an add tile of the location list opens.
    NBLocationSearchPresentation::Maker locationSearchMaker;
};

using NBOverlayPagerPartsProvider = std::function<NBOverlayPagerParts()>;

/// A new pager opening at `userLocation` over a new horizontal strip, with `dataSource` (given
/// the parts, the presenter and search maker included, and `pageFactory`, which it holds weakly) and the shared pull-to-refresh handler.
std::shared_ptr<NBGenericPagingViewController> nb_overlayPager(const std::shared_ptr<NBUserLocation>& userLocation,
    const std::shared_ptr<NBLocationManagementController>& dataSource, const std::shared_ptr<NBViewControllerHasUserLocationFactory>& pageFactory,
    const NBOverlayPagerParts& parts);
