#pragma once

#include "Platform/Graphics/Geometry.h"

#include <memory>

class NBStripViewController;
namespace plat {
class ViewController;
}

/// Which way a strip's content offset moved along its layout axis since the last scroll callback.
enum class NBStripScrollDirection : int {
    None = 0,
    Forward = 1, ///< the offset grew: down, or right
    Backward = 2, ///< the offset shrank: up, or left
};

/// What a strip tells about its children and its scrolling. Every call is optional and does
/// nothing unless overridden. Main thread only.
///
/// A child is placed once (its view in the strip), then activated each time it comes into the
/// visible area and deactivated each time it leaves it; it is torn down only when it is removed
/// from the strip.
class NBStripViewControllerDelegate {
public:
    virtual ~NBStripViewControllerDelegate() = default;

    virtual void didPlaceViewControllerInStrip(NBStripViewController&, const std::shared_ptr<plat::ViewController>&) { }
    virtual void willActivateViewController(NBStripViewController&, const std::shared_ptr<plat::ViewController>&) { }
    virtual void didActivateViewController(NBStripViewController&, const std::shared_ptr<plat::ViewController>&) { }
    virtual void willDeactivateViewController(NBStripViewController&, const std::shared_ptr<plat::ViewController>&) { }
    virtual void didDeactivateViewController(NBStripViewController&, const std::shared_ptr<plat::ViewController>&) { }
    virtual void tearDownViewController(NBStripViewController&, const std::shared_ptr<plat::ViewController>&) { }
    virtual void stripViewControllerWillBeginDragging(NBStripViewController&) { }
    virtual void didScrollToContentOffset(NBStripViewController& strip, plat::Point offset, NBStripScrollDirection direction)
    {
        (void)strip, (void)offset, (void)direction;
    }
    /// The end of a drag (`willDecelerate` as the scroll view says) and, with `willDecelerate`
    /// false, the end of the deceleration that followed one.
    virtual void didEndDraggingAt(NBStripViewController& strip, plat::Point offset, bool willDecelerate)
    {
        (void)strip, (void)offset, (void)willDecelerate;
    }
    /// The target offset may be changed.
    virtual void willEndDraggingWithVelocity(NBStripViewController& strip, plat::Point velocity, plat::Point& targetContentOffset)
    {
        (void)strip, (void)velocity, (void)targetContentOffset;
    }
};
