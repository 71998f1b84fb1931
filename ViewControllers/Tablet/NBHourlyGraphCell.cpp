/*
 * Lays out and draws one row of the hourly graph from the label's text and the offset constraint's
 * constant. The constraint is only a record of the inset: the layout and the line's path both read
 * its constant and do the arithmetic themselves, so the two agree as long as they use the same
 * terms. Nothing here watches either value, so a cell that is given a new text or inset needs
 * another layout pass to show it.
 */
#include "ViewControllers/Tablet/NBHourlyGraphCell.h"

#include "UIToolkit/NBFont.h"
#include "ViewControllers/Tablet/NBNowTemperatureView.h"

#include "Platform/Graphics/BezierPath.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/ShapeLayer.h"

#include <algorithm>

std::shared_ptr<NBHourlyGraphCell> NBHourlyGraphCell::create()
{
    auto cell = std::make_shared<NBHourlyGraphCell>(ReuseIdentifier);
    cell->m_temperatureLabel = plat::Label::create();
    cell->m_temperatureLabel->setFont(NBFont::lightAppFontOfSize(15));
    cell->contentView()->addSubview(cell->m_temperatureLabel);
    cell->m_offsetConstraint = plat::LayoutConstraint::create({ .firstItem = cell->contentView(),
        .firstAttribute = plat::LayoutAttribute::Trailing,
        .secondItem = cell->m_temperatureLabel,
        .secondAttribute = plat::LayoutAttribute::Trailing,
        .constant = 15 });
    // Comes last because waking styles the label and draws a line whose length depends on both the
    // label and the constraint.
    cell->awakeFromNib();
    return cell;
}

NBHourlyGraphCell::NBHourlyGraphCell(std::string reuseIdentifier)
    : plat::TableViewCell(Style::Default, std::move(reuseIdentifier))
{
}

void NBHourlyGraphCell::awakeFromNib()
{
    TableViewCell::awakeFromNib();
    // Set before the line is drawn, as the layer takes its colours only once, when it is made.
    m_color = plat::Color::white();
    drawLine();
    setBackgroundColor(plat::Color::clear());
    setSelectionStyle(SelectionStyle::None);
    if (m_temperatureLabel) {
        m_temperatureLabel->setTextColor(m_color);
        // The values reach far right and low, over the palest part of the frosted picture.
        NBNowTemperatureView::keepLegibleOverBackground(*m_temperatureLabel);
    }
}

void NBHourlyGraphCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    if (m_temperatureLabel) {
        plat::Size size = m_temperatureLabel->intrinsicContentSize();
        plat::Rect bounds = this->bounds();
        double inset = m_offsetConstraint ? m_offsetConstraint->constant() : 0;
        m_temperatureLabel->setFrame({ { bounds.width() - size.width - inset, (bounds.height() - size.height) / 2 }, size });
    }
    // A new width, text or inset moves the line's end, so the path is made again on each pass.
    drawLine();
}

void NBHourlyGraphCell::drawLine()
{
    if (!m_lineShapeLayer) {
        m_lineShapeLayer = plat::ShapeLayer::create();
        m_lineShapeLayer->setStrokeColor(m_color);
        m_lineShapeLayer->setFillColor(m_color);
        m_lineShapeLayer->setLineWidth(1.0);
        layer()->addSublayer(m_lineShapeLayer);
    }
    m_lineShapeLayer->setFrame(bounds());
    m_lineShapeLayer->setBounds(bounds());
    m_lineShapeLayer->setPath(path());
}

plat::BezierPath NBHourlyGraphCell::path() const
{
    plat::Rect bounds = this->bounds();
    double labelWidth = m_temperatureLabel ? m_temperatureLabel->intrinsicContentSize().width : 0;
    double inset = m_offsetConstraint ? m_offsetConstraint->constant() : 0;
    plat::BezierPath line;
    line.moveTo({ 0, bounds.height() / 2 });
    // In a cell 700 wide with a label 30 wide and an inset of 15, the line ends at 700 - 30 - 15 -
    // 4 = 651. Where the label and inset leave no room, the end is held at 0 and the line has no
    // length.
    line.lineTo({ std::max(0.0, bounds.width() - labelWidth - inset - LineGap), bounds.height() / 2 });
    return line;
}
