/*
 * Shows overlays one above another inside a host view controller and takes them away from the top,
 * adjusting the scene, location bar, location list, ad branding and alert banner on the way.
 * Presenting prepares the surroundings, adds the overlay in a gradient mask, records it and then
 * starts the entrance; dismissing restores the surroundings, removes the record and then starts
 * the exit. Each animation reports back to a matching "ended" method, which finishes the work and
 * tells the delegate. The entries and the presented stack run in parallel and are pushed and
 * popped together.
 */
#include "AppShell/Presentation/NBSingleLayerPresentationController.h"

#include "AppShell/Launch/NBFactoryProtocols.h"
#include "AppShell/Navigation/NBAnimationViewController.h"
#include "AppShell/Navigation/NBLocationBarTransitionViewController.h"
#include "AppShell/Navigation/NBLocationBarViewController.h"
#include "AppShell/Navigation/NBLocationListPositioning.h"
#include "AppShell/Presentation/NBPresentationControllerDelegate.h"
#include "Locations/Preferences/NBUserPreferences.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Memory.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewController.h"
#include "UIToolkit/NBGradientView.h"
#include "UIToolkit/NBImageAdditions.h"
#include "UIToolkit/NBViewAdditions.h"

#include <algorithm>

namespace {

using Option = NBPresentationController::Option;

bool has(unsigned options, unsigned bit)
{
    return (options & bit) != 0;
}

/// Only an overlay that says so lets the scene behind it run on.
bool isTranslucent(const NBPresentableViewController& overlay)
{
    auto opaque = overlay.isOpaque();
    return opaque.has_value() && !*opaque;
}

// Starts from the alpha the view has now, so a fade that reverses an earlier one does not begin
// with a jump. Interaction switches at once rather than when the fade ends. A missing view is
// ignored.
void fadeView(const std::shared_ptr<plat::View>& view, double to, bool interactive)
{
    if (!view)
        return;
    nb_fadeFromAlpha(*view, view->alpha(), to);
    view->setUserInteractionEnabled(interactive);
}

}

NBSingleLayerPresentationController::~NBSingleLayerPresentationController() = default;

std::shared_ptr<NBLocationBarViewController> NBSingleLayerPresentationController::locationBar() const
{
    auto holder = locationBarTransitionViewController();
    return holder ? holder->locationBarViewController() : nullptr;
}

void NBSingleLayerPresentationController::fadeLocationBar(double alpha)
{
    if (auto bar = locationBar())
        nb_fadeFromAlpha(*bar->view(), bar->view()->alpha(), alpha);
}

// The order is that of the presented stack, bottom overlay first. The values are the masked ones
// stored by overlayViewController, so no unknown bits appear.
std::vector<unsigned> NBSingleLayerPresentationController::optionsOfPresentedStack() const
{
    std::vector<unsigned> options;
    for (const auto& entry : m_entries)
        options.push_back(entry.options);
    return options;
}

// Toggles the list only when its current state differs from the one asked for, so asking to open
// an open list does nothing. The result says whether a toggle was made, which the screenshot step
// needs in order to undo it.
bool NBSingleLayerPresentationController::handleLocationListOption(unsigned options, bool animated)
{
    auto positioning = locationBarDelegate();
    if (!positioning)
        return false;
    bool showing = NBUserPreferences::sharedUserPreferences()->isLocationListShowing();
    if ((has(options, Option::OpenLocationList) && !showing) || (has(options, Option::CloseLocationList) && showing)) {
        positioning->toggleLocationListPosition(animated);
        return true;
    }
    return false;
}

