/*
 * Holds a child controller insertion and a set of rectangle calculations without shared state. The
 * slice test and the centred band are both built on NBRectDivide, and so inherit its standardizing
 * and clamping.
 */
#include "AppShell/Strips/NBStripCategories.h"

#include "Platform/UI/View.h"
#include "Platform/UI/ViewController.h"

#include <algorithm>
#include <cmath>

void nb_addViewControllerAsChild(plat::ViewController& parent, const std::shared_ptr<plat::ViewController>& child, const plat::View& belowView)
{
    if (!child)
        return;
    // The child joins the parent before its view is inserted and is told of the move last, the
    // order that view controller containment expects.
    parent.addChildViewController(child);
    parent.view()->insertSubviewBelow(child->view(), belowView);
    child->didMoveToParentViewController(parent.shared_from_this());
}

NBRectDivision NBRectDivide(const plat::Rect& rect, double amount, NBRectEdge edge)
{
    plat::Rect r = rect.standardized();
    bool horizontal = edge == NBRectEdge::MinX || edge == NBRectEdge::MaxX;
    double length = horizontal ? r.width() : r.height();
    // An amount beyond the length makes the slice the whole rect and the remainder empty; a
    // negative one makes the slice empty.
    double cut = std::clamp(amount, 0.0, length);
    switch (edge) {
    case NBRectEdge::MinX:
        return { { r.x(), r.y(), cut, r.height() }, { r.x() + cut, r.y(), length - cut, r.height() } };
    case NBRectEdge::MaxX:
        return { { r.maxX() - cut, r.y(), cut, r.height() }, { r.x(), r.y(), length - cut, r.height() } };
    case NBRectEdge::MinY:
        return { { r.x(), r.y(), r.width(), cut }, { r.x(), r.y() + cut, r.width(), length - cut } };
    case NBRectEdge::MaxY:
        return { { r.x(), r.maxY() - cut, r.width(), cut }, { r.x(), r.y(), r.width(), length - cut } };
    }
    return { r, r };
}

bool NBRectSliceContainsPoint(plat::Point point, const plat::Rect& rect, double amount, NBRectEdge edge)
{
    return NBRectDivide(rect, amount, edge).slice.contains(point);
}

plat::Rect NBRectCenteredBand(const plat::Rect& rect, double percent)
{
    double height = rect.standardized().height();
    // For a height of 200 and 40 per cent, the band ends at 200 * (40 + 30) / 100 = 140. Cutting
    // the other 60 off the top of that part leaves 60 to 140, which is 80 high.
    double upToBandEnd = height * (percent + (100 - percent) * 0.5) / 100;
    plat::Rect upper = NBRectDivide(rect, upToBandEnd, NBRectEdge::MinY).slice;
    return NBRectDivide(upper, height - upToBandEnd, NBRectEdge::MinY).remainder;
}

plat::Rect NBRectWithRoundedOrigin(double x, double y, double width, double height)
{
    return { std::round(x), std::round(y), width, height };
}

plat::Rect NBRectCenteringSize(plat::Size size, const plat::Rect& rect)
{
    // Only the offset is rounded, so a fractional origin of the rect stays fractional. A size
    // larger than the rect gives a negative offset: 120 in 100 starts at -10.
    return { rect.x() + std::round((rect.width() - size.width) / 2), rect.y() + std::round((rect.height() - size.height) / 2),
        size.width, size.height };
}
