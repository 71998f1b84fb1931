#pragma once

#include "Platform/UI/Layer.h"

#include <utility>
#include <vector>

namespace plat {

/// A layer filled with a gradient across its bounds: `colors` at `locations` (0...1, spread evenly
/// when empty) from `startPoint` to `endPoint`, unit points of the bounds. Axial by default;
/// radial runs from the start point outwards to the end point's distance. Used as a fading mask
/// as often as a fill.
class GradientLayer : public Layer {
public:
    enum class Type { Axial, Radial };

    static std::shared_ptr<GradientLayer> create();
    const char* kindName() const override { return "GradientLayer"; }

    const std::vector<Color>& colors() const { return m_colors; }
    void setColors(std::vector<Color>);
    const std::vector<double>& locations() const { return m_locations; }
    void setLocations(std::vector<double>);
    Point startPoint() const { return m_startPoint; }
    void setStartPoint(Point);
    Point endPoint() const { return m_endPoint; }
    void setEndPoint(Point);
    Type type() const { return m_type; }
    void setType(Type);

    std::optional<AnimatableValue> valueForKeyPath(std::string_view keyPath) const override;
    bool setValueForKeyPath(std::string_view keyPath, const AnimatableValue& value) override;
    void drawContent(GraphicsContext& context) const override;
    bool hasContent() const override { return Layer::hasContent() || !m_colors.empty(); }

protected:
    GradientLayer() = default;
    GradientLayer(const GradientLayer&) = default;
    std::shared_ptr<Layer> makeCopy() const override;

private:
    std::vector<Color> m_colors;
    std::vector<double> m_locations;
    Point m_startPoint { 0.5, 0 };
    Point m_endPoint { 0.5, 1 };
    Type m_type { Type::Axial };
};

}
