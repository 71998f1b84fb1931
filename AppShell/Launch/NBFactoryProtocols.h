#pragma once

#include <memory>

class NBDailyDetailsPagingViewController;
class NBDailyDetailsViewControllerLayoutModel;
class NBMapOverlayViewController;
class NBPresentableViewController;
class NBPrecipioOverlayViewController;
class NBResizableViewControllerDelegate;
class NBStripViewCellViewController;
class NBUserLocation;
namespace plat {
class ViewController;
}

// The factories through which screens make the per-location screens and cards they open. An
// assembly of the component factory adopts each one; every call answers a new, fully injected
// component, or none while the component's class is not part of the app.

/// The pages of the location strips: one page for a location.
class NBViewControllerHasUserLocationFactory {
public:
    virtual ~NBViewControllerHasUserLocationFactory() = default;
    virtual std::shared_ptr<plat::ViewController> viewControllerWithUserLocation(const std::shared_ptr<NBUserLocation>& userLocation) = 0;
};

/// The cards of one location page, each for the page's location and resize delegate.
class NBStripViewCellViewControllerFactory {
public:
    using Card = std::shared_ptr<NBStripViewCellViewController>;
    using Location = std::shared_ptr<NBUserLocation>;
    using ResizeDelegate = std::weak_ptr<NBResizableViewControllerDelegate>;

    virtual ~NBStripViewCellViewControllerFactory() = default;
    virtual Card landingScreenViewControllerWithUserLocation(const Location&, const ResizeDelegate&) = 0;
    virtual Card lookingAheadViewControllerWithUserLocation(const Location&, const ResizeDelegate&) = 0;
    virtual Card weatherBubblesViewControllerWithUserLocation(const Location&, const ResizeDelegate&) = 0;
    virtual Card hourlyForecastViewControllerWithUserLocation(const Location&, const ResizeDelegate&) = 0;
    virtual Card dailyForecastViewControllerWithUserLocation(const Location&, const ResizeDelegate&) = 0;
    virtual Card sunAndMoonViewControllerWithUserLocation(const Location&, const ResizeDelegate&) = 0;
    virtual Card mapViewControllerWithUserLocation(const Location&, const ResizeDelegate&) = 0;
};

/// The minute-precipitation overlay of a location (an `NBPrecipioStripViewController`, known to
/// the shell by its shell-side face).
class NBPrecipioStripViewControllerFactory {
public:
    virtual ~NBPrecipioStripViewControllerFactory() = default;
    virtual std::shared_ptr<NBPrecipioOverlayViewController> precipioStripViewControllerWithUserLocation(const std::shared_ptr<NBUserLocation>& userLocation) = 0;
};

/// The full-screen radar and satellite overlay of a location.
class NBMapOverlayViewControllerFactory {
public:
    virtual ~NBMapOverlayViewControllerFactory() = default;
    virtual std::shared_ptr<NBMapOverlayViewController> mapOverlayViewControllerWithUserLocation(const std::shared_ptr<NBUserLocation>& userLocation) = 0;
};

/// The daily-details pager, opened at a location with the layout the opening card had.
class NBDailyDetailsPagingViewControllerFactory {
public:
    virtual ~NBDailyDetailsPagingViewControllerFactory() = default;
    virtual std::shared_ptr<NBDailyDetailsPagingViewController> dailyDetailsPagingViewControllerWithUserLocation(
        const std::shared_ptr<NBUserLocation>& userLocation, const std::shared_ptr<NBDailyDetailsViewControllerLayoutModel>& initialLayoutModel) = 0;
};

/// A per-location overlay pager (the alerts and the looking-ahead overlays), opened at a location.
class NBGenericPagingViewControllerFactory {
public:
    virtual ~NBGenericPagingViewControllerFactory() = default;
    virtual std::shared_ptr<NBPresentableViewController> genericPagingViewControllerWithUserLocation(
        const std::shared_ptr<NBUserLocation>& userLocation) = 0;
};
