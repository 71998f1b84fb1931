/*
 * Builds and draws a menu row with an icon and a title. create() constructs the cell and then
 * calls awakeFromNib(), which makes the subviews; the setters use them unchecked, so they need
 * that call first. Each setter keeps its value and passes it to its view, while tint and highlight
 * changes both end in updateIconImageViewTint().
 */
#include "ViewControllers/Menu/NBSimpleMenuItemCell.h"

#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "UIToolkit/NBFont.h"

namespace {

constexpr double simpleMenuIconX = 16;
constexpr double simpleMenuIconSide = 22;
constexpr double simpleMenuTitleX = 52;

}

std::shared_ptr<NBSimpleMenuItemCell> NBSimpleMenuItemCell::create(std::string reuseIdentifier)
{
    auto cell = std::make_shared<NBSimpleMenuItemCell>(std::move(reuseIdentifier));
    cell->awakeFromNib();
    return cell;
}

NBSimpleMenuItemCell::NBSimpleMenuItemCell(std::string reuseIdentifier)
    : NBMenuItemCell(std::move(reuseIdentifier))
{
}

void NBSimpleMenuItemCell::awakeFromNib()
{
    NBMenuItemCell::awakeFromNib();
    m_iconImageView = plat::ImageView::create();
    m_label = plat::Label::create();
    m_label->setFont(NBFont::lightAppFontOfSize(20));
    m_label->setTextColor(plat::Color::white());
    m_label->setHighlightedTextColor(tintColor());
    contentView()->addSubview(m_iconImageView);
    contentView()->addSubview(m_label);
    setCellSeparatorColor(plat::Color::fromRGB(0, 0, 0, 0.1));
    // Gives the icon its first colour, which would otherwise wait for a tint or highlight change.
    updateIconImageViewTint();
}

void NBSimpleMenuItemCell::setTitleString(std::optional<std::string> title)
{
    m_titleString = std::move(title);
    m_label->setText(m_titleString.value_or(""));
}

void NBSimpleMenuItemCell::setIconImage(std::shared_ptr<const plat::Image> image)
{
    m_iconImage = std::move(image);
    m_iconImageView->setImage(m_iconImage);
}

void NBSimpleMenuItemCell::layoutSubviews()
{
    NBMenuItemCell::layoutSubviews();
    const plat::Rect bounds = this->bounds();
    m_iconImageView->setFrame({ simpleMenuIconX, (bounds.height() - simpleMenuIconSide) / 2, simpleMenuIconSide, simpleMenuIconSide });
    // A row 320 wide with a margin of 10 leaves the title 320 - 52 - 10 = 258. A row too narrow
    // for both gets width 0, not a negative one.
    m_label->setFrame({ simpleMenuTitleX, 0, std::max(0.0, bounds.width() - simpleMenuTitleX - titleRightMargin()), bounds.height() });
}

void NBSimpleMenuItemCell::tintColorDidChange()
{
    NBMenuItemCell::tintColorDidChange();
    // The label is created after the icon view, so a label that exists means both views can be
    // used.
    if (!m_label)
        return;
    m_label->setHighlightedTextColor(tintColor());
    updateIconImageViewTint();
}

void NBSimpleMenuItemCell::updateHighlightedState()
{
    if (!m_label)
        return;
    m_label->setHighlighted(isHighlightedOrSelected());
    updateIconImageViewTint();
}

void NBSimpleMenuItemCell::updateIconImageViewTint()
{
    m_iconImageView->setTintColor(isHighlightedOrSelected() ? tintColor() : plat::Color::white());
}
