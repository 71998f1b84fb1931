/*
 * Shows a single localized label in a collection-view row and keeps its look in step with the
 * row's touch and selection state. `create` builds the label after construction, and the
 * highlight, selection, layout and font methods rely on it being there.
 */
#include "ViewControllers/ForecastCards/Daily/NBToggleNumberOfDaysCell.h"

#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBTintedLabel.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/UI/Application.h"

std::shared_ptr<NBToggleNumberOfDaysCell> NBToggleNumberOfDaysCell::create(const plat::Rect& frame)
{
    auto cell = std::make_shared<NBToggleNumberOfDaysCell>(frame);
    cell->build();
    return cell;
}

NBToggleNumberOfDaysCell::NBToggleNumberOfDaysCell(const plat::Rect& frame)
    : plat::CollectionViewCell(frame)
{
}

void NBToggleNumberOfDaysCell::build()
{
    setBackgroundColor(plat::Color::clear());
    m_label = NBTintedLabel::create();
    m_label->setUseShadow(false);
    // It lies on the sky, as the card's title does.
    m_label->setKeepsHalo(true);
    m_label->setText(plat::resources::localizedString("ViewMore_LessDays"));
    contentView()->addSubview(m_label);
    m_contentSizeObservation = plat::NotificationCenter::defaultCenter().addObserver(plat::Application::ContentSizeCategoryDidChangeNotification,
        [this](const plat::Notification&) { updateFonts(); });
    updateFonts();
}

void NBToggleNumberOfDaysCell::updateFonts() { m_label->setFont(NBFont::regularAppFontWithMinSize(13, 16, 19)); }

void NBToggleNumberOfDaysCell::setHighlighted(bool highlighted)
{
    // The base class stores the state first, since `updateLabel` reads it back.
    plat::CollectionViewCell::setHighlighted(highlighted);
    updateLabel();
}

void NBToggleNumberOfDaysCell::setSelected(bool selected)
{
    plat::CollectionViewCell::setSelected(selected);
    updateLabel();
}

// Either state lights the label, so a selected row stays lit when the touch ends.
void NBToggleNumberOfDaysCell::updateLabel() { m_label->setHighlighted(isHighlighted() || isSelected()); }

void NBToggleNumberOfDaysCell::layoutSubviews()
{
    plat::CollectionViewCell::layoutSubviews();
    auto size = bounds().size;
    // Insets of 15 on both sides: a row 320 wide gives the label 290, and one of 30 or less gives
    // it no width.
    m_label->setFrame({ 15, 0, std::max(0.0, size.width - 30), size.height });
}
