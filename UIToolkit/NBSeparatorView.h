#pragma once

#include "Platform/UI/View.h"
#include "UIToolkit/NBViewOrigin.h"

#include <limits>
#include <memory>
#include <optional>

namespace plat {
class ShapeLayer;
}

/// A one-line separator drawn by its shape layer along the view's longer side, half the line width
/// in from its top edge (a wide view) or its left edge (a tall view). Dotted by default: dashes
/// `width` long with gaps of `dotsSpacing` (1.5 unless set; 0 draws a solid line). Stroked in
/// `color`, or in the tint colour when `color` is none (from the first tint change on).
class NBSeparatorView : public plat::View {
public:
    static std::shared_ptr<NBSeparatorView> create(const plat::Rect& frame = {});
    static std::shared_ptr<NBSeparatorView> createFromNib(const plat::Rect& frame = {});
    explicit NBSeparatorView(const plat::Rect& frame = {});

    const std::optional<plat::Color>& color() const { return m_color; }
    void setColor(std::optional<plat::Color> color);
    double width() const { return m_width; }
    void setWidth(double width);
    /// The gap of a dashed line; `unconfigured()` until set.
    double dotsSpacing() const { return m_dotsSpacing; }
    void setDotsSpacing(double spacing);
    static constexpr double unconfigured() { return std::numeric_limits<float>::max(); }

    std::shared_ptr<plat::ShapeLayer> shapeLayer() const;

    virtual void awakeFromNib() { setUp(); }
    void layoutSubviews() override;
    void tintColorDidChange() override;

protected:
    void setUp();

private:
    void applyLinePattern();
    void applyColor();

    std::optional<plat::Color> m_color;
    double m_width { 0 };
    double m_dotsSpacing { unconfigured() };
};
