#pragma once

#include <memory>

class NBPresentableViewController;
class NBPresentationController;
namespace plat {
class ViewController;
}

/// What the presenter asks of the screen it shows overlays on: the view controller that hosts an
/// overlay, and the moments before and after an overlay is shown or taken away. The two host
/// questions are required; every notice does nothing unless overridden (not implemented). The
/// presenter holds its delegate weakly. Main thread only.
class NBPresentationControllerDelegate {
public:
    virtual ~NBPresentationControllerDelegate() = default;

    /// The host of an overlay that leaves the location bar in view; none: the overlay can't be shown.
    virtual std::shared_ptr<plat::ViewController> presentationControllerViewControllerToPresentWithin(NBPresentationController&) = 0;
    /// The host of an overlay that hides the location bar (option bit 0).
    virtual std::shared_ptr<plat::ViewController> presentationControllerViewControllerToPresentWithinForHiddenLocationBar(
        NBPresentationController&)
        = 0;

    /// A screenshot for a non-opaque overlay is about to be taken; `blurred` is option bit 5.
    virtual void presentationControllerWillCaptureScreenshot(NBPresentationController&, bool blurred) { (void)blurred; }
    /// Before the overlay is added; it is not yet in `presentedStack`.
    virtual void presentationControllerWillOverlayViewController(NBPresentationController&, const std::shared_ptr<NBPresentableViewController>&) { }
    /// The overlay's entrance has ended.
    virtual void presentationControllerDidOverlayViewController(NBPresentationController&, const std::shared_ptr<NBPresentableViewController>&) { }
    /// The top overlay is about to leave; `presentedStack` still holds it.
    virtual void presentationControllerWillDismissViewController(NBPresentationController&, const std::shared_ptr<NBPresentableViewController>&) { }
    /// The overlay's exit has ended and it is out of `presentedStack`.
    virtual void presentationControllerDidDismissViewController(NBPresentationController&, const std::shared_ptr<NBPresentableViewController>&) { }
};
