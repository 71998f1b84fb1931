#pragma once

#include "Platform/Graphics/Geometry.h"

#include <memory>

namespace plat {
class View;
class ViewController;
}

// Helpers beside the strip: adding child controllers, and the rectangle functions of the reorder
// drag and of the cards that centre or round their content. Main thread only (the first two).

/// Adds `child` as a child controller of `parent`, its view as the last subview of the parent's
/// view, then tells the child it moved to the parent. The toolkit's (UIToolkit/NBViewAdditions),
/// declared here too for the strips' callers.
void nb_addViewControllerAsChild(plat::ViewController& parent, const std::shared_ptr<plat::ViewController>& child);
/// The same, with the child's view inserted just below `belowView` (a subview of the parent's view).
void nb_addViewControllerAsChild(plat::ViewController& parent, const std::shared_ptr<plat::ViewController>& child, const plat::View& belowView);

/// An edge of a rectangle, for cutting a slice off it.
enum class NBRectEdge { MinX, MinY, MaxX, MaxY };

/// Cuts `rect` in two at `amount` from `edge` (clamped to the rect's size): the slice touching the
/// edge and the remainder.
struct NBRectDivision {
    plat::Rect slice;
    plat::Rect remainder;
};
NBRectDivision NBRectDivide(const plat::Rect& rect, double amount, NBRectEdge edge);

/// Whether `point` lies in the slice `amount` thick along `edge` of `rect`.
bool NBRectSliceContainsPoint(plat::Point point, const plat::Rect& rect, double amount, NBRectEdge edge);
/// The full-width band of `rect`, `percent` per cent of its height, centred vertically.
plat::Rect NBRectCenteredBand(const plat::Rect& rect, double percent);
/// The rect with x and y rounded to whole points; the size as given.
plat::Rect NBRectWithRoundedOrigin(double x, double y, double width, double height);
/// A rect of `size` centred in `rect`, its offsets from the rect's origin rounded to whole points.
plat::Rect NBRectCenteringSize(plat::Size size, const plat::Rect& rect);
