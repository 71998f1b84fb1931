#pragma once

#include "Platform/Graphics/Geometry.h"

class NBScrollListenerController;
class NBStripViewController;

/// A listener to the scrolling of the card and page strips (ads, analytics, an easter egg).
///
/// Both calls are optional, and a listener says which ones it takes (`implementedCalls`): the
/// controller makes only those, and skips a listener that takes neither.
class NBScrollListenerControllerDelegate {
public:
    enum Call : unsigned {
        NoCalls = 0,
        DragTo = 1u << 0,
        EndDraggingAt = 1u << 1,
    };

    virtual ~NBScrollListenerControllerDelegate() = default;

    /// The calls this listener takes, as a set of `Call` bits.
    virtual unsigned implementedCalls() const = 0;

    /// The strip scrolled to `offset`.
    virtual void heardStripViewControllerDragTo(NBScrollListenerController&, NBStripViewController&, plat::Point offset) { (void)offset; }
    /// The strip came to rest at `offset`.
    virtual void heardStripViewControllerEndDraggingAt(NBScrollListenerController&, NBStripViewController&, plat::Point offset) { (void)offset; }
};
