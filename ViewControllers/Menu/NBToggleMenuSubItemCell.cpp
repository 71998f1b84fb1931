/*
 * Adds a value at the right of a sub-item row and a dotted line that fills the gap between title
 * and value. The value's measured width drives the layout: it sets the margin that the base class
 * leaves beside the title, and then where the value and the line go. The value's colour is kept
 * apart from the title's and is refreshed when the enabled flag, the disabled flag or the tint
 * changes.
 */
#include "ViewControllers/Menu/NBToggleMenuSubItemCell.h"

#include "Platform/UI/Label.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBSeparatorView.h"
#include "UIToolkit/NBShadowedHighlightLabel.h"

#include <cmath>

namespace {

constexpr double toggleSubItemRightInset = 14;
constexpr double toggleSubItemGap = 6;

}

std::shared_ptr<NBToggleMenuSubItemCell> NBToggleMenuSubItemCell::create(std::string reuseIdentifier)
{
    auto cell = std::make_shared<NBToggleMenuSubItemCell>(std::move(reuseIdentifier));
    cell->awakeFromNib();
    return cell;
}

NBToggleMenuSubItemCell::NBToggleMenuSubItemCell(std::string reuseIdentifier)
    : NBSimpleMenuSubItemCell(std::move(reuseIdentifier))
{
}

void NBToggleMenuSubItemCell::awakeFromNib()
{
    NBSimpleMenuSubItemCell::awakeFromNib();
    m_toggleValueLabel = plat::Label::create();
    m_toggleValueLabel->setFont(NBFont::mediumAppFontOfSize(13));
    m_toggleValueLabel->setTextAlignment(plat::TextAlignment::Right);
    m_toggleValueLabel->setShadowOffset({ 0, 0.5 });
    m_dottedSeparatorView = NBSeparatorView::create();
    m_dottedSeparatorView->setColor(plat::Color::fromRGB(1, 1, 1, 0.3));
    m_dottedSeparatorView->setWidth(1);
    contentView()->addSubview(m_dottedSeparatorView);
    contentView()->addSubview(m_toggleValueLabel);
    setMomentary(true);
    updateToggleValueColor();
}

void NBToggleMenuSubItemCell::setToggleValue(std::optional<std::string> value)
{
    m_toggleValue = std::move(value);
    m_toggleValueLabel->setText(m_toggleValue.value_or(""));
    // A longer or shorter value changes the title's width and the line's length, so all three are
    // placed again.
    setNeedsLayout();
}

void NBToggleMenuSubItemCell::setToggleValueEnabled(bool enabled)
{
    m_toggleValueEnabled = enabled;
    updateToggleValueColor();
}

void NBToggleMenuSubItemCell::setSelectionDisabled(bool disabled)
{
    // The base class recolours only the title and subtitle, so the value is updated separately.
    NBSimpleMenuSubItemCell::setSelectionDisabled(disabled);
    updateToggleValueColor();
}

void NBToggleMenuSubItemCell::tintColorDidChange()
{
    NBSimpleMenuSubItemCell::tintColorDidChange();
    if (m_toggleValueLabel)
        updateToggleValueColor();
}

void NBToggleMenuSubItemCell::updateToggleValueColor()
{
    if (!m_toggleValueLabel)
        return;
    const plat::Color plain = plat::Color::white();
    // Disabled takes precedence over an enabled value, matching the order used for the title.
    if (isSelectionDisabled()) {
        m_toggleValueLabel->setTextColor(plain.withAlpha(0.5));
        m_toggleValueLabel->setShadowColor(std::nullopt);
    } else if (m_toggleValueEnabled) {
        m_toggleValueLabel->setTextColor(tintColor());
        m_toggleValueLabel->setShadowColor(plat::Color::fromRGB(0, 0, 0, 0.3));
    } else {
        m_toggleValueLabel->setTextColor(plain);
        m_toggleValueLabel->setShadowColor(std::nullopt);
    }
}

double NBToggleMenuSubItemCell::valueWidth() const
{
    // Rounded up so that the text is not cut by a fraction of a point: 30.2 becomes 31.
    return m_toggleValueLabel ? std::ceil(m_toggleValueLabel->intrinsicContentSize().width) : 0;
}

double NBToggleMenuSubItemCell::titleRightMargin() const
{
    // For a value 31 wide the title stops 14 + 31 + 6 = 51 before the right edge.
    return toggleSubItemRightInset + valueWidth() + toggleSubItemGap;
}

void NBToggleMenuSubItemCell::layoutSubviews()
{
    // Must run first, because the title's frame is read below.
    NBSimpleMenuSubItemCell::layoutSubviews();
    const plat::Rect bounds = this->bounds();
    const double width = valueWidth();
    const plat::Rect title = titleLabel()->frame();
    const double labelHeight = 22;
    // Centres the value on the title, not on the row. Without a subtitle, a title frame 60 high
    // puts it at 19; with one, the title is itself 22 high and their tops agree.
    const double valueTop = title.minY() + (title.height() - labelHeight) / 2;
    m_toggleValueLabel->setFrame({ bounds.width() - toggleSubItemRightInset - width, valueTop, width, labelHeight });
    // The dotted line runs from the title's text to the value, its bottom 0.5 points under the
    // value's baseline.
    const double titleEnd = title.minX() + std::min(title.width(), std::ceil(titleLabel()->intrinsicContentSize().width)) + toggleSubItemGap;
    // In a row 320 wide with a value 31 wide, the value starts at 275 and the line ends at 269. A
    // title text 100 wide starts the line at 52 + 100 + 6 = 158.
    const double lineEnd = m_toggleValueLabel->frame().minX() - toggleSubItemGap;
    // The baseline is estimated from the font size: at 13 points it lies 4.68 below the label's
    // centre.
    const double baseline = valueTop + labelHeight / 2 + m_toggleValueLabel->font().pointSize() * 0.36;
    // A title that fills its frame leaves no gap, so the line is hidden and its width held at 0.
    m_dottedSeparatorView->setHidden(lineEnd <= titleEnd);
    m_dottedSeparatorView->setFrame({ titleEnd, baseline - 0.5, std::max(0.0, lineEnd - titleEnd), 1 });
}
