#pragma once

#include "AppShell/Strips/NBScrollListenerControllerDelegate.h"
#include "AppShell/Strips/NBStripViewControllerDelegate.h"

#include <memory>
#include <vector>

/// The one place the strip owners forward their scroll events to; it hands them on to its
/// listeners, in list order. Listeners hear every scroll step and one end for every scroll that
/// comes to rest: an end with deceleration still to come is held back, since the end of the
/// deceleration follows. Main thread only.
class NBScrollListenerController : public NBStripViewControllerDelegate {
public:
    using Listeners = std::vector<std::shared_ptr<NBScrollListenerControllerDelegate>>;

    static std::shared_ptr<NBScrollListenerController> create(Listeners scrollListenerDelegates);
    explicit NBScrollListenerController(Listeners scrollListenerDelegates);

    const Listeners& scrollListeners() const { return m_scrollListeners; }

    // NBStripViewControllerDelegate
    void didScrollToContentOffset(NBStripViewController& strip, plat::Point offset, NBStripScrollDirection direction) override;
    void didEndDraggingAt(NBStripViewController& strip, plat::Point offset, bool willDecelerate) override;

private:
    Listeners m_scrollListeners;
};
