/*
 * Hosts the navigation screen and the bar below it, and links them to the root view and the deck.
 * The segues hand over the two children, loadView makes the root view, and viewDidLoad connects
 * the bar to it for hit testing. Layout then divides the bounds using the bar's height constraint.
 * The last method serves the root view's hit test by naming the top overlay.
 */
#include "AppShell/Navigation/NBRootViewController.h"

#include "AppShell/Navigation/NBDeckViewController.h"
#include "AppShell/Navigation/NBNavigationViewController.h"
#include "AppShell/Navigation/NBPartnerBrandingProviding.h"
#include "UIToolkit/NBPresentationController.h"
#include "AppShell/Services/NBiCloudController.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/Screen.h"

std::shared_ptr<NBRootViewController> NBRootViewController::create()
{
    return std::make_shared<NBRootViewController>();
}

void NBRootViewController::setICloudController(std::shared_ptr<NBiCloudController> controller)
{
    // Stored before listening starts, so the controller is already reachable here if starting
    // triggers a callback. Null just clears it.
    m_iCloudController = std::move(controller);
    if (m_iCloudController)
        m_iCloudController->startListeningForiCloudChanges();
}

void NBRootViewController::toggleMenuAnimated(bool)
{
    // The deck always animates its menu.
    if (auto deck = deckViewController())
        deck->toggleLeftView(true);
}

void NBRootViewController::loadView()
{
    // viewDidLoad casts the view to NBRootView without a check, so the view made here must be of
    // that type.
    auto view = NBRootView::create(plat::Screen::mainBounds());
    setViewWithHolders(view);
}

void NBRootViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    auto rootView = std::static_pointer_cast<NBRootView>(view());
    rootView->setDelegate(std::static_pointer_cast<NBRootViewController>(shared_from_this()));
    // The bar is known only once its segue has been prepared; without it the root view gets
    // neither the bar nor the partner view.
    if (auto bar = adAndBrandingViewController()) {
        rootView->setAdAndBrandingView(bar->view());
        if (auto* branding = dynamic_cast<NBPartnerBrandingProviding*>(bar.get()))
            rootView->setPartnerBrandingView(branding->partnerBrandingView());
    }
}

void NBRootViewController::updateViewConstraints()
{
    // Set before the base call, so that pass already sees the bar's height.
    m_adAndBrandingHeightConstraint->setConstant(AdAndBrandingBarHeight);
    ViewController::updateViewConstraints();
}

void NBRootViewController::viewDidLayoutSubviews()
{
    ViewController::viewDidLayoutSubviews();
    // The main screen above, the bar at the bottom at the height its constraint gives.
    plat::Rect bounds = view()->bounds();
    double barHeight = m_adAndBrandingHeightConstraint->constant();
    // With bounds 390 by 844 and a bar height of 20, the navigation container is 824 high and the
    // bar starts at y = 824.
    m_navigationContainerView->setFrame({ bounds.origin.x, bounds.origin.y, bounds.size.width, bounds.size.height - barHeight });
    m_adAndBrandingContainerView->setFrame({ bounds.origin.x, bounds.origin.y + bounds.size.height - barHeight, bounds.size.width, barHeight });
}

void NBRootViewController::prepareForSegue(const std::string& identifier, const std::shared_ptr<plat::ViewController>& destination)
{
    if (identifier == ToAdAndBrandingSegue) {
        // Kept weakly, so this reference alone does not keep the bar's controller alive.
        m_adAndBrandingViewController = destination;
    } else if (identifier == ToAppNavigationSegue) {
        if (auto screen = std::dynamic_pointer_cast<NBNavigationViewController>(destination))
            screen->setRootViewController(std::static_pointer_cast<NBRootViewController>(shared_from_this()));
    }
    // Any other segue is not ours.
}

unsigned NBRootViewController::supportedInterfaceOrientations() const
{
    return plat::interfaceOrientationMask::Portrait;
}

std::shared_ptr<plat::View> NBRootViewController::touchRedirectTargetForRootView(NBRootView&)
{
    // The stack must not be empty when back() is called below. Null makes the root view leave the
    // touch with the bar.
    if (!m_presentationController || m_presentationController->presentedStack().empty())
        return nullptr;
    return m_presentationController->presentedStack().back()->view();
}
