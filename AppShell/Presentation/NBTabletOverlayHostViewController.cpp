/*
 * Keeps a backdrop and a close button in a view that reports each subview added to it, and fades
 * both in when an overlay's view arrives. `m_showingBackdrop` holds the state of the host: it
 * changes before a fade starts, and showing and hiding go by it and not by the alpha values. A tap
 * on the button is handed to the topmost presentable child, which then sees to its own dismissal.
 */
#include "AppShell/Presentation/NBTabletOverlayHostViewController.h"

#include "Platform/UI/Button.h"
#include "Platform/UI/View.h"
#include "UIToolkit/NBColor.h"
#include "UIToolkit/NBImageAdditions.h"
#include "UIToolkit/NBPresentationController.h"

#include <functional>

namespace {

/// The host's view: tells of each view put into it, so that the host sees an overlay come.
class NBTabletOverlayHostView final : public plat::View {
public:
    // Stays empty until `loadView` has added its own two views, hence the check before the call.
    std::function<void()> onDidAddSubview;

    void didAddSubview(const std::shared_ptr<plat::View>&) override
    {
        if (onDidAddSubview)
            onDidAddSubview();
    }
};

}

std::shared_ptr<NBTabletOverlayHostViewController> NBTabletOverlayHostViewController::create()
{
    return std::shared_ptr<NBTabletOverlayHostViewController>(new NBTabletOverlayHostViewController());
}

void NBTabletOverlayHostViewController::loadView()
{
    auto view = std::make_shared<NBTabletOverlayHostView>();
    view->setBackgroundColor(plat::Color::clear());
    view->setUserInteractionEnabled(false);

    m_backdropView = plat::View::create();
    m_backdropView->setBackgroundColor(NBColor::nightSkyColor());
    m_backdropView->setAlpha(0);
    view->addSubview(m_backdropView);

    m_closeButton = plat::Button::create(plat::Button::Type::Custom);
    m_closeButton->setImage(nb_tintedImageNamed(CloseImageName));
    m_closeButton->setTintColor(plat::Color::white());
    m_closeButton->setAlpha(0);
    // The controller owns the button, so a strong reference in the target would keep both alive.
    m_closeButton->addTarget(std::weak_ptr(std::static_pointer_cast<NBTabletOverlayHostViewController>(shared_from_this())),
        [](NBTabletOverlayHostViewController& self) { self.closeButtonTapped(); }, plat::ControlEventTouchUpInside);
    view->addSubview(m_closeButton);

    // Only what comes after its own two views is an overlay's.
    std::weak_ptr<NBTabletOverlayHostViewController> weakSelf = std::static_pointer_cast<NBTabletOverlayHostViewController>(shared_from_this());
    view->onDidAddSubview = [weakSelf] {
        if (auto self = weakSelf.lock())
            self->overlayViewDidArrive();
    };
    setView(std::move(view));
}

void NBTabletOverlayHostViewController::viewDidLayoutSubviews()
{
    plat::ViewController::viewDidLayoutSubviews();
    const plat::Rect bounds = view()->bounds();
    m_backdropView->setFrame(bounds);
    // In a host 1024 wide the button starts at 1024 - 44 - 6 = 974, which leaves 6 points to the
    // right edge.
    m_closeButton->setFrame({ bounds.size.width - CloseButtonSide - 6, 20, CloseButtonSide, CloseButtonSide });
}

void NBTabletOverlayHostViewController::overlayViewDidArrive()
{
    auto& host = *view();
    // The button stays over every overlay, whose view covers the whole host.
    host.bringSubviewToFront(*m_closeButton);
    // The backdrop is up already, but `setCloseButtonShown` may have hidden the button, so it
    // comes back without a fade.
    if (m_showingBackdrop) {
        m_closeButton->setAlpha(1);
        return;
    }
    m_showingBackdrop = true;
    host.setUserInteractionEnabled(true);
    auto backdrop = m_backdropView;
    auto close = m_closeButton;
    plat::View::animate(BackdropFadeInDuration, [backdrop, close] {
        backdrop->setAlpha(1);
        close->setAlpha(1);
    });
}

void NBTabletOverlayHostViewController::hideBackdrop()
{
    if (!m_showingBackdrop)
        return;
    // Cleared before the fade-out, so an overlay that arrives while it runs takes the full fade-in
    // path again.
    m_showingBackdrop = false;
    view()->setUserInteractionEnabled(false);
    auto backdrop = m_backdropView;
    auto close = m_closeButton;
    plat::View::animate(BackdropFadeOutDuration, [backdrop, close] {
        backdrop->setAlpha(0);
        close->setAlpha(0);
    });
}

void NBTabletOverlayHostViewController::setCloseButtonShown(bool shown)
{
    // Without the backdrop the button would hang alone over the screens, so the call is ignored.
    if (m_showingBackdrop)
        m_closeButton->setAlpha(shown ? 1 : 0);
}

void NBTabletOverlayHostViewController::closeButtonTapped()
{
    const auto children = childViewControllers();
    // Goes from the last child to the first and stops at the first overlay, so one tap takes away
    // one; other children are skipped.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (auto overlay = std::dynamic_pointer_cast<NBPresentableViewController>(*it)) {
            overlay->accessibilityPerformEscape();
            return;
        }
    }
}
