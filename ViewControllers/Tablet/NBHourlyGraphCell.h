#pragma once

#include "Platform/Graphics/Color.h"
#include "Platform/UI/TableViewCell.h"

#include <memory>

namespace plat {
class Label;
class LayoutConstraint;
class ShapeLayer;
class BezierPath;
}

/// One hour of the tablet's hourly graph: a thin line from the leading edge toward the hour's
/// temperature label, which stands `offsetConstraint`'s constant in from the trailing edge.
class NBHourlyGraphCell : public plat::TableViewCell {
public:
    static constexpr const char* ReuseIdentifier = "hourlyGraphCell";
    /// The line stops this far short of its label: run up to the label, it carries on in a
    /// negative value's minus at the same height, and "-1" reads as "1".
    static constexpr double LineGap = 4;

    /// A cell as the prototype makes it, awake.
    static std::shared_ptr<NBHourlyGraphCell> create();
    explicit NBHourlyGraphCell(std::string reuseIdentifier);

    const std::shared_ptr<plat::Label>& temperatureLabel() const { return m_temperatureLabel; }
    /// The label's inset from the cell's trailing edge.
    const std::shared_ptr<plat::LayoutConstraint>& offsetConstraint() const { return m_offsetConstraint; }
    const std::shared_ptr<plat::ShapeLayer>& lineShapeLayer() const { return m_lineShapeLayer; }
    plat::Color color() const { return m_color; }

    void awakeFromNib() override;
    void layoutSubviews() override;
    /// Makes the line's layer on first use and gives it the cell's bounds and `path`.
    void drawLine();
    /// From the leading edge, half way down, to `LineGap` short of the label's leading edge.
    plat::BezierPath path() const;

private:
    std::shared_ptr<plat::Label> m_temperatureLabel;
    std::shared_ptr<plat::LayoutConstraint> m_offsetConstraint;
    std::shared_ptr<plat::ShapeLayer> m_lineShapeLayer;
    plat::Color m_color { plat::Color::white() };
};
