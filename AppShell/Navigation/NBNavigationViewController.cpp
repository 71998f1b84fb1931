#include "AppShell/Navigation/NBNavigationViewController.h"

#include "AppShell/Launch/NBEasterEggsSwitching.h"
#include "AppShell/Launch/NBFactoryProtocols.h"
#include "AppShell/Navigation/NBAlertBanner.h"
#include "AppShell/Navigation/NBAnimationViewController.h"
#include "AppShell/Navigation/NBLocationBarTransitionViewController.h"
#include "AppShell/Navigation/NBLocationBarViewController.h"
#include "AppShell/Navigation/NBLocationLookupViewController.h"
#include "AppShell/Navigation/NBMainScreenLocationBarDelegate.h"
#include "AppShell/Navigation/NBPageStripViewControllerDataSource.h"
#include "UIToolkit/NBPresentationController.h"
#include "AppShell/Refresh/NBPullToRefreshGestureHandler.h"
#include "AppShell/Refresh/NBRefreshControlView.h"
#include "AppShell/Refresh/NBRefreshController.h"
#include "AppShell/Refresh/NBRefreshUserInterfacePolicy.h"
#include "AppShell/Strips/NBStripCategories.h"
#include "AppShell/Strips/NBStripViewController.h"
#include "Locations/LocationList/NBLocationListViewController.h"
#include "Locations/NBHasUserLocation.h"
#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "Locations/Preferences/NBUserPreferences.h"
#include "NBKit/Model/NBAlert.h"
#include "NBKit/Services/NBAlertService.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/UI/NibRegistry.h"
#include "Platform/UI/ScrollView.h"
#include "UIToolkit/NBColor.h"

#include <algorithm>

namespace {

bool sameKey(const std::shared_ptr<NBUserLocation>& a, const std::shared_ptr<NBUserLocation>& b)
{
    return a && b && a->key() && a->key() == b->key();
}

}

std::shared_ptr<NBNavigationViewController> NBNavigationViewController::create()
{
    return std::make_shared<NBNavigationViewController>();
}

NBNavigationViewController::NBNavigationViewController() = default;

NBNavigationViewController::~NBNavigationViewController()
{
    if (m_alertService)
        m_alertService->cancel();
}

void NBNavigationViewController::setUserLocationsController(std::shared_ptr<NBUserLocationsController> controller)
{
    m_userLocationsController = std::move(controller);
    m_geoLocationObservation = {};
    m_activeLocationObservation = {};
    followGeoLocation();
    if (!m_userLocationsController)
        return;
    // Every change of the number of locations ends in a set of the active location: the pages
    // make the new or remaining one active, and the last one going leaves none. The decision
    // waits for the main queue, so that whatever set it (a search closing itself after a pick,
    // a normalisation) has finished first.
    std::weak_ptr weakSelf = std::static_pointer_cast<NBNavigationViewController>(shared_from_this());
    m_activeLocationObservation = m_userLocationsController->activeUserLocationProperty().observe(
        [weakSelf](const std::shared_ptr<NBUserLocation>&, const std::shared_ptr<NBUserLocation>&) {
            plat::dispatchAsyncMain([weakSelf] {
                if (auto self = weakSelf.lock())
                    self->presentLocationSearchWhileNoLocation();
            });
        });
}

void NBNavigationViewController::setRefreshControllerDelegate(std::shared_ptr<NBRefreshUserInterfacePolicy> policy)
{
    m_refreshControllerDelegate = std::move(policy);
    if (m_refreshControllerDelegate) {
        m_refreshControllerDelegate->setAlertsRefreshable(std::static_pointer_cast<NBRefreshable>(
            std::static_pointer_cast<NBNavigationViewController>(shared_from_this())));
        if (m_locationLookupViewController)
            m_refreshControllerDelegate->setLocationLookupRefreshable(std::static_pointer_cast<NBRefreshable>(m_locationLookupViewController));
    }
}

void NBNavigationViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // Clear over the animated scene; without a scene the pages lie over a plain day sky rather
    // than the black of the root screen.
    view()->setBackgroundColor(m_animationViewController ? plat::Color::clear() : NBColor::daySkyColor());
    // The list starts closed on every launch.
    NBUserPreferences::sharedUserPreferences()->setLocationListShowing(false);

    auto self = std::static_pointer_cast<NBNavigationViewController>(shared_from_this());
    if (m_locationBarDelegate)
        m_locationBarDelegate->setAppNavigationViewController(self);
    if (m_pageStripViewController) {
        // The strip's scroll view comes with its view.
        m_pageStripViewController->view();
        if (auto scrollView = m_pageStripViewController->scrollView())
            scrollView->setDirectionalLockEnabled(true);
    }

    // Bottom to top: the scene, the pages with the bar over them. The location list joins above
    // the pages once it is part of the app.
    if (m_pageStripViewController && m_locationBarTransitionViewController)
        nb_addViewControllerAsChild(*m_pageStripViewController, m_locationBarTransitionViewController);
    if (m_animationViewController) {
        if (auto sceneController = std::dynamic_pointer_cast<plat::ViewController>(m_animationViewController))
            nb_addViewControllerAsChild(*this, sceneController);
        else if (auto sceneView = m_animationViewController->view())
            view()->addSubview(sceneView);
    }
    if (m_pageStripViewController) {
        nb_addViewControllerAsChild(*this, m_pageStripViewController);
        m_pageStripViewController->view()->setFrame(view()->bounds());
        m_pageStripViewController->view()->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight);
    }
    setupLocationLookupView();

    // The list, above the pages: open, it lies at the top with the bar and the pages below it;
    // closed, just above the screen's top edge (the bar's delegate places it).
    if (m_locationListViewController) {
        nb_addViewControllerAsChild(*this, m_locationListViewController);
        auto listView = m_locationListViewController->view();
        const double height = NBLocationListViewController::StripHeight;
        listView->setFrame({ 0, -height, view()->bounds().width(), height });
        listView->setAutoresizingMask(plat::AutoresizingFlexibleWidth);
    }

    // The refresh control and the status-bar mask wait just above the top edge.
    double width = view()->bounds().width();
    m_refreshControl = NBRefreshControlView::create({ 0, -NBRefreshControlView::DefaultHeight, width, NBRefreshControlView::DefaultHeight });
    m_refreshControl->setAutoresizingMask(plat::AutoresizingFlexibleWidth);
    if (m_easterEggsController) {
        std::weak_ptr<NBEasterEggsSwitching> eggs = m_easterEggsController;
        m_refreshControl->setAlternateFrameProvider([eggs](int frame) -> std::shared_ptr<const plat::Image> {
            auto switchboard = eggs.lock();
            return switchboard ? switchboard->alienAnimationFrame(frame) : nullptr;
        });
    }
    view()->addSubview(m_refreshControl);
    m_statusBarMask = plat::View::create({ 0, -NBPullToRefreshGestureHandler::StatusBarHeight, width, NBPullToRefreshGestureHandler::StatusBarHeight });
    m_statusBarMask->setBackgroundColor(plat::Color::white());
    m_statusBarMask->setAutoresizingMask(plat::AutoresizingFlexibleWidth);
    view()->addSubview(m_statusBarMask);
    if (m_refreshController) {
        m_refreshController->setRefreshControl(m_refreshControl);
        m_refreshController->setStatusBarMask(m_statusBarMask);
    }
    // A pull on the bar starts here.
    if (m_pullToRefreshGestureHandler)
        m_pullToRefreshGestureHandler->installPullToRefreshRecognizer();

    // The list hidden above the screen and the pages at full height.
    if (m_locationBarDelegate)
        m_locationBarDelegate->positionViewControllersAnimated(false);

    setRefreshDelegate(std::static_pointer_cast<NBRefreshDelegate>(m_refreshController));
    if (m_locationLookupViewController)
        m_locationLookupViewController->setRefreshDelegate(std::static_pointer_cast<NBRefreshDelegate>(m_refreshController));
    setupExpandableAlertView();
    m_firstLaunch = true;
}

void NBNavigationViewController::setupLocationLookupView()
{
    if (!m_userLocationsController)
        return;
    // In the page strip where a page would be (there is none while it shows), under the bar: it
    // moves as a page does when the list opens and when the user pulls.
    m_locationLookupViewController = NBLocationLookupViewController::create(m_userLocationsController);
    m_locationLookupViewController->setPullToRefreshGestureHandler(m_pullToRefreshGestureHandler);
    auto host = m_pageStripViewController ? std::static_pointer_cast<plat::ViewController>(m_pageStripViewController) : shared_from_this();
    auto bar = m_locationBarTransitionViewController;
    if (bar && bar->isViewLoaded() && bar->view()->superview() == host->view())
        nb_addViewControllerAsChild(*host, m_locationLookupViewController, *bar->view());
    else
        nb_addViewControllerAsChild(*host, m_locationLookupViewController);
    auto lookupView = m_locationLookupViewController->view();
    lookupView->setFrame(host->view()->bounds());
    lookupView->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight);
    if (m_pullToRefreshGestureHandler)
        m_pullToRefreshGestureHandler->setPagePlaceholderView(lookupView);
    if (m_refreshControllerDelegate)
        m_refreshControllerDelegate->setLocationLookupRefreshable(std::static_pointer_cast<NBRefreshable>(m_locationLookupViewController));
}

