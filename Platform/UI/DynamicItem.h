#pragma once

#include "Platform/Graphics/Geometry.h"

namespace plat {

/// Something a dynamic animator can move: it has a centre the animator sets, bounds whose size
/// tells how much room it takes, and a transform. Items never rotate here, so the animator only
/// ever writes the centre; the transform is read for the item's extent.
class DynamicItem {
public:
    virtual ~DynamicItem() = default;
    virtual Point center() const = 0;
    virtual void setCenter(Point) = 0;
    virtual Rect bounds() const = 0;
    virtual AffineTransform transform() const = 0;
    virtual void setTransform(const AffineTransform&) = 0;

    /// The box the item covers around its centre, after its transform.
    Rect frame() const
    {
        Rect b = bounds();
        Point c = center();
        Rect box = transform().apply(Rect { -b.width() / 2, -b.height() / 2, b.width(), b.height() });
        return box.offsetBy(c.x, c.y);
    }
};

}