// A missing DisableLocationBar bit enables the bar rather than leaving it alone, which is how a
// dismissal with options 0 gives the bar back. Disabling it also closes a list that is showing.
void NBSingleLayerPresentationController::handleLocationNameOption(unsigned options)
{
    auto bar = locationBar();
    if (!bar)
        return;
    if (has(options, Option::DisableLocationBar)) {
        bar->setLocationBarEnabled(false);
        if (NBUserPreferences::sharedUserPreferences()->isLocationListShowing()) {
            if (auto positioning = locationBarDelegate())
                positioning->toggleLocationListPosition(true);
        }
    } else {
        bar->setLocationBarEnabled(true);
    }
    if (has(options, Option::WhiteLocationBar))
        bar->makeLocationBarBackgroundColorWhite();
}

// Everything that can refuse the overlay is checked before anything on screen changes. The
// completion belongs to the end of the overlay's dismissal, not of its entrance: it is stored with
// the entry and run by exitEnded. A refused overlay's completion is never run.
void NBSingleLayerPresentationController::overlayViewController(std::shared_ptr<NBPresentableViewController> overlay, int presentationType,
    unsigned options, std::function<void()> completion)
{
    if (!overlay)
        return;
    // Bits beyond the ten known ones mean nothing; they are never stored.
    options &= Option::All;
    auto delegate = this->delegate();
    const bool hidesBar = has(options, Option::HideLocationBar);
    std::shared_ptr<plat::ViewController> host;
    if (delegate) {
        host = hidesBar ? delegate->presentationControllerViewControllerToPresentWithinForHiddenLocationBar(*this)
                        : delegate->presentationControllerViewControllerToPresentWithin(*this);
    }
    if (!host) {
        plat::log::error("An overlay can't be presented: the presenter has no host view controller");
        return;
    }
    // Compares by identity. An overlay whose exit is still running has already left the stack, so
    // it passes this check and may be presented again; exitEnded allows for that.
    if (std::find(m_presentedStack.begin(), m_presentedStack.end(), overlay) != m_presentedStack.end()) {
        plat::log::error("An overlay that is already presented was presented again; ignored");
        return;
    }
    // Delegate calls below run outside code that might drop the last reference to the presenter;
    // this one keeps it alive until the method returns.
    auto protector = shared_from_this();
    auto scene = animationViewController();

    // Set for every overlay, so one without the BlurScene bit clears the blur left by the one
    // before.
    if (scene)
        scene->setBlurred(has(options, Option::BlurScene));
    if (isTranslucent(*overlay)) {
        if (has(options, Option::StopAnimations) && scene)
            scene->setConditionsAnimationsEnabled(false);
        if (has(options, Option::ScreenshotBackground)) {
            if (delegate)
                delegate->presentationControllerWillCaptureScreenshot(*this, has(options, Option::BlurScene));
            // The screenshot shows the list as the overlay will leave it.
            bool toggled = handleLocationListOption(options, false);
            auto screenshot = nb_screenshot();
            if (scene)
                scene->addImage(screenshot);
            overlay->setScreenshot(screenshot);
            // The unanimated toggle served the picture only. Undoing it puts the list back where
            // the user saw it, and the animated call below then makes the visible move.
            if (toggled) {
                if (auto positioning = locationBarDelegate())
                    positioning->toggleLocationListPosition(false);
            }
        }
    } else if (scene) {
        // Nothing of the scene shows through an opaque overlay, so it stops until the dismissal
        // resumes it.
        scene->pause();
    }
    handleLocationListOption(options, true);

    if (hidesBar)
        fadeLocationBar(0);
    if (delegate)
        delegate->presentationControllerWillOverlayViewController(*this, overlay);

    // The mask covers the host from its top to 20 points below its bottom edge.
    auto hostView = host->view();
    const plat::Rect hostBounds = hostView->bounds();
    // A host of 320 by 480 gets a mask of 320 by 500, and the overlay's view takes the same size.
    const plat::Rect maskFrame { hostBounds.origin, { hostBounds.size.width, hostBounds.size.height + BottomOverhang } };
    auto mask = NBGradientView::create(maskFrame);
    mask->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight);
    bool topFade = !hidesBar && !has(options, Option::NoTopFade);
    mask->setGradientStopsAtTop(topFade ? std::vector<double> { TopFadeStart, TopFadeEnd } : std::vector<double> { 0, 0 },
        std::vector<double> { 0, 0 });
    hostView->addSubview(mask);

    // The usual containment order: the overlay becomes a child first, its view goes into the
    // hierarchy next, and the didMove call closes the sequence.
    host->addChildViewController(overlay);
    auto overlayView = overlay->view();
    overlayView->setFrame({ { 0, 0 }, maskFrame.size });
    mask->addSubview(overlayView);
    overlay->didMoveToParentViewController(host);
    m_gradientViewStack.push_back(mask);

    // The mask was just added above its siblings, so the location bar's view is raised again
    // within its own superview. The isViewLoaded check avoids loading that view only to raise it.
    if (auto holder = locationBarTransitionViewController(); holder && holder->isViewLoaded()) {
        if (auto superview = holder->view()->superview())
            superview->bringSubviewToFront(*holder->view());
    }
    handleLocationNameOption(options);
    if (has(options, Option::HideAdBar)) {
        if (auto branding = brandingView()) {
            nb_fadeFromAlpha(*branding, 1, 0);
            branding->setUserInteractionEnabled(false);
        }
    }
    // The banner gives way to every overlay.
    fadeView(alertView(), 0, false);
    if (auto bar = locationBar())
        bar->setRightButtonType(NBLocationBarRightButtonType::Close);

    // The overlay below stays in the hierarchy and on the stack, merely faded out, so that the
    // dismissal can fade it back in.
    if (!m_presentedStack.empty()) {
        auto below = m_presentedStack.back()->view();
        nb_fadeFromAlpha(*below, below->alpha(), 0);
    }
    // The stacks are in their new state before the entrance starts, so an entrance that ends at
    // once (type 0) reports an overlay that is already on the stack.
    m_entries.push_back({ overlay, mask, options, std::move(completion) });
    m_presentedStack.push_back(overlay);
    m_presentationType = presentationType;
    startEntrance(overlay, host);
}

