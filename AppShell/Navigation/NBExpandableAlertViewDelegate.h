#pragma once

class NBExpandableAlertView;

/// What the main screen's alert banner tells its owner. Both calls do nothing unless overridden.
/// Main thread only.
class NBExpandableAlertViewDelegate {
public:
    virtual ~NBExpandableAlertViewDelegate() = default;
    /// The banner was tapped.
    virtual void expandableAlertViewWasPressed(NBExpandableAlertView&) { }
    /// A drag of the banner ended (also when cancelled), leaving it expanded or collapsed.
    virtual void expandableAlertViewWasExpanded(NBExpandableAlertView&, bool expanded) { (void)expanded; }
};
