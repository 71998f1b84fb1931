/*
 * Builds the single-row cell and switches its label between two localized texts. create() loads
 * the cell from a nib registered in code, and awakeFromNib() makes the label, which the other
 * methods check for because they may run earlier. Text size changes arrive by notification and
 * refresh the font.
 */
#include "ViewControllers/ForecastCards/Alerts/NBNoAlertsTableViewCell.h"

#include "UIToolkit/NBFont.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NibRegistry.h"

namespace {

constexpr double horizontalInset = 15;

void registerNoAlertsCellNib()
{
    plat::NibRegistry::registerNib(NBNoAlertsTableViewCell::NibName, [](plat::Nib& nib) {
        nib.addTopLevelObject(std::make_shared<NBNoAlertsTableViewCell>());
    });
}

}

std::shared_ptr<NBNoAlertsTableViewCell> NBNoAlertsTableViewCell::create()
{
    // A static initializer runs once, so later calls skip the registration.
    static const bool registered = (registerNoAlertsCellNib(), true);
    (void)registered;
    auto nib = plat::NibRegistry::load(NibName);
    return nib ? nib->firstTopLevelObject<NBNoAlertsTableViewCell>() : nullptr;
}

NBNoAlertsTableViewCell::NBNoAlertsTableViewCell()
    : plat::TableViewCell(Style::Default, ReuseIdentifier)
{
}

void NBNoAlertsTableViewCell::awakeFromNib()
{
    plat::TableViewCell::awakeFromNib();
    setBackgroundColor(plat::Color::clear());
    contentView()->setBackgroundColor(plat::Color::clear());
    setSelectionStyle(SelectionStyle::None);
    m_noAlertsLabel = plat::Label::create();
    m_noAlertsLabel->setTextColor(plat::Color::white());
    m_noAlertsLabel->setNumberOfLines(2);
    contentView()->addSubview(m_noAlertsLabel);
    // Needs the label, and gives it a text before anyone reports an outcome.
    setAlertsUnavailable(false);
    // The handler captures a plain `this`, so the observation must end with the cell, which holds
    // its token.
    m_contentSizeObservation = plat::NotificationCenter::defaultCenter().addObserver(plat::Application::ContentSizeCategoryDidChangeNotification,
        [this](const plat::Notification&) { handleContentSizeNotification(); });
    // The notification reports only later changes, so the first font is set here.
    updateFonts();
}

void NBNoAlertsTableViewCell::setAlertsUnavailable(bool unavailable)
{
    m_alertsUnavailable = unavailable;
    if (m_noAlertsLabel)
        m_noAlertsLabel->setText(plat::resources::localizedString(unavailable ? UnavailableText : NoAlertsText));
}

void NBNoAlertsTableViewCell::updateFonts()
{
    if (m_noAlertsLabel)
        m_noAlertsLabel->setFont(NBFont::lightAppFontWithMinSize(13, 16, 19));
}

void NBNoAlertsTableViewCell::layoutSubviews()
{
    plat::TableViewCell::layoutSubviews();
    auto bounds = contentView()->bounds();
    // A 320-point row leaves 290 for the text; below 30 points the width stays 0 instead of
    // turning negative.
    if (m_noAlertsLabel)
        m_noAlertsLabel->setFrame({ horizontalInset, 0, std::max(0.0, bounds.size.width - 2 * horizontalInset), bounds.size.height });
}