void NBNavigationViewController::setupExpandableAlertView()
{
    if (!plat::NibRegistry::hasNib(NBAlertBanner::NibName))
        return;
    auto nib = plat::NibRegistry::load(NBAlertBanner::NibName);
    auto bannerView = nib ? nib->firstTopLevelObject<plat::View>() : nullptr;
    auto* banner = dynamic_cast<NBAlertBanner*>(bannerView.get());
    if (!banner)
        return;
    m_alertView = bannerView;
    m_alertBanner = banner;
    banner->setDelegate(std::static_pointer_cast<NBExpandableAlertViewDelegate>(
        std::static_pointer_cast<NBNavigationViewController>(shared_from_this())));
    view()->addSubview(m_alertView);
    m_alertViewTrailingOffset = AlertViewStartOffset;
    placeAlertView();
    banner->setExpanded(false);
    if (m_presentationController)
        m_presentationController->setAlertView(m_alertView);
    if (m_pullToRefreshGestureHandler)
        m_pullToRefreshGestureHandler->setAlertsView(m_alertView);
}

void NBNavigationViewController::placeAlertView()
{
    if (!m_alertView)
        return;
    double top = AlertViewTopMargin;
    if (m_locationListViewController && m_locationListViewController->isViewLoaded())
        top += m_locationListViewController->view()->frame().maxY();
    // The banner sets its own width; its right edge is the screen's.
    auto frame = m_alertView->frame();
    double right = view()->bounds().maxX() + m_alertViewTrailingOffset;
    m_alertView->setFrame({ right - frame.size.width, top, frame.size.width, frame.size.height });
}

void NBNavigationViewController::viewDidLayoutSubviews()
{
    ViewController::viewDidLayoutSubviews();
    placeAlertView();
}

void NBNavigationViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    if (!m_firstLaunch)
        return;
    auto keep = std::static_pointer_cast<NBNavigationViewController>(shared_from_this());

    if (m_pageStripViewController)
        m_pageStripViewController->reloadData();
    if (m_locationListViewController && m_pageStripViewControllerDataSource)
        m_locationListViewController->setDelegate(std::static_pointer_cast<NBLocationListViewControllerDelegate>(m_pageStripViewControllerDataSource));

    auto launchLocation = firstWeatherStripForAppLaunch();
    if (launchLocation) {
        if (m_animationViewController)
            m_animationViewController->fadeNodeToAlpha(1, launchLocation);
        if (m_locationBarTransitionViewController && m_locationBarTransitionViewController->locationBarViewController())
            m_locationBarTransitionViewController->locationBarViewController()->setUserLocation(launchLocation);
        // The data source has already moved the strip to it; the list centres its tile.
        if (m_locationListViewController)
            m_locationListViewController->focusOnUserLocation(launchLocation, false);
        if (m_userLocationsController)
            m_userLocationsController->setActiveUserLocation(launchLocation);
        std::weak_ptr weakSelf = keep;
        plat::dispatchAfter(AlertsFetchDelay, [weakSelf, launchLocation] {
            if (auto self = weakSelf.lock())
                self->retriveAlertDataForUserLocation(launchLocation, false);
        });
    }

    // The launch's own page events are not ours to hear.
    m_firstLaunch = false;
    if (m_pageStripViewControllerDataSource)
        m_pageStripViewControllerDataSource->setPageStripViewControllerDelegate(std::static_pointer_cast<NBPageStripViewControllerDataSourceDelegate>(keep));
    // Without a location yet, the first fix may well be on its way: give it a moment before the
    // search covers the screen, rather than flash it and take it away again.
    if (!launchLocation) {
        std::weak_ptr weakSelf = keep;
        plat::dispatchAfter(FirstFixWait, [weakSelf] {
            if (auto self = weakSelf.lock())
                self->presentLocationSearchWhileNoLocation();
        });
    }
}

