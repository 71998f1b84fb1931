/*
 * Strokes a three-point line in the view's own shape layer. A new direction is only recorded and a
 * layout requested; layoutSubviews then rebuilds the path from the current direction and bounds,
 * so resizing and turning share one route. A flag carried from setDirection to that layout decides
 * whether the stroke bends or jumps. Colour skips this route and goes straight to the layer.
 */
#include "ViewControllers/MapOverlay/NBPulldownHandleView.h"

#include "Platform/Graphics/BezierPath.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/ShapeLayer.h"

std::shared_ptr<NBPulldownHandleView> NBPulldownHandleView::create(const plat::Rect& frame)
{
    return std::make_shared<NBPulldownHandleView>(frame);
}

NBPulldownHandleView::NBPulldownHandleView(const plat::Rect& frame)
    : plat::View(frame, plat::ShapeLayer::create())
{
    auto& shape = shapeLayer();
    shape.setLineWidth(LineWidth);
    shape.setLineCap(plat::LineCap::Round);
    shape.setFillColor(plat::Color::clear());
    shape.setStrokeColor(m_color);
    // The stroke is drawn at the first layout.
    setNeedsLayout();
}

plat::ShapeLayer& NBPulldownHandleView::shapeLayer() const
{
    // The cast holds because the constructor hands the base class a ShapeLayer.
    return static_cast<plat::ShapeLayer&>(*layer());
}

void NBPulldownHandleView::setDirection(long direction)
{
    if (direction == m_direction)
        return;
    m_direction = direction;
    m_nextLayoutNeedsAnimation = true;
    setNeedsLayout();
}

void NBPulldownHandleView::setColor(const plat::Color& color)
{
    m_color = color;
    shapeLayer().setStrokeColor(color);
}

plat::BezierPath NBPulldownHandleView::pathForDirection(long direction, const plat::Rect& bounds)
{
    double mx = bounds.midX(), my = bounds.midY();
    // Signed offset, with y growing downwards: for Up at my = 10 the ends lie at 12 and the middle
    // at 8.
    double u = direction == Flat ? 0 : direction == Up ? -2 : 2;
    plat::BezierPath path;
    path.moveTo({ mx - HalfWidth, my - u });
    path.lineTo({ mx, my + u });
    path.lineTo({ mx + HalfWidth, my - u });
    return path;
}

void NBPulldownHandleView::layoutSubviews()
{
    plat::View::layoutSubviews();
    auto& shape = shapeLayer();
    auto old = shape.path();
    auto path = pathForDirection(m_direction, bounds());
    // The model path changes at once; only what is drawn bends towards it.
    View::performWithoutAnimation([&] { shape.setPath(path); });
    // Before the first path is set there is nothing to bend from, so the stroke simply appears.
    if (m_nextLayoutNeedsAnimation && old) {
        auto bend = plat::BasicAnimation::create("path");
        bend->fromValue = plat::AnimatableValue(*old);
        bend->toValue = plat::AnimatableValue(path);
        bend->duration = AnimationDuration;
        shape.addAnimation(*bend, std::string("path"));
    }
    // Cleared even if nothing was animated, so a later resize doesn't bend the stroke.
    m_nextLayoutNeedsAnimation = false;
}
