#pragma once

#include "AppShell/Presentation/NBOverlayPanGestureMediator.h"
#include "AppShell/Presentation/NBPrecipioOverlayViewController.h"
#include "AppShell/Strips/NBStripViewControllerDataSource.h"
#include "AppShell/Strips/NBStripViewControllerDelegate.h"
#include "Locations/Search/NBPinpointSearchControllerDelegate.h"
#include "NBKit/Refresh/NBRefreshable.h"
#include "Platform/Foundation/ObserverToken.h"
#include "ViewControllers/ForecastCards/Precipio/NBPrecipioCircleViewController.h"
#include "ViewControllers/ForecastCards/Precipio/NBPrecipioListViewController.h"

#include <functional>
#include <memory>
#include <string>

class NBGradientView;
class NBPrecipioAnalytics;
class NBPullToRefreshGestureHandler;
class NBRefreshController;
class NBSearchViewController;
class NBStripViewController;
class NBUserLocation;
class NBUserLocationsController;
namespace plat {
class Button;
class Label;
}

/// The minute-precipitation overlay: the minute forecast of one location for the coming two
/// hours, in a vertical two-page strip (the wheel page on top, the minute list below) with the
/// feature's name, the forecast's phrase and a button naming the street address the forecast is
/// for, which opens the address search. Its white texts lie on the scene of its location's sky, the
/// weather stopped: a plain panel, veiled by day (`nb_veilOverlay`).
///
/// While open, the refresh coordinator refreshes the two pages every 60 s under the overlay's own
/// key ("NBPrecipioOverlayRefreshKey_" + the location's identifier), which nothing else carries;
/// dismissal puts back the ordinary 300 s timer. The pages keep their selected minute in step: each
/// side acts only on a minute it does not already show, so an echo stops after one exchange.
///
/// For the GPS location it follows the GPS location as it changes; a retarget to any other
/// location (an address picked in the search) stops that.
///
/// Its one vertical pan (the overlay pan mediator) pulls the page beneath to refresh when dragged
/// down and flicks the overlay away when dragged up. It shares the drag with the page strip and
/// the minute list only where they cannot move themselves: on the wheel page a downward drag is a
/// pull to refresh and an upward one pages to the list; on the list page, scrolled to its end, an
/// upward drag lifts the overlay.
///
/// Made per opening by the view-controller assembly; never reused. Main thread only.
class NBPrecipioStripViewController final : public NBPrecipioOverlayViewController
    , public NBStripViewControllerDataSource
    , public NBStripViewControllerDelegate
    , public NBPrecipioCircleViewControllerDelegate
    , public NBPrecipioListViewControllerDelegate
    , public NBPinpointSearchControllerDelegate
    , public NBOverlayPanGestureMediatorDelegate
    , public NBHasRefreshables {
public:
    static constexpr const char* ClassName = "NBPrecipioStripViewController";
    static constexpr double OverlayRefreshInterval = 60;
    static constexpr double OrdinaryRefreshInterval = 300;
    /// Below this vertical offset a settled strip shows the wheel page.
    static constexpr double ListThreshold = 100;
    static constexpr double ScrollDuration = 0.3;
    /// The address search fades in over the hidden location bar and ad bar.
    static constexpr int SearchPresentationType = 3;
    static constexpr unsigned SearchPresentationOptions = 65;

    using SearchScreenFactory = std::function<std::shared_ptr<NBSearchViewController>()>;

    static std::shared_ptr<NBPrecipioStripViewController> create(std::shared_ptr<NBUserLocation> userLocation,
        std::shared_ptr<NBRefreshController> refreshDelegate);
    NBPrecipioStripViewController(std::shared_ptr<NBUserLocation> userLocation, std::shared_ptr<NBRefreshController> refreshDelegate);
    ~NBPrecipioStripViewController() override;

    // Collaborators, filled in by the assembly.
    void setUserLocationsController(std::shared_ptr<NBUserLocationsController> controller) { m_userLocationsController = std::move(controller); }
    const std::shared_ptr<NBUserLocationsController>& userLocationsController() const { return m_userLocationsController; }
    /// None sends nothing.
    void setAnalytics(std::shared_ptr<NBPrecipioAnalytics> analytics) { m_analytics = std::move(analytics); }
    const std::shared_ptr<NBPrecipioAnalytics>& analytics() const { return m_analytics; }
    /// Makes the address search screen; none leaves the search button inert.
    void setSearchScreenFactory(SearchScreenFactory factory) { m_searchScreenFactory = std::move(factory); }
    /// The main screen's pull-to-refresh handler, which a downward drag feeds; set before the view
    /// loads. Without one a downward drag does nothing.
    const std::shared_ptr<NBPullToRefreshGestureHandler>& pullToRefreshGestureHandler() const { return m_pullToRefreshGestureHandler; }
    void setPullToRefreshGestureHandler(std::shared_ptr<NBPullToRefreshGestureHandler> handler) { m_pullToRefreshGestureHandler = std::move(handler); }

    const std::shared_ptr<NBUserLocation>& userLocation() const { return m_userLocation; }
    const std::shared_ptr<NBRefreshController>& refreshController() const { return m_refreshController; }
    const std::shared_ptr<NBStripViewController>& stripViewController() const { return m_stripViewController; }
    const std::shared_ptr<NBPrecipioCircleViewController>& precipioCircleViewController() const { return m_circlePage; }
    const std::shared_ptr<NBPrecipioListViewController>& precipioListViewController() const { return m_listPage; }
    bool isShowingPrecipioList() const { return m_showingPrecipioList; }
    void setShowingPrecipioList(bool showing);
    bool isAnimating() const { return m_animating; }
    /// Whether the overlay follows the GPS location now.
    bool isFollowingGeoLocation() const { return m_followMeObservation.isActive(); }

    // Views (made when the view loads).
    const std::shared_ptr<plat::Label>& precipioBrandingLabel() const { return m_brandingLabel; }
    const std::shared_ptr<plat::Label>& precipioPhraseLabel() const { return m_phraseLabel; }
    const std::shared_ptr<plat::Button>& searchBarButton() const { return m_searchBarButton; }
    const std::shared_ptr<NBGradientView>& gradientView() const { return m_gradientView; }
    const std::shared_ptr<NBOverlayPanGestureMediator>& panGestureMediator() const { return m_panGestureMediator; }

    /// Retargets the open overlay; none changes nothing.
    void updateForNewUserLocation(std::shared_ptr<NBUserLocation> userLocation) override;
    std::string precipioOverlayRefreshKeyPrefix() const;
    void scrollToPrecipioCircle(bool animated);
    void scrollToPrecipioList(bool animated);
    void searchButtonPressed();

    // NBStripViewControllerDataSource
    std::shared_ptr<plat::ViewController> viewControllerAtIndex(NBStripViewController&, std::size_t index) override;
    // NBStripViewControllerDelegate
    void didEndDraggingAt(NBStripViewController& strip, plat::Point offset, bool willDecelerate) override;
    // NBPrecipioCircleViewControllerDelegate
    void viewMinuteByMinuteListButtonPressed(NBPrecipioCircleViewController&, plat::Button&) override;
    void didUpdatePrecipioForecast(NBPrecipioCircleViewController&, const std::shared_ptr<const NBPrecipioForecast>&) override;
    void didSelectPrecipioMinute(NBPrecipioCircleViewController&, const NBPrecipioMinute&) override;
    // NBPrecipioListViewControllerDelegate
    void didSelectPrecipioMinute(NBPrecipioListViewController&, const NBPrecipioMinute&) override;
    // NBPinpointSearchControllerDelegate
    void pinpointSelectorViewControllerDidSelectUserLocation(NBPinpointSearchController&, const std::shared_ptr<NBUserLocation>& userLocation) override;
    // NBOverlayPanGestureMediatorDelegate
    std::shared_ptr<NBPresentationController> presentationControllerForFlickToDismiss() override { return presentationController(); }
    // NBPresentableViewController
    std::optional<bool> isOpaque() const override { return false; }
    void viewControllerWillBeDismissed() override;
    // NBHasRefreshables
    NBRefreshableList childRefreshables() const override;

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    std::weak_ptr<NBPrecipioStripViewController> weakSelf();
    void configureFollowMeSettings();
    void setSearchButtonLabel();
    void reportScreenView(const plat::ViewController& page);

    std::shared_ptr<NBUserLocation> m_userLocation;
    std::shared_ptr<NBRefreshController> m_refreshController;
    std::shared_ptr<NBStripViewController> m_stripViewController;
    std::shared_ptr<NBPrecipioCircleViewController> m_circlePage;
    std::shared_ptr<NBPrecipioListViewController> m_listPage;
    std::shared_ptr<NBUserLocationsController> m_userLocationsController;
    std::shared_ptr<NBPrecipioAnalytics> m_analytics;
    std::shared_ptr<NBPullToRefreshGestureHandler> m_pullToRefreshGestureHandler;
    std::shared_ptr<NBOverlayPanGestureMediator> m_panGestureMediator;
    SearchScreenFactory m_searchScreenFactory;
    std::shared_ptr<NBSearchViewController> m_searchScreen;
    bool m_showingPrecipioList { false };
    bool m_animating { false };
    bool m_reportedPresentation { false };
    plat::ObserverToken m_followMeObservation;
    std::shared_ptr<plat::Label> m_brandingLabel;
    std::shared_ptr<plat::Label> m_phraseLabel;
    std::shared_ptr<plat::Button> m_searchBarButton;
    std::shared_ptr<NBGradientView> m_gradientView;
};