void NBNavigationViewController::presentLocationSearchWhileNoLocation()
{
    if (m_firstLaunch || !isViewLoaded() || !m_userLocationsController || !m_presentationController)
        return;
    // A position being looked up, or whose lookup failed, has its own message and retry in place
    // of the pages: the search would hide both.
    const bool lookupShown = m_locationLookupViewController && m_locationLookupViewController->isShowingLookup();
    const bool noLocation = m_userLocationsController->userLocations().empty() && !lookupShown;
    auto search = m_noLocationSearch.lock();
    const auto& stack = m_presentationController->presentedStack();
    const bool shown = search && std::find(stack.begin(), stack.end(), search) != stack.end();
    if (noLocation && !shown) {
        // An empty screen would leave the user nowhere to go: the search asks for a first place.
        if (m_locationBarDelegate)
            m_noLocationSearch = m_locationBarDelegate->presentLocationSearch();
    } else if (!noLocation && shown && stack.back() == search) {
        // A fix or a city saved elsewhere: the pages are back, and the search has no way out.
        m_presentationController->dismissViewController();
    }
}

std::shared_ptr<NBUserLocation> NBNavigationViewController::firstWeatherStripForAppLaunch()
{
    if (!m_pageStripViewControllerDataSource || !m_pageStripViewController || !m_userLocationsController)
        return nullptr;
    auto preferences = NBUserPreferences::sharedUserPreferences();
    std::optional<std::string> identifier;
    switch (preferences->launchToLocationMode()) {
    case NBUserPreferences::LaunchToLastViewedLocation:
        identifier = preferences->lastViewedLocationIdentifier();
        break;
    case NBUserPreferences::LaunchToFavoriteLocation:
        if (auto favorite = m_userLocationsController->favoriteUserLocation())
            identifier = favorite->identifier();
        break;
    default:
        break;
    }

    auto& strip = *m_pageStripViewController;
    if (identifier) {
        auto page = m_pageStripViewControllerDataSource->viewControllerForLocationIdentifier(strip, *identifier);
        auto hasLocation = std::dynamic_pointer_cast<NBHasUserLocation>(page);
        return hasLocation ? hasLocation->userLocation() : nullptr;
    }
    // The strip's first page already shows the first location; no page means no location.
    if (strip.viewControllersInStrip().empty())
        return nullptr;
    auto first = std::dynamic_pointer_cast<NBHasUserLocation>(strip.viewControllersInStrip().front());
    return first ? first->userLocation() : nullptr;
}

void NBNavigationViewController::retriveAlertDataForUserLocation(const std::shared_ptr<NBUserLocation>& userLocation, bool triggeredByRefresh)
{
    m_transitionComplete = true;
    if (m_alertService) {
        m_alertService->cancel();
        m_alertService = nullptr;
    }
    auto key = userLocation ? userLocation->key() : std::nullopt;
    if (!key) {
        if (triggeredByRefresh)
            reportRefreshStatus(NBRefreshStatus::NothingNew);
        return;
    }

    auto service = NBAlertService::serviceWithLocationKey(*key);
    // The location list asks for the same alerts in the same moments: a failure is asked for once
    // per refresh, not once by each of them.
    service->setReusesRecentFailure(true);
    m_alertService = service;
    std::weak_ptr weakSelf = std::static_pointer_cast<NBNavigationViewController>(shared_from_this());
    std::weak_ptr weakService = service;
    service->retrieveAlertsWithCompletionHandler(
        [weakSelf, weakService, userLocation, triggeredByRefresh](const NBEntity&, const std::optional<plat::Error>& error) {
            auto self = weakSelf.lock();
            auto service = weakService.lock();
            if (self && service)
                self->alertsAnswered(userLocation, service, triggeredByRefresh, error);
        });
}

void NBNavigationViewController::alertsAnswered(const std::shared_ptr<NBUserLocation>& userLocation,
    const std::shared_ptr<NBAlertService>& service, bool triggeredByRefresh, const std::optional<plat::Error>& error)
{
    const bool failed = error.has_value();
    // A failure leaves what is shown as it is. An answer for a location the user has left since
    // it was asked for must not reach the banner of the location now in view.
    bool stillActive = m_userLocationsController && sameKey(userLocation, m_userLocationsController->activeUserLocation());
    if (!failed && stillActive) {
        auto alerts = service->alerts();
        m_currentAlerts = alerts ? *alerts : std::vector<NBAlert> {};
        const bool hasAlert = !m_currentAlerts.empty();
        if (m_alertBanner)
            m_alertBanner->setAlert(hasAlert ? &m_currentAlerts.front() : nullptr);
        animateAlertView(hasAlert);
        // Opened as the user last left it.
        if (m_alertBanner)
            m_alertBanner->setExpanded(hasAlert && NBUserPreferences::sharedUserPreferences()->alertsViewExpanded());
    }
    if (triggeredByRefresh) {
        if (failed) {
            if (auto delegate = refreshDelegate())
                delegate->refreshableDidFailRefreshing(*this,
                    NBNetworkService::isServiceAnswerError(*error) ? NBRefreshFailure::ServiceAnswer : NBRefreshFailure::NoAnswer);
        } else {
            reportRefreshStatus(service->isResultRetreivedFromCache() ? NBRefreshStatus::NothingNew : NBRefreshStatus::NewData);
        }
    }
}