// The completion holds the overlay and its host strongly, so both outlive the animation, but the
// presenter only weakly: if it is gone by then, nothing more happens. With type None the
// completion runs before this method returns.
void NBSingleLayerPresentationController::startEntrance(const std::shared_ptr<NBPresentableViewController>& overlay,
    const std::shared_ptr<plat::ViewController>& host)
{
    std::weak_ptr<NBSingleLayerPresentationController> weakSelf = shared_from_this();
    NBAnimationCompletion done = [weakSelf, overlay, host](bool) {
        if (auto self = weakSelf.lock())
            self->entranceEnded(overlay, host);
    };
    auto& view = *overlay->view();
    switch (m_presentationType) {
    case None:
        done(true);
        break;
    case FromBottom:
        nb_moveDownFromTopOfFrame(view, std::move(done));
        break;
    case FromTop:
        nb_moveUpFromBottomOfFrame(view, std::move(done));
        break;
    case Zoom: {
        const plat::Point launch = overlay->launchFromPoint();
        const plat::Size size = view.frame().size;
        // The offset runs from half the view's size to the launch point. A launch point of (160,
        // 100) and a view of 320 by 500 give (0, -150).
        nb_transformInByTranslation(view, { launch.x - size.width * 0.5, launch.y - size.height * 0.5 }, { 1, 1 }, std::move(done));
        break;
    }
    default:
        nb_fadeFromAlpha(view, 0, 1, std::move(done));
        break;
    }
}

void NBSingleLayerPresentationController::entranceEnded(const std::shared_ptr<NBPresentableViewController>& overlay,
    const std::shared_ptr<plat::ViewController>& host)
{
    // An overlay dismissed before its entrance ended has had its dismissal notices already; a
    // late "did overlay" would undo what they did.
    if (std::find(m_presentedStack.begin(), m_presentedStack.end(), overlay) == m_presentedStack.end())
        return;
    if (auto delegate = this->delegate())
        delegate->presentationControllerDidOverlayViewController(*this, overlay);
    // The host is measured afresh, because its size may have changed while the entrance ran.
    const plat::Rect hostBounds = host->view()->bounds();
    overlay->view()->setFrame({ { 0, 0 }, { hostBounds.size.width, hostBounds.size.height + BottomOverhang } });
    overlay->setPresentationController(std::static_pointer_cast<NBPresentationController>(shared_from_this()));
}

