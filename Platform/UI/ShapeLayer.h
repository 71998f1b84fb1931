#pragma once

#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/UI/Layer.h"

#include <utility>
#include <vector>

namespace plat {

/// A layer that fills and strokes a path (in its own coordinates; the path may reach outside the
/// bounds). "strokeStart" and "strokeEnd" (fractions of the path's length) draw part of the
/// stroke; both, with "path", "fillColor", "strokeColor" and "lineWidth", animate.
class ShapeLayer : public Layer {
public:
    static std::shared_ptr<ShapeLayer> create();
    const char* kindName() const override { return "ShapeLayer"; }

    const std::optional<BezierPath>& path() const { return m_path; }
    void setPath(std::optional<BezierPath>);
    /// Default opaque black; none fills nothing.
    const std::optional<Color>& fillColor() const { return m_fillColor; }
    void setFillColor(std::optional<Color>);
    /// Default none: no stroke.
    const std::optional<Color>& strokeColor() const { return m_strokeColor; }
    void setStrokeColor(std::optional<Color>);
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double);
    LineCap lineCap() const { return m_lineCap; }
    void setLineCap(LineCap);
    LineJoin lineJoin() const { return m_lineJoin; }
    void setLineJoin(LineJoin);
    double miterLimit() const { return m_miterLimit; }
    void setMiterLimit(double);
    FillRule fillRule() const { return m_fillRule; }
    void setFillRule(FillRule);
    /// Dash lengths in points; empty draws a solid line.
    const std::vector<double>& lineDashPattern() const { return m_lineDashPattern; }
    void setLineDashPattern(std::vector<double>);
    double lineDashPhase() const { return m_lineDashPhase; }
    void setLineDashPhase(double);
    double strokeStart() const { return m_strokeStart; }
    void setStrokeStart(double);
    double strokeEnd() const { return m_strokeEnd; }
    void setStrokeEnd(double);

    std::optional<AnimatableValue> valueForKeyPath(std::string_view keyPath) const override;
    bool setValueForKeyPath(std::string_view keyPath, const AnimatableValue& value) override;
    void drawContent(GraphicsContext& context) const override;
    Rect contentExtent() const override;
    bool hasContent() const override;

protected:
    ShapeLayer() = default;
    ShapeLayer(const ShapeLayer&) = default;
    std::shared_ptr<Layer> makeCopy() const override;

private:
    std::optional<BezierPath> m_path;
    std::optional<Color> m_fillColor { Color::black() };
    std::optional<Color> m_strokeColor;
    double m_lineWidth { 1 };
    LineCap m_lineCap { LineCap::Butt };
    LineJoin m_lineJoin { LineJoin::Miter };
    double m_miterLimit { 10 };
    FillRule m_fillRule { FillRule::NonZero };
    std::vector<double> m_lineDashPattern;
    double m_lineDashPhase { 0 };
    double m_strokeStart { 0 };
    double m_strokeEnd { 1 };
};

}
