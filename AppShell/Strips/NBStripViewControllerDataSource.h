#pragma once

#include "Platform/Graphics/Geometry.h"

#include <cstddef>
#include <memory>
#include <optional>

class NBStripViewController;
namespace plat {
class View;
class ViewController;
}

/// What a strip shows: its children, asked index by index, and how they may be moved.
///
/// Only `viewControllerAtIndex` is required. Each optional question has its own meaning when a
/// data source leaves it alone, written beside it; those are not guesses of a value, so a data
/// source that answers differently must override.
class NBStripViewControllerDataSource {
public:
    virtual ~NBStripViewControllerDataSource() = default;

    /// The child at `index`, or none: the first none ends the strip.
    virtual std::shared_ptr<plat::ViewController> viewControllerAtIndex(NBStripViewController& strip, std::size_t index) = 0;

    /// Whether every child is placed (its view loaded and put in the strip) as soon as it is
    /// listed. Left alone: no, children are placed lazily when they are first presented.
    virtual bool stripViewControllerShouldLoadViewsImmediately(NBStripViewController& strip)
    {
        (void)strip;
        return false;
    }

    /// The size a child whose view is not loaded takes in the strip. Left alone (none): the strip
    /// has no estimate and reads the child's frame, which loads the child's view.
    virtual std::optional<plat::Size> estimatedSizeForViewController(NBStripViewController& strip, const plat::ViewController& child)
    {
        (void)strip, (void)child;
        return std::nullopt;
    }

    /// Whether the child may be dragged and may trade places with a dragged card. Left alone: no
    /// child is reorderable.
    virtual bool isViewControllerReorderable(NBStripViewController& strip, const plat::ViewController& child)
    {
        (void)strip, (void)child;
        return false;
    }

    /// The view of a reorderable child that takes the long press. None (also when left alone):
    /// the child gets no reorder recognizer.
    virtual std::shared_ptr<plat::View> reorderHandleForViewController(NBStripViewController& strip, const plat::ViewController& child)
    {
        (void)strip, (void)child;
        return nullptr;
    }

    /// Told once per completed swap: the dragged card left `fromIndex` and now sits at `toIndex`
    /// of the new order.
    virtual void movedViewControllerAtIndex(NBStripViewController& strip, std::size_t fromIndex, std::size_t toIndex)
    {
        (void)strip, (void)fromIndex, (void)toIndex;
    }
};
