/*
 * Draws and spins a busy wheel. The style picks the size and a first colour, drawRect paints
 * twelve spokes of rising opacity, and the turning is a rotation animation on the layer. One flag
 * records whether the wheel runs; together with the hide setting it decides whether the view is
 * visible.
 */
#include "Platform/UI/ActivityIndicatorView.h"

#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/Layer.h"

#include <cmath>
#include <numbers>

namespace plat {

std::shared_ptr<ActivityIndicatorView> ActivityIndicatorView::create(Style style) { return std::make_shared<ActivityIndicatorView>(style); }

ActivityIndicatorView::ActivityIndicatorView(Style style)
    : View()
    , m_style(style)
    , m_color(style == Style::Gray ? Color::gray() : Color::white())
{
    setUserInteractionEnabled(false);
    Size size = sizeThatFits({});
    setBounds({ { 0, 0 }, size });
    setHidden(true);
}

void ActivityIndicatorView::setStyle(Style style)
{
    m_style = style;
    // Replaces a colour given through setColor, so a custom colour has to be set after the style.
    m_color = style == Style::Gray ? Color::gray() : Color::white();
    setNeedsDisplay();
}

void ActivityIndicatorView::setColor(Color color)
{
    m_color = color;
    setNeedsDisplay();
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides)
{
    m_hidesWhenStopped = hides;
    // While the wheel turns the setting is only stored; stopAnimating applies it.
    if (!m_animating)
        setHidden(hides);
}

Size ActivityIndicatorView::sizeThatFits(Size) const
{
    return m_style == Style::WhiteLarge ? Size { 37, 37 } : Size { 20, 20 };
}

void ActivityIndicatorView::startAnimating()
{
    if (m_animating)
        return;
    m_animating = true;
    setHidden(false);
    // Turns in twelve steps a second, like the spokes of the phone's wheel.
    auto spin = KeyframeAnimation::create("transform.rotation.z");
    // Thirteen values from 0 to a full turn in steps of 30 degrees: the last is the same rotation
    // as the first, so the repeat shows no jump.
    for (int i = 0; i <= 12; ++i)
        spin->values.push_back(i * std::numbers::pi / 6);
    spin->duration = 1;
    spin->repeatCount = Animation::repeatForever();
    layer()->addAnimation(*spin, "spin");
}

void ActivityIndicatorView::stopAnimating()
{
    if (!m_animating)
        return;
    m_animating = false;
    layer()->removeAnimation("spin");
    if (m_hidesWhenStopped)
        setHidden(true);
}

void ActivityIndicatorView::drawRect(const Rect& rect, GraphicsContext& context)
{
    Point center { rect.midX(), rect.midY() };
    // For a 20 by 20 rect outer is 10, inner 5 and width 2: a spoke runs from 5 to 9 and its round
    // cap reaches 10, the edge.
    double outer = std::min(rect.width(), rect.height()) / 2;
    double inner = outer * 0.5;
    double width = outer * 0.2;
    context.setLineWidth(width);
    context.setLineCap(LineCap::Round);
    for (int i = 0; i < 12; ++i) {
        double angle = i * std::numbers::pi / 6;
        // Opacity climbs from 0.25 at i = 0 to 1 at i = 11.
        context.setStrokeColor(m_color.withAlpha(m_color.alpha * (0.25 + 0.75 * i / 11.0)));
        BezierPath spoke;
        spoke.moveTo({ center.x + std::cos(angle) * inner, center.y + std::sin(angle) * inner });
        spoke.lineTo({ center.x + std::cos(angle) * (outer - width / 2), center.y + std::sin(angle) * (outer - width / 2) });
        context.stroke(spoke);
    }
}

}
