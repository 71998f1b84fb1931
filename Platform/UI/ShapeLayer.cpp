/*
 * Fills and strokes one optional path, with style properties that can also be read and written by
 * string key. Setters for the path, colours and numbers hand the key, old value and new value to
 * the inherited change(); the remaining ones store directly and invalidate the content. Writing by
 * key goes through the same setters, so both routes behave alike. The extent is computed from the
 * path and stroke style that drawing uses, so a change to what is drawn must be matched there.
 */
#include "Platform/UI/ShapeLayer.h"

#include <algorithm>

namespace plat {

std::shared_ptr<ShapeLayer> ShapeLayer::create() { return std::shared_ptr<ShapeLayer>(new ShapeLayer()); }

// Copies as a ShapeLayer behind the base pointer, so a copy requested through Layer keeps its path
// and style.
std::shared_ptr<Layer> ShapeLayer::makeCopy() const { return std::shared_ptr<ShapeLayer>(new ShapeLayer(*this)); }

void ShapeLayer::setPath(std::optional<BezierPath> path)
{
    if (m_path == path)
        return;
    // change() needs a value on both sides. Replacing one path by another goes through it; a path
    // that appears or disappears has no counterpart and is stored directly below.
    if (path && m_path) {
        BezierPath value = *path;
        change("path", *m_path, value, true);
        return;
    }
    m_path = std::move(path);
    invalidateContent();
}

void ShapeLayer::setFillColor(std::optional<Color> color)
{
    if (m_fillColor == color)
        return;
    // Red to blue goes through change(), while none to blue or blue to none takes effect directly.
    if (color && m_fillColor) {
        change("fillColor", *m_fillColor, *color, true);
        return;
    }
    m_fillColor = color;
    invalidateContent();
}

void ShapeLayer::setStrokeColor(std::optional<Color> color)
{
    if (m_strokeColor == color)
        return;
    if (color && m_strokeColor) {
        change("strokeColor", *m_strokeColor, *color, true);
        return;
    }
    m_strokeColor = color;
    invalidateContent();
}

void ShapeLayer::setLineWidth(double width) { change("lineWidth", m_lineWidth, width, true); }
void ShapeLayer::setMiterLimit(double limit) { change("miterLimit", m_miterLimit, limit, true); }
void ShapeLayer::setLineDashPhase(double phase) { change("lineDashPhase", m_lineDashPhase, phase, true); }
// Stroke start and end are passed on unclamped; drawContent limits them to 0 to 1 when it strokes.
void ShapeLayer::setStrokeStart(double start) { change("strokeStart", m_strokeStart, start, true); }
void ShapeLayer::setStrokeEnd(double end) { change("strokeEnd", m_strokeEnd, end, true); }

void ShapeLayer::setLineCap(LineCap cap)
{
    // The exchange stores the new value and yields the old one, so the content is invalidated only
    // on a real difference.
    if (std::exchange(m_lineCap, cap) != cap)
        invalidateContent();
}

void ShapeLayer::setLineJoin(LineJoin join)
{
    if (std::exchange(m_lineJoin, join) != join)
        invalidateContent();
}

void ShapeLayer::setFillRule(FillRule rule)
{
    if (std::exchange(m_fillRule, rule) != rule)
        invalidateContent();
}

void ShapeLayer::setLineDashPattern(std::vector<double> pattern)
{
    if (m_lineDashPattern == pattern)
        return;
    m_lineDashPattern = std::move(pattern);
    invalidateContent();
}

std::optional<AnimatableValue> ShapeLayer::valueForKeyPath(std::string_view key) const
{
    // A missing path reads as no value, whereas a missing colour below reads as clear, so a reader
    // by key cannot tell an absent colour from a transparent one.
    if (key == "path")
        return m_path ? std::optional<AnimatableValue>(*m_path) : std::nullopt;
    if (key == "fillColor")
        return m_fillColor.value_or(Color::clear());
    if (key == "strokeColor")
        return m_strokeColor.value_or(Color::clear());
    if (key == "lineWidth")
        return m_lineWidth;
    if (key == "miterLimit")
        return m_miterLimit;
    if (key == "lineDashPhase")
        return m_lineDashPhase;
    if (key == "strokeStart")
        return m_strokeStart;
    if (key == "strokeEnd")
        return m_strokeEnd;
    return Layer::valueForKeyPath(key);
}

bool ShapeLayer::setValueForKeyPath(std::string_view key, const AnimatableValue& value)
{
    // Each branch checks the key and the value's type together. A known key with the wrong type,
    // such as a colour for lineWidth, falls through to the base class, whose answer is returned.
    auto number = numberOf(value);
    if (key == "path" && std::holds_alternative<BezierPath>(value))
        return setPath(std::get<BezierPath>(value)), true;
    if (key == "fillColor" && std::holds_alternative<Color>(value))
        return setFillColor(std::get<Color>(value)), true;
    if (key == "strokeColor" && std::holds_alternative<Color>(value))
        return setStrokeColor(std::get<Color>(value)), true;
    if (key == "lineWidth" && number)
        return setLineWidth(*number), true;
    if (key == "miterLimit" && number)
        return setMiterLimit(*number), true;
    if (key == "lineDashPhase" && number)
        return setLineDashPhase(*number), true;
    if (key == "strokeStart" && number)
        return setStrokeStart(*number), true;
    if (key == "strokeEnd" && number)
        return setStrokeEnd(*number), true;
    return Layer::setValueForKeyPath(key, value);
}

// A non-empty path counts as content even when neither colour is set.
bool ShapeLayer::hasContent() const { return Layer::hasContent() || (m_path && !m_path->isEmpty()); }

Rect ShapeLayer::contentExtent() const
{
    Rect extent = bounds();
    if (m_path && !m_path->isEmpty()) {
        // Half the line lies outside the path, a miter join adds two line widths for its points,
        // and 1 is spare. A width of 4 gives 2 + 8 + 1 = 11 with miter joins and 3 with others;
        // without a stroke it is 1.
        double outset = m_strokeColor ? m_lineWidth / 2 + (m_lineJoin == LineJoin::Miter ? m_lineWidth * 2 : 0) + 1 : 1;
        Rect drawn = m_path->bounds().insetBy(-outset, -outset);
        // Empty bounds are left out of the union, so a layer without a size reports just the area
        // around its path.
        extent = extent.isEmpty() ? drawn : extent.unionWith(drawn);
    }
    return extent;
}

void ShapeLayer::drawContent(GraphicsContext& context) const
{
    // Order sets the stacking: base content lowest, then the fill, then the stroke, whose inner
    // half covers the fill's edge.
    Layer::drawContent(context);
    if (!m_path || m_path->isEmpty())
        return;
    if (m_fillColor && m_fillColor->alpha > 0) {
        context.setFillColor(*m_fillColor);
        context.fill(*m_path, m_fillRule);
    }
    // Trimming affects the stroke alone; the fill above used the whole path. A range of 0.25 to
    // 1.5 strokes 0.25 to 1, and one whose end is not beyond its start strokes nothing.
    double start = std::clamp(m_strokeStart, 0.0, 1.0);
    double end = std::clamp(m_strokeEnd, 0.0, 1.0);
    if (!m_strokeColor || m_strokeColor->alpha <= 0 || m_lineWidth <= 0 || end <= start)
        return;
    // Restores the context on return, so the dash, cap and join settings do not carry over to
    // later drawing.
    GraphicsContext::StateSaver saver(context);
    context.setStrokeColor(*m_strokeColor);
    context.setLineWidth(m_lineWidth);
    context.setLineCap(m_lineCap);
    context.setLineJoin(m_lineJoin);
    context.setMiterLimit(m_miterLimit);
    if (!m_lineDashPattern.empty())
        context.setLineDash(m_lineDashPhase, m_lineDashPattern);
    // The full range strokes the path as it is, without building a trimmed one.
    if (start <= 0 && end >= 1)
        context.stroke(*m_path);
    else
        context.stroke(m_path->trimmed(start, end));
}

}
