#pragma once

class NBMapOverlayOptionsView;

/// What the overlay options panel tells the overlay screen. Main thread only.
class NBMapOverlayOptionsViewDelegate {
public:
    virtual ~NBMapOverlayOptionsViewDelegate() = default;
    /// The play or stop button was tapped.
    virtual void overlayAnimationControlButtonTappedInMapOverlayOptionsView(NBMapOverlayOptionsView&) = 0;
    /// The finger left the opacity slider. Does nothing unless overridden.
    virtual void userDidFinishAdjustingOpacityInMapOverlayOptionsView(NBMapOverlayOptionsView&) { }
};
