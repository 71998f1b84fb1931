#pragma once

#include <memory>

class NBAlert;
class NBExpandableAlertViewDelegate;

/// What the main screen uses of its severe-weather banner (`NBExpandableAlertView`, whose class
/// lives with the alerts overlay above the shell): the screen loads the banner from the nib
/// "NBExpandableAlertView" and reaches it through this. Main thread only.
class NBAlertBanner {
public:
    static constexpr const char* NibName = "NBExpandableAlertView";

    virtual ~NBAlertBanner() = default;
    /// Shows the alert's title; none empties it and collapses the banner.
    virtual void setAlert(const NBAlert* alert) = 0;
    /// Opens the banner to its title or closes it to its tab, animated; tells no delegate.
    virtual void setExpanded(bool expanded) = 0;
    virtual bool isExpanded() const = 0;
    virtual void setDelegate(std::weak_ptr<NBExpandableAlertViewDelegate> delegate) = 0;
};
