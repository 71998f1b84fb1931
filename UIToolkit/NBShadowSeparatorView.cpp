/*
 * Gives a separator its look when its nib wakes it: a solid, faint white line with a soft black
 * shadow, both sized from the bounds at that moment.
 */
#include "UIToolkit/NBShadowSeparatorView.h"

#include "Platform/Graphics/BezierPath.h"
#include "Platform/UI/ShapeLayer.h"

std::shared_ptr<NBShadowSeparatorView> NBShadowSeparatorView::createFromNib(const plat::Rect& frame)
{
    return std::make_shared<NBShadowSeparatorView>(frame);
}

void NBShadowSeparatorView::awakeFromNib()
{
    NBSeparatorView::awakeFromNib();
    setDotsSpacing(0);
    setWidth(bounds().size.height);
    setColor(plat::Color::fromWhite(1, 0.08));
    auto shape = shapeLayer();
    shape->setMasksToBounds(true);
    shape->setShadowColor(plat::Color::black());
    shape->setShadowOffset({ 0, 0 });
    shape->setShadowOpacity(0.3);
    plat::Rect top = bounds();
    // A view 12 points high casts its shadow from a 2-point strip.
    top.size.height /= 6;
    shape->setShadowPath(plat::BezierPath::rect(top));
}
