#include "AppShell/Presentation/NBTabletPresentationDelegate.h"

#include "AppShell/Presentation/NBTabletOverlayHostViewController.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewController.h"
#include "UIToolkit/NBPresentationController.h"
#include "UIToolkit/NBViewAdditions.h"

#include <algorithm>

std::shared_ptr<NBTabletPresentationDelegate> NBTabletPresentationDelegate::create(std::weak_ptr<plat::ViewController> rootViewController)
{
    return std::shared_ptr<NBTabletPresentationDelegate>(new NBTabletPresentationDelegate(std::move(rootViewController)));
}

NBTabletPresentationDelegate::NBTabletPresentationDelegate(std::weak_ptr<plat::ViewController> rootViewController)
    : m_rootViewController(std::move(rootViewController))
{
}

NBTabletPresentationDelegate::~NBTabletPresentationDelegate() = default;

std::shared_ptr<plat::ViewController> NBTabletPresentationDelegate::presentationControllerViewControllerToPresentWithin(NBPresentationController&)
{
    auto root = rootViewController();
    if (!root)
        return nullptr;
    if (!m_overlayHost)
        m_overlayHost = NBTabletOverlayHostViewController::create();
    if (m_overlayHost->parentViewController() != root) {
        nb_addViewControllerAsChild(*root, m_overlayHost);
        auto hostView = m_overlayHost->view();
        hostView->setFrame(root->view()->bounds());
        hostView->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight);
    }
    // The overlay asked for comes over whatever the root container shows now, an overlay of its
    // own among them.
    root->view()->bringSubviewToFront(*m_overlayHost->view());
    return m_overlayHost;
}

bool NBTabletPresentationDelegate::isInOverlayHost(const std::shared_ptr<NBPresentableViewController>& overlay) const
{
    return m_overlayHost && overlay && overlay->parentViewController() == m_overlayHost;
}

void NBTabletPresentationDelegate::presentationControllerWillOverlayViewController(NBPresentationController& presenter,
    const std::shared_ptr<NBPresentableViewController>& overlay)
{
    NBPresentationListenerController::presentationControllerWillOverlayViewController(presenter, overlay);
    // An overlay put into the host brings the button back over itself at once; one that comes over
    // the host leaves it hidden, so that it does not show through beside the overlay's own.
    if (m_overlayHost)
        m_overlayHost->setCloseButtonShown(false);
}

void NBTabletPresentationDelegate::presentationControllerWillDismissViewController(NBPresentationController& presenter,
    const std::shared_ptr<NBPresentableViewController>& overlay)
{
    NBPresentationListenerController::presentationControllerWillDismissViewController(presenter, overlay);
    if (!m_overlayHost)
        return;
    // The stack still holds the leaving overlay, on top.
    const auto& stack = presenter.presentedStack();
    const auto inHost = std::count_if(stack.begin(), stack.end(), [this](const auto& presented) { return isInOverlayHost(presented); });
    if (isInOverlayHost(overlay) && inHost <= 1)
        m_overlayHost->hideBackdrop();
    else if (stack.size() >= 2 && isInOverlayHost(stack[stack.size() - 2]))
        m_overlayHost->setCloseButtonShown(true);
}