void NBSingleLayerPresentationController::dismissViewController()
{
    dismissViewControllerWithOptions(0);
}

// Takes the top overlay off without an exit animation and leaves its view and its place among the
// host's children for the caller to remove. The flag travels in a member because
// dismissViewController takes no arguments.
void NBSingleLayerPresentationController::dismissViewControllerWithManualCleanup()
{
    if (m_entries.empty())
        return;
    m_presentationType = None;
    m_manualCleanup = true;
    dismissViewController();
}

// The options describe the screen to be left behind, not the overlay that goes. A bit that is
// absent restores its feature, so 0 brings back the location bar and the branding, clears the blur
// and lets the conditions animations run.
void NBSingleLayerPresentationController::dismissViewControllerWithOptions(unsigned options)
{
    // Nothing to dismiss: nothing changes, not even the screen's options.
    if (m_entries.empty()) {
        m_manualCleanup = false;
        return;
    }
    options &= Option::All;
    auto protector = shared_from_this();
    // A copy, since the entry is popped below while the exit still needs the overlay, mask and
    // completion.
    Entry entry = m_entries.back();
    // Read and cleared before any callback, so a further dismissal started from one does not
    // inherit the manual cleanup.
    const bool manualCleanup = m_manualCleanup;
    m_manualCleanup = false;
    auto delegate = this->delegate();
    auto scene = animationViewController();

    if (delegate)
        delegate->presentationControllerWillDismissViewController(*this, entry.overlay);
    if (auto bar = locationBar())
        bar->setRightButtonType(NBLocationBarRightButtonType::Add);
    if (scene)
        scene->setBlurred(has(options, Option::BlurScene));
    fadeLocationBar(has(options, Option::HideLocationBar) ? 0 : 1);
    if (scene) {
        // This must take the same branch as at presentation, so an overlay's isOpaque answer has
        // to stay the same while it is up; otherwise a paused scene would not be resumed.
        if (isTranslucent(*entry.overlay))
            scene->removeImage();
        else
            scene->resume();
    }
    handleLocationListOption(options, true);
    if (auto branding = brandingView())
        fadeView(branding, has(options, Option::HideAdBar) ? 0 : 1, !has(options, Option::HideAdBar));
    if (scene)
        scene->setConditionsAnimationsEnabled(!has(options, Option::StopAnimations));
    entry.overlay->viewControllerWillBeDismissed();

    // Popped before the exit starts, so from here on the top of the stack is what remains on
    // screen and a new overlay can be presented while this one is still leaving.
    m_entries.pop_back();
    m_presentedStack.pop_back();
    // The mask fades with the overlay and leaves when its own fade ends, whatever came or went
    // in between.
    std::weak_ptr<NBSingleLayerPresentationController> weakSelf = shared_from_this();
    auto mask = entry.mask;
    // The closure holds the mask itself, so the view is removed even if the presenter has gone;
    // only the stack entry needs the presenter.
    nb_fadeFromAlpha(*mask, mask->alpha(), 0, [weakSelf, mask](bool) {
        mask->removeFromSuperview();
        if (auto self = weakSelf.lock())
            std::erase(self->m_gradientViewStack, mask);
    });
    // The alert banner returns only with the last overlay gone; until then the next overlay down
    // is faded back in.
    if (m_presentedStack.empty())
        fadeView(alertView(), 1, true);
    else if (auto below = m_presentedStack.back()->view())
        nb_fadeFromAlpha(*below, below->alpha(), 1);
    handleLocationNameOption(options);
    startExit(std::move(entry), manualCleanup);
}

