/*
 * Draws a title with an optional subtitle, and also serves as a heading when created with the
 * heading reuse identifier. create() must be used so that awakeFromNib() builds the labels before
 * a setter touches them. The flags for tinted and disabled rows meet in updateTitleColor(), which
 * sets the normal and highlighted colours together; a touch then only switches the label between
 * them. Layout depends on whether there is a subtitle.
 */
#include "ViewControllers/Menu/NBSimpleMenuSubItemCell.h"

#include "Platform/UI/Label.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBShadowedHighlightLabel.h"

namespace {

constexpr double subItemTitleX = 52;
constexpr double subItemHeadingX = 16;
constexpr double subItemTitleHeight = 22;
constexpr double subItemSubtitleHeight = 15;

plat::Color subItemShadowColor() { return plat::Color::fromRGB(0, 0, 0, 0.3); }

}

std::shared_ptr<NBSimpleMenuSubItemCell> NBSimpleMenuSubItemCell::create(std::string reuseIdentifier)
{
    auto cell = std::make_shared<NBSimpleMenuSubItemCell>(std::move(reuseIdentifier));
    cell->awakeFromNib();
    return cell;
}

NBSimpleMenuSubItemCell::NBSimpleMenuSubItemCell(std::string reuseIdentifier)
    : NBMenuItemCell(std::move(reuseIdentifier))
{
}

bool NBSimpleMenuSubItemCell::isHeading() const
{
    // The reuse identifier doubles as the row's kind, so it decides the font and the left edge as
    // well as reuse.
    return reuseIdentifier() == HeadingReuseIdentifier;
}

double NBSimpleMenuSubItemCell::titleX() const
{
    return isHeading() ? subItemHeadingX : subItemTitleX;
}

void NBSimpleMenuSubItemCell::awakeFromNib()
{
    NBMenuItemCell::awakeFromNib();
    setCellSeparatorColor(plat::Color::clear());
    m_titleLabel = NBShadowedHighlightLabel::create();
    m_titleLabel->setFont(isHeading() ? NBFont::mediumAppFontOfSize(12) : NBFont::lightAppFontOfSize(17));
    m_titleLabel->setHighlightedShadowOffset({ 0, 0.5 });
    // Both states share one offset, so the shadow does not shift when the highlight changes.
    m_titleLabel->setShadowOffset(m_titleLabel->highlightedShadowOffset());
    m_subtitleLabel = plat::Label::create();
    m_subtitleLabel->setFont(NBFont::lightAppFontOfSize(12));
    contentView()->addSubview(m_titleLabel);
    contentView()->addSubview(m_subtitleLabel);
    // Must come last: it writes to both labels without checking them.
    updateTitleColor();
}

void NBSimpleMenuSubItemCell::setTitleString(std::optional<std::string> title)
{
    m_titleString = std::move(title);
    m_titleLabel->setText(m_titleString.value_or(""));
}

void NBSimpleMenuSubItemCell::setSubtitleString(std::optional<std::string> subtitle)
{
    m_subtitleString = std::move(subtitle);
    m_subtitleLabel->setText(m_subtitleString.value_or(""));
    // Gaining or losing a subtitle moves the title, so the row is laid out again. A new title
    // needs no layout, as its frame does not depend on its text.
    setNeedsLayout();
}

void NBSimpleMenuSubItemCell::setTitleTinted(bool tinted)
{
    m_titleTinted = tinted;
    updateTitleColor();
}

void NBSimpleMenuSubItemCell::setSelectionDisabled(bool disabled)
{
    m_selectionDisabled = disabled;
    updateTitleColor();
}

void NBSimpleMenuSubItemCell::tintColorDidChange()
{
    NBMenuItemCell::tintColorDidChange();
    // The tint may change before awakeFromNib() has made the labels.
    if (m_titleLabel)
        updateTitleColor();
}

void NBSimpleMenuSubItemCell::updateTitleColor()
{
    const plat::Color white = plat::Color::white();
    // The second line is fainter than the first.
    m_subtitleLabel->setTextColor(white.withAlpha(0.6));
    // Disabled is tested first and so wins over tinted. Both states get the same faded colour, so
    // a touch does not alter the title.
    if (m_selectionDisabled) {
        const plat::Color faded = white.withAlpha(0.5);
        m_titleLabel->setTextColor(faded);
        m_titleLabel->setHighlightedTextColor(faded);
        m_titleLabel->setShadowColor(std::nullopt);
        m_titleLabel->setHighlightedShadowColor(std::nullopt);
    } else if (m_titleTinted) {
        // This branch and the next mirror each other: the shadow goes with whichever state uses
        // the tint colour, and the white state has none.
        m_titleLabel->setTextColor(tintColor());
        m_titleLabel->setShadowColor(subItemShadowColor());
        m_titleLabel->setHighlightedTextColor(white);
        m_titleLabel->setHighlightedShadowColor(std::nullopt);
    } else {
        m_titleLabel->setTextColor(white);
        m_titleLabel->setShadowColor(std::nullopt);
        m_titleLabel->setHighlightedTextColor(tintColor());
        m_titleLabel->setHighlightedShadowColor(subItemShadowColor());
    }
}

void NBSimpleMenuSubItemCell::updateHighlightedState()
{
    if (!m_titleLabel)
        return;
    m_titleLabel->setHighlighted(isHighlightedOrSelected());
}

void NBSimpleMenuSubItemCell::layoutSubviews()
{
    NBMenuItemCell::layoutSubviews();
    const plat::Rect bounds = this->bounds();
    const double width = std::max(0.0, bounds.width() - titleX() - titleRightMargin());
    // An empty subtitle counts as none, so it does not push the title up.
    const bool hasSubtitle = m_subtitleString && !m_subtitleString->empty();
    m_subtitleLabel->setHidden(!hasSubtitle);
    if (!hasSubtitle) {
        m_titleLabel->setFrame({ titleX(), 0, width, bounds.height() });
        return;
    }
    // Centres the two lines as one block. In a row 60 high, top is (60 - 22 - 15) / 2 = 11.5, so
    // the title spans 11.5 to 33.5 and the subtitle 33.5 to 48.5.
    const double top = (bounds.height() - subItemTitleHeight - subItemSubtitleHeight) / 2;
    m_titleLabel->setFrame({ titleX(), top, width, subItemTitleHeight });
    m_subtitleLabel->setFrame({ titleX(), top + subItemTitleHeight, width, subItemSubtitleHeight });
}
