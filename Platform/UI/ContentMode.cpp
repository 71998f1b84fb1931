/*
 * Works out the rectangle that content takes in the bounds for a content mode. The filling and
 * aspect modes return from the first switch; the rest keep the content's size and start centred,
 * and the second switch moves one or both axes to an edge.
 */
#include "Platform/UI/ContentMode.h"

#include <algorithm>

namespace plat {

Rect contentRect(ContentMode mode, Size content, const Rect& bounds)
{
    double bw = bounds.size.width, bh = bounds.size.height;
    double cw = content.width, ch = content.height;
    switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw:
        return bounds;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        // An empty size has no ratio to keep and would divide by zero below.
        if (cw <= 0 || ch <= 0)
            return bounds;
        double fx = bw / cw, fy = bh / ch;
        // Content of 200 by 100 in bounds of 100 by 100 gives ratios 0.5 and 1: fit yields 100 by
        // 50, fill 200 by 100.
        double factor = mode == ContentMode::ScaleAspectFit ? std::min(fx, fy) : std::max(fx, fy);
        double w = cw * factor, h = ch * factor;
        return { bounds.origin.x + (bw - w) / 2, bounds.origin.y + (bh - h) / 2, w, h };
    }
    default:
        break;
    }
    // Content larger than the bounds gets a negative offset here and overhangs equally on both
    // sides.
    double x = bounds.origin.x + (bw - cw) / 2;
    double y = bounds.origin.y + (bh - ch) / 2;
    double left = bounds.origin.x, right = bounds.origin.x + bw - cw;
    double top = bounds.origin.y, bottom = bounds.origin.y + bh - ch;
    switch (mode) {
    case ContentMode::Top: y = top; break;
    case ContentMode::Bottom: y = bottom; break;
    case ContentMode::Left: x = left; break;
    case ContentMode::Right: x = right; break;
    case ContentMode::TopLeft: x = left; y = top; break;
    case ContentMode::TopRight: x = right; y = top; break;
    case ContentMode::BottomLeft: x = left; y = bottom; break;
    case ContentMode::BottomRight: x = right; y = bottom; break;
    default: break;
    }
    return { x, y, cw, ch };
}

}
