#pragma once

#include <memory>

namespace plat {
class ScrollView;
}

/// The one decision of whether the user may page between locations on the main screen: on
/// exactly when no overlay is presented and no refresh is showing. Whoever changes either
/// condition (the refresh policy when the control comes and goes, the presenter's delegate after
/// an overlay is shown or dismissed) calls `updateLocationPaging`, and nothing else switches the
/// page strip's scrolling. Main thread only.
class NBLocationPagingUpdating {
public:
    virtual ~NBLocationPagingUpdating() = default;
    /// Call once the presenter's stack no longer holds a dismissed overlay (or holds a new one).
    virtual void updateLocationPaging() = 0;
};

/// An overlay that pages between locations itself (the daily-details pager): while a refresh
/// shows, its strip is locked too when it is the top overlay.
class NBLocationPagingOverlay {
public:
    virtual ~NBLocationPagingOverlay() = default;
    virtual std::shared_ptr<plat::ScrollView> locationPagingScrollView() const = 0;
};
