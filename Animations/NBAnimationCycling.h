#pragma once

/// An animation view whose scene can cycle through every weather condition by itself (the
/// developers' check of all the animations). The animated-scene host adopts it; the plain colour
/// view does not, so the debug controller's cycle action does nothing there.
class NBAnimationCycling {
public:
    virtual ~NBAnimationCycling() = default;
    /// Switches the cycle on when it is off and off when it is on.
    virtual void toggleAnimationCycleMode() = 0;
};
