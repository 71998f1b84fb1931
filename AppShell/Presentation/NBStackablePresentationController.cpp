/*
 * Chooses which options the base class restores when an overlay goes, and lifts the animated scene
 * over the screen and back. The stack itself lives in the base class; this code only reads it,
 * before and after a dismissal. `bringAnimationViewToFront` and `closeEasterEgg` belong together
 * but share no member of this class for it: the button is found again by its tag, and the delegate
 * is asked for the host anew each time.
 */
#include "AppShell/Presentation/NBStackablePresentationController.h"

#include "AppShell/Navigation/NBAnimationViewController.h"
#include "AppShell/Navigation/NBLocationBarTransitionViewController.h"
#include "AppShell/Navigation/NBLocationBarViewController.h"
#include "AppShell/Presentation/NBPresentationControllerDelegate.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ViewController.h"
#include "UIToolkit/NBImageAdditions.h"
#include "UIToolkit/NBViewAdditions.h"

std::shared_ptr<NBStackablePresentationController> NBStackablePresentationController::create()
{
    return std::shared_ptr<NBStackablePresentationController>(new NBStackablePresentationController());
}

void NBStackablePresentationController::dismissViewController()
{
    const auto options = presentedStackOptions();
    if (options.empty())
        return;
    // With options 5, 9 and 12 on the stack, bottom first, the size is 3 and index 1 gives 9. A
    // single overlay is handled apart because 1 - 2 would wrap round in the unsigned index.
    dismissViewControllerWithOptions(options.size() == 1 ? 0 : options[options.size() - 2]);
    if (presentedStack().empty())
        return;
    if (auto holder = locationBarTransitionViewController()) {
        if (auto bar = holder->locationBarViewController())
            bar->setRightButtonType(NBLocationBarRightButtonType::Close);
    }
}

void NBStackablePresentationController::bringAnimationViewToFront(std::function<void()> closeAction)
{
    auto scene = animationViewController();
    auto delegate = this->delegate();
    if (!scene || !delegate)
        return;
    auto sceneView = scene->view();
    auto host = delegate->presentationControllerViewControllerToPresentWithinForHiddenLocationBar(*this);
    if (!sceneView || !host)
        return;
    if (sceneView->superview() == host->view())
        host->view()->bringSubviewToFront(*sceneView);
    else
        host->view()->addSubview(sceneView);
    nb_fadeFromAlpha(*sceneView, 0, 1);
    auto button = plat::Button::create();
    button->setFrame(CloseButtonFrame);
    button->setImage(nb_tintedImageNamed(CloseButtonImageName));
    button->setTag(CloseButtonTag);
    button->addTarget([closeAction = std::move(closeAction)](plat::Control&) {
        if (closeAction)
            closeAction();
    },
        plat::ControlEventTouchUpInside);
    sceneView->addSubview(button);
    scene->resume();
}

void NBStackablePresentationController::closeEasterEgg()
{
    auto scene = animationViewController();
    auto sceneView = scene ? scene->view() : nullptr;
    if (!sceneView)
        return;
    // The tag search can return the scene's view itself, which must stay in place.
    if (auto button = sceneView->viewWithTag(CloseButtonTag); button && button != sceneView)
        button->removeFromSuperview();
    std::weak_ptr<NBSingleLayerPresentationController> weakSelf = shared_from_this();
    nb_fadeFromAlpha(*sceneView, 1, 0, [weakSelf, sceneView](bool finished) {
        auto self = weakSelf.lock();
        // An interrupted fade changes nothing here, so a scene brought to the front again
        // meanwhile is not sent back.
        if (!finished || !self)
            return;
        // Left at 0, the scene would stay invisible behind the pages.
        sceneView->setAlpha(1);
        auto delegate = self->delegate();
        auto host = delegate ? delegate->presentationControllerViewControllerToPresentWithinForHiddenLocationBar(*self) : nullptr;
        if (host && sceneView->superview() == host->view())
            host->view()->sendSubviewToBack(*sceneView);
    });
}