void NBNavigationViewController::animateAlertView(bool shown)
{
    m_alertBannerShown = shown;
    if (!m_alertView)
        return;
    m_alertViewTrailingOffset = shown ? AlertViewShownOffset : AlertViewHiddenOffset;
    std::weak_ptr weakSelf = std::static_pointer_cast<NBNavigationViewController>(shared_from_this());
    plat::View::animate(0.3, [weakSelf] {
        if (auto self = weakSelf.lock())
            self->placeAlertView();
    });
}

void NBNavigationViewController::expandableAlertViewWasPressed(NBExpandableAlertView&)
{
    auto factory = m_alertsPagingViewControllerFactory.lock();
    auto active = m_userLocationsController ? m_userLocationsController->activeUserLocation() : nullptr;
    if (!factory || !m_presentationController || !active)
        return;
    if (auto pager = factory->genericPagingViewControllerWithUserLocation(active))
        m_presentationController->overlayViewController(std::move(pager), AlertsPresentationType, AlertsPresentationOptions);
}

void NBNavigationViewController::expandableAlertViewWasExpanded(NBExpandableAlertView&, bool expanded)
{
    NBUserPreferences::sharedUserPreferences()->setAlertsViewExpanded(expanded);
}

void NBNavigationViewController::reportRefreshStatus(NBRefreshStatus status)
{
    if (auto delegate = refreshDelegate())
        delegate->refreshableDidFinishRefreshing(*this, int(status));
}

void NBNavigationViewController::isTransitioningToLocation(NBPageStripViewControllerDataSource&, const std::shared_ptr<NBUserLocation>& userLocation)
{
    m_transitionComplete = false;
    bool hasStoredAlerts = false;
    if (userLocation && userLocation->key()) {
        auto stored = NBAlertService::serviceWithLocationKey(*userLocation->key())->cachedResult().as<std::vector<NBAlert>>();
        hasStoredAlerts = stored && !stored->empty();
    }
    // The banner collapses at once; whether it stays is decided a moment later, unless the new
    // location's own fetch has begun by then.
    if (m_alertBanner)
        m_alertBanner->setExpanded(false);
    std::weak_ptr weakSelf = std::static_pointer_cast<NBNavigationViewController>(shared_from_this());
    plat::dispatchAfter(BannerDecisionDelay, [weakSelf, hasStoredAlerts] {
        auto self = weakSelf.lock();
        if (self && !self->m_transitionComplete)
            self->animateAlertView(hasStoredAlerts);
    });
}

void NBNavigationViewController::transitionedToLocation(NBPageStripViewControllerDataSource&, const std::shared_ptr<NBUserLocation>& userLocation)
{
    retriveAlertDataForUserLocation(userLocation, false);
}

void NBNavigationViewController::refreshImmediately()
{
    retriveAlertDataForUserLocation(m_userLocationsController ? m_userLocationsController->activeUserLocation() : nullptr, true);
}

std::optional<std::string> NBNavigationViewController::refreshKey() const
{
    if (!m_userLocationsController || !m_userLocationsController->activeUserLocation())
        return std::nullopt;
    return m_userLocationsController->activeUserLocation()->key();
}

void NBNavigationViewController::followGeoLocation()
{
    if (!m_userLocationsController)
        return;
    std::weak_ptr weakSelf = std::static_pointer_cast<NBNavigationViewController>(shared_from_this());
    m_geoLocationObservation = m_userLocationsController->currentGeoLocationProperty().observe(
        [weakSelf](const std::shared_ptr<NBUserLocation>& old, const std::shared_ptr<NBUserLocation>& now) {
            auto self = weakSelf.lock();
            // Before the first appearance the launch loads every page anyway; with a list, the
            // list tells the pages.
            if (!self || self->m_firstLaunch || !self->isViewLoaded() || !self->m_pageStripViewControllerDataSource
                || self->m_locationListViewController)
                return;
            // The GPS location is always the first one.
            auto& dataSource = *self->m_pageStripViewControllerDataSource;
            if (!old && now)
                dataSource.didAddLocationAtIndex(*self, 0);
            else if (old && !now)
                dataSource.didRemoveLocationAtIndex(*self, 0);
            else if (now)
                dataSource.didUpdateLocationAtIndex(*self, 0);
        });
}
