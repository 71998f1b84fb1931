/*
 * Builds an alert row, fills its texts and works out its height. The nib supplies a bare cell,
 * `awakeFromNib` adds the labels, and `configureForAlert` fills them. Measuring and showing both
 * go through `layoutTexts`, so a row gets the height its texts take up. Before `awakeFromNib` has
 * run there are no labels, and the functions that fill or place them return early.
 */
#include "ViewControllers/ForecastCards/Alerts/NBAlertsTableViewCell.h"

#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBSeparatorView.h"
#include "UIToolkit/NBTintedLabel.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NibRegistry.h"
#include "UIToolkit/NBFormatterFactory.h"

#include <algorithm>
#include <cmath>

namespace {

void registerAlertsCellNib()
{
    plat::NibRegistry::registerNib(NBAlertsTableViewCell::NibName, [](plat::Nib& nib) {
        auto cell = std::make_shared<NBAlertsTableViewCell>();
        nib.addTopLevelObject(cell);
    });
}

}

std::shared_ptr<NBAlertsTableViewCell> NBAlertsTableViewCell::create()
{
    // The comma expression gives the static a value, so the nib is registered once, at the first
    // call and before the load below.
    static const bool registered = (registerAlertsCellNib(), true);
    (void)registered;
    auto nib = plat::NibRegistry::load(NibName);
    return nib ? nib->firstTopLevelObject<NBAlertsTableViewCell>() : nullptr;
}

NBAlertsTableViewCell::NBAlertsTableViewCell()
    : plat::TableViewCell(Style::Default, ReuseIdentifier)
{
}

void NBAlertsTableViewCell::awakeFromNib()
{
    plat::TableViewCell::awakeFromNib();
    setBackgroundColor(plat::Color::clear());
    auto& content = contentView();
    content->setBackgroundColor(plat::Color::clear());

    m_alertLabel = NBTintedLabel::create();
    m_alertLabel->setUseShadow(false);
    m_alertLabel->setNumberOfLines(0);
    content->addSubview(m_alertLabel);
    m_summaryTextLabel = plat::Label::create();
    m_summaryTextLabel->setTextColor(plat::Color::white());
    m_summaryTextLabel->setNumberOfLines(0);
    content->addSubview(m_summaryTextLabel);
    m_fullAlertText = plat::Label::create();
    m_fullAlertText->setTextColor(plat::Color::white());
    m_fullAlertText->setNumberOfLines(0);
    content->addSubview(m_fullAlertText);
    // An invisible separator: the rows are parted by their spacing alone.
    m_dottedSeparatorView = NBSeparatorView::create();
    m_dottedSeparatorView->setColor(plat::Color::clear());
    content->addSubview(m_dottedSeparatorView);

    m_showingFullAlertText = false;
    // The handler holds a bare `this`, so the observation must not outlast the cell, which keeps
    // its token as a member.
    m_contentSizeObservation = plat::NotificationCenter::defaultCenter().addObserver(plat::Application::ContentSizeCategoryDidChangeNotification,
        [this](const plat::Notification&) { handleContentSizeNotification(); });
    setupFonts();
}

void NBAlertsTableViewCell::setupFonts()
{
    if (!m_alertLabel)
        return;
    m_alertLabel->setFont(NBFont::regularAppFontWithMinSize(17, 20, 23));
    m_fullAlertText->setFont(NBFont::regularAppFontWithMinSize(11, 14, 17));
    m_summaryTextLabel->setFont(NBFont::mediumAppFontWithMinSize(13, 16, 19));
    // Cached heights are compared by text and width, not by font. Without this reset an unchanged
    // text would keep the height of its old font.
    m_measuredTexts = {};
    setNeedsLayout();
}

void NBAlertsTableViewCell::handleContentSizeNotification()
{
    setupFonts();
    // The pointer leads into the cell's own `m_alert`, so the assignment in `configureForAlert`
    // has to work when source and target are the same object.
    configureForAlert(m_alert ? &*m_alert : nullptr);
}

void NBAlertsTableViewCell::configureForAlert(const NBAlert* alert)
{
    if (alert)
        m_alert = *alert;
    else
        m_alert.reset();
    if (!m_alertLabel)
        return;
    const auto* description = alert ? &alert->preferredDescription() : nullptr;
    // Two things can be missing, the alert itself or its description; both end in the
    // missing-value text.
    m_alertLabel->setText(description && *description ? **description : NBFormatterFactory::MissingValue);

    // An alert with no affected areas is treated like one whose first area has no texts.
    const NBAffectedArea* area = alert && !alert->affectedAreas().empty() ? &alert->affectedAreas().front() : nullptr;
    m_summaryTextLabel->setText(area && area->summary() ? *area->summary() : NBFormatterFactory::MissingValue);
    // A collapsed or missing full text becomes an empty string, which `layoutTexts` gives no
    // height and no gap.
    m_fullAlertText->setText(area && area->text() && m_showingFullAlertText ? *area->text() : std::string());
    setNeedsLayout();
}

void NBAlertsTableViewCell::prepareForReuse()
{
    plat::TableViewCell::prepareForReuse();
    // Only the flag is reset; the old texts stay until the next `configureForAlert`.
    m_showingFullAlertText = false;
}

double NBAlertsTableViewCell::layoutTexts(double width)
{
    if (!m_alertLabel)
        return 0;
    // A width of 320 leaves 290 for the texts; below 30 the result is held at 0.
    double textWidth = std::max(0.0, width - 2 * HorizontalInset);
    auto place = [&](plat::Label& label, MeasuredText& measured, double top) {
        // A fresh entry has width -1, which never equals a text width, so the first pass always
        // measures, even for an empty text.
        if (measured.width != textWidth || measured.text != label.text()) {
            measured.text = label.text();
            measured.width = textWidth;
            measured.height = measured.text.empty() ? 0 : std::ceil(label.sizeThatFits({ textWidth, 10000 }).height);
        }
        label.setFrame({ HorizontalInset, top, textWidth, measured.height });
        return measured.height;
    };
    double y = TopInset;
    y += place(*m_alertLabel, m_measuredTexts[0], y);
    y += Spacing;
    y += place(*m_summaryTextLabel, m_measuredTexts[1], y);
    // The full text is placed as if it followed the summary, but `y` moves on only if it has a
    // height. With a title of 24 and a summary of 20 the row needs 10 + 24 + 4 + 20 + 12 = 70; a
    // full text of 40 adds 4 + 40, giving 114.
    double full = place(*m_fullAlertText, m_measuredTexts[2], y + Spacing);
    if (full > 0)
        y += Spacing + full;
    y += BottomInset;
    // The separator lies in the last point of the bottom inset, so it adds no height.
    m_dottedSeparatorView->setFrame({ HorizontalInset, y - 1, textWidth, 1 });
    return y;
}

double NBAlertsTableViewCell::fittingHeightForWidth(double width)
{
    // Only the width matters to the result, so the old height can stay.
    setFrame({ 0, 0, width, frame().size.height });
    contentView()->setFrame({ 0, 0, width, frame().size.height });
    return layoutTexts(width);
}

void NBAlertsTableViewCell::layoutSubviews()
{
    plat::TableViewCell::layoutSubviews();
    layoutTexts(contentView()->bounds().size.width);
}
