/*
 * Draws one dotted or solid line through a shape layer that serves as the view's own backing
 * layer. Setters store a value and pass it to the layer at once; width and spacing also request
 * layout, where the path is rebuilt along the left or top edge. Creation in code applies the
 * defaults straight away, while the nib factory returns the view without them.
 */
#include "UIToolkit/NBSeparatorView.h"

#include "Platform/Graphics/BezierPath.h"
#include "Platform/UI/ShapeLayer.h"

std::shared_ptr<NBSeparatorView> NBSeparatorView::create(const plat::Rect& frame)
{
    auto view = std::make_shared<NBSeparatorView>(frame);
    view->setUp();
    return view;
}

std::shared_ptr<NBSeparatorView> NBSeparatorView::createFromNib(const plat::Rect& frame)
{
    return std::make_shared<NBSeparatorView>(frame);
}

NBSeparatorView::NBSeparatorView(const plat::Rect& frame)
    : View(frame, plat::ShapeLayer::create())
{
    shapeLayer()->setFillColor(std::nullopt);
}

std::shared_ptr<plat::ShapeLayer> NBSeparatorView::shapeLayer() const
{
    // The unchecked cast holds because the constructor hands the base class a shape layer.
    return std::static_pointer_cast<plat::ShapeLayer>(layer());
}

void NBSeparatorView::setUp()
{
    shapeLayer()->setStrokeColor(m_color);
    if (m_width == 0)
        m_width = 1;
    // Tested against a marker of its own, not zero, because a spacing of zero is a real choice: a
    // solid line.
    if (m_dotsSpacing == unconfigured())
        m_dotsSpacing = 1.5;
    applyLinePattern();
}

void NBSeparatorView::setColor(std::optional<plat::Color> color)
{
    m_color = std::move(color);
    applyColor();
}

void NBSeparatorView::setWidth(double width)
{
    m_width = width;
    applyLinePattern();
}

void NBSeparatorView::setDotsSpacing(double spacing)
{
    m_dotsSpacing = spacing;
    applyLinePattern();
}

void NBSeparatorView::applyLinePattern()
{
    auto shape = shapeLayer();
    // The width doubles as the dash length, so width 1 with spacing 1.5 gives square dots 1 long,
    // 1.5 apart.
    if (m_dotsSpacing != 0)
        shape->setLineDashPattern({ m_width, m_dotsSpacing });
    else
        shape->setLineDashPattern({});
    shape->setLineWidth(m_width);
    setNeedsLayout();
}

void NBSeparatorView::applyColor()
{
    shapeLayer()->setStrokeColor(m_color ? *m_color : tintColor());
}

void NBSeparatorView::tintColorDidChange()
{
    // An explicit colour still wins here; the new tint shows only when none is set.
    applyColor();
}

void NBSeparatorView::layoutSubviews()
{
    const plat::Size size = bounds().size;
    plat::BezierPath path;
    // A stroke spreads half its width to each side, so a width of 2 is centred at 1 and covers 0
    // to 2, inside the edge. A square view gets a horizontal line.
    if (size.width < size.height) {
        path.moveTo({ m_width / 2, 0 });
        path.lineTo({ m_width / 2, size.height });
    } else {
        path.moveTo({ 0, m_width / 2 });
        path.lineTo({ size.width, m_width / 2 });
    }
    shapeLayer()->setPath(path);
}
