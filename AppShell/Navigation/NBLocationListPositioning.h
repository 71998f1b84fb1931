#pragma once

/// The one rule for where the location list and the page strip lie, by the stored list-visible
/// preference: the list open above a shortened page strip, or hidden just above the screen's top
/// edge with the strip at full height. The location-bar delegate owns it; the presenter (option
/// bits 1 and 2) and the pull-to-refresh handler use it. Main thread only.
class NBLocationListPositioning {
public:
    virtual ~NBLocationListPositioning() = default;

    /// The stored list-visible preference.
    virtual bool isLocationListShowing() const = 0;
    /// Flips the preference and lays out for it (over 0.4 s when `animated`).
    virtual void toggleLocationListPosition(bool animated) = 0;
    /// Lays the list and the page strip out for the stored preference.
    virtual void positionViewControllersAnimated(bool animated) = 0;
    /// Scrolls the list so the active location is in the middle.
    virtual void centerActiveLocationInList() = 0;
};
