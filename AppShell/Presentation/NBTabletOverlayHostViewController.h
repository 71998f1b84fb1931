#pragma once

#include "Platform/UI/ViewController.h"

#include <memory>

namespace plat {
class Button;
class View;
}

/// The tablet's host of the overlays that a phone shows in its page strip, under the location bar
/// and its close button: the alerts of a notification, the minute overlay of a deep link. The
/// tablet has neither the strip nor the bar, and its screens stay in view under a clear overlay,
/// so this host brings both: an opaque night-sky backdrop over the whole root container (the
/// overlay's texts read on it as on the phone's night sky) and, at the top right where the
/// tablet's attribution has its own, a close button that stays above every overlay put in.
///
/// Empty, it is clear and lets every touch through to the screens. The backdrop and the button
/// fade in (0.5 s, as the phone's pages fade out) as soon as the presenter puts an overlay's view
/// into it; `hideBackdrop` fades them out (0.3 s, as the pages come back) when the last overlay in
/// it starts to leave. The close button takes the top overlay away as Escape does; it shows at once
/// again over each overlay put in. Main thread only.
class NBTabletOverlayHostViewController final : public plat::ViewController {
public:
    static constexpr double BackdropFadeInDuration = 0.5;
    static constexpr double BackdropFadeOutDuration = 0.3;
    static constexpr double CloseButtonSide = 44;
    static constexpr const char* CloseImageName = "close_icon";

    static std::shared_ptr<NBTabletOverlayHostViewController> create();

    /// Fades the backdrop and the close button out and lets touches through again at once.
    void hideBackdrop();
    /// Shows or hides the close button at once, while the backdrop shows: hidden under an overlay
    /// that comes over the host with a close button of its own.
    void setCloseButtonShown(bool shown);
    /// The overlay on top in this host goes, as Escape takes it away; nothing when none is in it.
    void closeButtonTapped();

    void loadView() override;
    void viewDidLayoutSubviews() override;

private:
    NBTabletOverlayHostViewController() = default;

    /// A view was put into the host's view: an overlay's came, so the backdrop shows under it and
    /// the close button goes over it.
    void overlayViewDidArrive();

    std::shared_ptr<plat::View> m_backdropView;
    std::shared_ptr<plat::Button> m_closeButton;
    bool m_showingBackdrop { false };
};