// The animation follows m_presentationType, the value last set by a presentation or by the
// manual-cleanup dismissal, not one kept with the entry. The completion carries its own copy of
// the entry, which keeps the overlay alive until the animation ends.
void NBSingleLayerPresentationController::startExit(Entry entry, bool manualCleanup)
{
    std::weak_ptr<NBSingleLayerPresentationController> weakSelf = shared_from_this();
    auto view = entry.overlay->view();
    NBAnimationCompletion done = [weakSelf, entry, manualCleanup](bool) {
        if (auto self = weakSelf.lock())
            self->exitEnded(entry, manualCleanup);
    };
    switch (m_presentationType) {
    case None:
        done(true);
        break;
    case FromBottom:
        nb_moveUpByHeight(*view, std::move(done));
        break;
    case FromTop:
        nb_moveDownByHeight(*view, std::move(done));
        break;
    case Zoom: {
        const plat::Point launch = entry.overlay->launchFromPoint();
        const plat::Size size = view->frame().size;
        nb_transformOutToTranslation(*view, { launch.x - size.width * 0.5, launch.y - size.height * 0.5 }, { 0.1, 0.1 },
            std::move(done));
        break;
    }
    default:
        nb_fadeFromAlpha(*view, view->alpha(), 0, std::move(done));
        break;
    }
}

void NBSingleLayerPresentationController::exitEnded(const Entry& entry, bool manualCleanup)
{
    auto& overlay = *entry.overlay;
    // Presented again while it was leaving: the new presentation owns its place now.
    const bool presentedAgain = std::find(m_presentedStack.begin(), m_presentedStack.end(), entry.overlay) != m_presentedStack.end();
    // With manual cleanup the caller detaches the overlay. If it has been presented again,
    // detaching it here would tear down the new presentation.
    if (!manualCleanup && !presentedAgain) {
        overlay.willMoveToParentViewController(nullptr);
        if (overlay.isViewLoaded())
            overlay.view()->removeFromSuperview();
        overlay.removeFromParentViewController();
    }
    if (auto delegate = this->delegate())
        delegate->presentationControllerDidDismissViewController(*this, entry.overlay);
    // A new presentation may already have set the presenter on this overlay, and clearing it would
    // leave the visible overlay without one.
    if (!presentedAgain)
        overlay.setPresentationController({});
    // Runs after the delegate's notice, and also after a manual cleanup or when the overlay has
    // been presented again.
    if (entry.completion)
        entry.completion();
    // What the overlay held (its bitmaps; a radar map's decoded tiles, frames and shapes) is
    // freed once the overlay goes with this exit's animation and the renderer has drawn a frame
    // without its views. The heap keeps the freed pages resident, and with the scene animating
    // behind the pages the screen never settles for the window to give them back: a closed
    // overlay may not come back, so they go now, to be read and drawn again if it does.
    if (!presentedAgain)
        plat::memory::returnFreedPagesSoon();
}

// Builds the pager through a factory held weakly and presents it like any other overlay. Without a
// factory, or when it returns no pager, a warning is logged and the screen stays as it is.
void NBSingleLayerPresentationController::presentAlertsOverlay(const std::shared_ptr<NBUserLocation>& userLocation, int presentationType,
    unsigned options)
{
    auto factory = m_alertsPagingViewControllerFactory.lock();
    auto pager = factory ? factory->genericPagingViewControllerWithUserLocation(userLocation) : nullptr;
    if (!pager) {
        plat::log::warning("The alerts overlay was asked for, but the app has no alerts pager yet");
        return;
    }
    // Read before the pager goes on the stack, while the last entry is still the overlay it will
    // cover. With nothing presented the pager keeps its own background.
    if (!m_presentedStack.empty())
        pager->view()->setBackgroundColor(m_presentedStack.back()->view()->backgroundColor());
    overlayViewController(std::move(pager), presentationType, options);
}
