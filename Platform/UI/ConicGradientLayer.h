#pragma once

#include "Platform/Graphics/BezierPath.h"
#include "Platform/UI/Layer.h"

#include <optional>
#include <vector>

namespace plat {

/// A layer painted with colours by angle about the centre of its bounds: `colors` at `locations`
/// (fractions of a turn, 0...1) starting at `startAngle` (radians clockwise from the +x axis, 0
/// by default) and running clockwise on screen. Empty
/// locations, or a count that differs from the colours', spread the colours evenly. Before the
/// first location the first colour holds, after the last the last one; between two stops the
/// colour blends with the angle.
///
/// `clipPath` (layer coordinates, with `clipFillRule`) limits what is painted, so a ring is a
/// circle with a smaller one appended under the even-odd rule. A setter that changes something
/// redraws at the next frame; `setNeedsDisplay` redraws on demand.
///
/// Main thread only.
class ConicGradientLayer : public Layer {
public:
    static std::shared_ptr<ConicGradientLayer> create();
    const char* kindName() const override { return "ConicGradientLayer"; }

    const std::vector<Color>& colors() const { return m_colors; }
    void setColors(std::vector<Color>);
    const std::vector<double>& locations() const { return m_locations; }
    void setLocations(std::vector<double>);
    const std::optional<BezierPath>& clipPath() const { return m_clipPath; }
    void setClipPath(std::optional<BezierPath>);
    FillRule clipFillRule() const { return m_clipFillRule; }
    void setClipFillRule(FillRule);
    /// Where the turn starts: a gradient that starts at 12 o'clock needs no turned layer, which
    /// costs far more to composite than an upright one.
    double startAngle() const { return m_startAngle; }
    void setStartAngle(double radians);

    /// The colour painted at `fraction` of a turn from the start angle (clockwise); none without
    /// colours.
    std::optional<Color> colorAtFraction(double fraction) const;

    void drawContent(GraphicsContext& context) const override;
    bool hasContent() const override { return Layer::hasContent() || !m_colors.empty(); }
    /// The clip path's box (and a pixel about it for the edge's smoothing) within the bounds: the
    /// kept bitmap holds only what can be painted.
    Rect contentExtent() const override;

protected:
    ConicGradientLayer() = default;
    ConicGradientLayer(const ConicGradientLayer&) = default;
    std::shared_ptr<Layer> makeCopy() const override;

private:
    struct Stop {
        double location;
        Color color;
    };
    /// The stops in drawing order: locations clamped into 0...1 and sorted (stable).
    std::vector<Stop> stops() const;

    std::vector<Color> m_colors;
    std::vector<double> m_locations;
    std::optional<BezierPath> m_clipPath;
    Rect m_clipBounds { Rect::null() };
    FillRule m_clipFillRule { FillRule::NonZero };
    double m_startAngle { 0 };
};

}
