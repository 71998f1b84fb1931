/*
 * Draws one bar of a graph as a filled shape over a full-height background bar, with a small text
 * label riding on its top. Each height change goes through applyHeight, which moves the label and
 * asks for a redraw, whether it comes at once or step by step from a tween. At most one glide is
 * held at a time, and it is stopped before a new height, on reuse and on destruction.
 */
#include "ViewControllers/ForecastCards/Hourly/NBBarGraphCollectionViewCell.h"

#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/UI/Tween.h"
#include "Platform/UI/Label.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBSkyLabel.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {

constexpr double AccessoryLabelHeight = 14;

}

std::shared_ptr<NBBarGraphCollectionViewCell> NBBarGraphCollectionViewCell::create(const plat::Rect& frame)
{
    // The label is made after construction, so layoutSubviews has a null check for a call that
    // comes earlier.
    auto cell = std::shared_ptr<NBBarGraphCollectionViewCell>(new NBBarGraphCollectionViewCell(frame));
    cell->m_accessoryTextLabel = NBSkyLabel::create();
    cell->m_accessoryTextLabel->setTextAlignment(plat::TextAlignment::Center);
    cell->m_accessoryTextLabel->setBackgroundColor(plat::Color::clear());
    cell->m_accessoryTextLabel->setFont(NBFont::mediumAppFontOfSize(9));
    cell->addSubview(cell->m_accessoryTextLabel);
    cell->layoutSubviews();
    return cell;
}

NBBarGraphCollectionViewCell::NBBarGraphCollectionViewCell(const plat::Rect& frame)
    : CollectionViewCell(frame)
{
}

NBBarGraphCollectionViewCell::~NBBarGraphCollectionViewCell()
{
    stopGlide();
}

void NBBarGraphCollectionViewCell::setBarColor(const plat::Color& color)
{
    if (m_barColor == color)
        return;
    m_barColor = color;
    setNeedsDisplay();
}

void NBBarGraphCollectionViewCell::setBackgroundBarColor(const plat::Color& color)
{
    if (m_backgroundBarColor == color)
        return;
    m_backgroundBarColor = color;
    setNeedsDisplay();
}

void NBBarGraphCollectionViewCell::setBarHeight(double height, AnimationType type)
{
    // An older glide has to stop first, or its steps would keep overwriting the new height.
    stopGlide();
    m_targetHeight = height;
    if (type == AnimationType::Immediate) {
        applyHeight(height);
        return;
    }
    const double from = type == AnimationType::FromZero ? 0 : m_barHeight;
    // Shows the starting height at once; with FromZero the old height would otherwise stay until
    // the first step.
    applyHeight(from);
    // The bar is drawn, not a layer property, so the glide steps the height frame by frame. A
    // later height replaces it (the new glide starts from wherever the bar stands then).
    std::weak_ptr<NBBarGraphCollectionViewCell> weakCell = std::static_pointer_cast<NBBarGraphCollectionViewCell>(shared_from_this());
    m_glide = plat::Tween::start({ .from = from, .to = height, .duration = GlideDuration, .onStep = [weakCell](double value) {
        if (auto cell = weakCell.lock())
            cell->applyHeight(value);
    } });
}

void NBBarGraphCollectionViewCell::stopGlide()
{
    // The member is emptied before the removal, so a nested call finds nothing left to stop.
    if (auto glide = std::exchange(m_glide, nullptr))
        glide->remove();
}

void NBBarGraphCollectionViewCell::applyHeight(double height)
{
    if (m_barHeight == height)
        return;
    m_barHeight = height;
    layoutSubviews();
    setNeedsDisplay();
}

std::string NBBarGraphCollectionViewCell::accessoryText() const
{
    return m_accessoryTextLabel->text();
}

void NBBarGraphCollectionViewCell::setAccessoryText(const std::string& text)
{
    m_accessoryTextLabel->setText(text);
}

void NBBarGraphCollectionViewCell::prepareForReuse()
{
    CollectionViewCell::prepareForReuse();
    // Stopped before the height is cleared, so no late step raises the bar in a cell now used for
    // another item.
    stopGlide();
    m_targetHeight = 0;
    applyHeight(0);
    setAccessoryText("");
}

void NBBarGraphCollectionViewCell::layoutSubviews()
{
    CollectionViewCell::layoutSubviews();
    if (!m_accessoryTextLabel)
        return;
    // The value text rides just above the bar's top.
    const auto size = bounds().size;
    // In a cell 100 high with a bar of 40, the label starts at 100 - 40 - 14 = 46 and ends at the
    // bar's top. It is 4 points wider than the cell on both sides, giving text room on narrow
    // bars.
    m_accessoryTextLabel->setFrame({ -4, size.height - m_barHeight - AccessoryLabelHeight, size.width + 8, AccessoryLabelHeight });
}

void NBBarGraphCollectionViewCell::drawRect(const plat::Rect&, plat::GraphicsContext& context)
{
    const auto size = bounds().size;
    // Half the width makes the two rounded corners meet in a semicircle.
    const double radius = size.width / 2;
    const auto top = plat::RectCorner::TopLeft | plat::RectCorner::TopRight;
    plat::GraphicsContext::StateSaver saver(context);
    context.setFillColor(m_backgroundBarColor);
    context.fill(plat::BezierPath::roundedRect({ 0, 0, size.width, size.height }, top, { radius, radius }));
    // The bar reaches below the cell so a low bar shows only the upper part of its round top.
    context.clipToRect({ 0, 0, size.width, size.height });
    context.setFillColor(m_barColor);
    // With a cell 20 wide and 100 high, a bar of 6 is drawn from 94 to 194; the clip leaves the
    // top 6 points of its 10-point round cap.
    context.fill(plat::BezierPath::roundedRect({ 0, size.height - m_barHeight, size.width, size.height }, top, { radius, radius }));
}
