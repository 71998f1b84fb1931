/*
 * Joins a strip of location pages to the controller that feeds it, and presents the pair as one
 * overlay. The constructor does the wiring, so the data source is in place by the time viewDidLoad
 * asks the strip to load its pages. The other methods pass questions on to the strip or the
 * location controller, and answer with an empty list or null when that object is absent.
 */
#include "AppShell/Presentation/NBGenericPagingViewController.h"

#include "AppShell/Navigation/NBLocationManagementController.h"
#include "AppShell/Refresh/NBPullToRefreshGestureHandler.h"
#include "AppShell/Strips/NBStripCategories.h"
#include "AppShell/Strips/NBStripViewController.h"
#include "Locations/NBUserLocation.h"
#include "Platform/UI/ScrollView.h"

std::shared_ptr<NBGenericPagingViewController> NBGenericPagingViewController::create(std::shared_ptr<NBStripViewController> stripViewController,
    std::shared_ptr<NBUserLocation> userLocation, std::shared_ptr<NBLocationManagementController> locationManagementController)
{
    return std::shared_ptr<NBGenericPagingViewController>(
        new NBGenericPagingViewController(std::move(stripViewController), std::move(userLocation), std::move(locationManagementController)));
}

NBGenericPagingViewController::NBGenericPagingViewController(std::shared_ptr<NBStripViewController> stripViewController,
    std::shared_ptr<NBUserLocation> userLocation, std::shared_ptr<NBLocationManagementController> locationManagementController)
    : m_stripViewController(std::move(stripViewController))
    , m_initialUserLocation(std::move(userLocation))
    , m_locationManagementController(std::move(locationManagementController))
{
    // Wiring needs both objects; with either one missing, neither learns of the other and the
    // accessors still return whatever was given.
    if (m_locationManagementController && m_stripViewController) {
        m_locationManagementController->setStripViewController(m_stripViewController);
        m_stripViewController->setDataSource(std::static_pointer_cast<NBStripViewControllerDataSource>(m_locationManagementController));
        m_stripViewController->setDelegate(std::static_pointer_cast<NBStripViewControllerDelegate>(m_locationManagementController));
    }
}

NBGenericPagingViewController::~NBGenericPagingViewController() = default;

void NBGenericPagingViewController::viewDidLoad()
{
    NBPresentableViewController::viewDidLoad();
    if (m_stripViewController) {
        m_stripViewController->view()->setFrame(view()->bounds());
        nb_addViewControllerAsChild(*this, m_stripViewController);
        m_stripViewController->scrollView()->setPagingEnabled(true);
        // The pages are loaded before the jump to the initial location, which needs a page to go
        // to. Without a location controller or an initial location the jump is skipped.
        m_stripViewController->reloadData();
        if (m_locationManagementController && m_initialUserLocation)
            m_locationManagementController->pageToLocation(m_initialUserLocation, false);
    }
    // This can't move to the constructor: shared_from_this needs an owning shared_ptr, which does
    // not exist yet there. The pull-to-refresh handler is read once, here, so one set later would
    // not reach the mediator.
    auto self = std::static_pointer_cast<NBGenericPagingViewController>(shared_from_this());
    m_panGestureMediator = NBOverlayPanGestureMediator::create(self, std::weak_ptr<NBOverlayPanGestureMediatorDelegate>(self),
        m_pullToRefreshGestureHandler);
}

NBRefreshableList NBGenericPagingViewController::childRefreshables() const
{
    return m_stripViewController ? m_stripViewController->childRefreshables() : NBRefreshableList {};
}

std::shared_ptr<NBLocationListViewControllerDelegate> NBGenericPagingViewController::locationListViewControllerDelegate()
{
    // The answer is the delegate the location controller names, not this overlay itself.
    return m_locationManagementController ? m_locationManagementController->locationListViewControllerDelegate() : nullptr;
}

void NBGenericPagingViewController::willBecomeActiveLocationListViewControllerDelegate()
{
    if (m_locationManagementController)
        m_locationManagementController->willBecomeActiveLocationListViewControllerDelegate();
}

std::shared_ptr<plat::ScrollView> NBGenericPagingViewController::locationPagingScrollView() const
{
    return m_stripViewController ? m_stripViewController->scrollView() : nullptr;
}
