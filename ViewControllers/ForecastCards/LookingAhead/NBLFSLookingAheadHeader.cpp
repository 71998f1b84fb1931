/*
 * Stacks three labels, a title, a wrapping summary and a caption, and works out how tall the stack
 * is. One routine, layoutLabels, both places the labels and returns the height, so measuring and
 * drawing cannot disagree. The labels are made by setup, which create runs right after
 * construction; until then measuring gives 0.
 */
#include "ViewControllers/ForecastCards/LookingAhead/NBLFSLookingAheadHeader.h"

#include "UIToolkit/NBFont.h"

#include "Platform/Foundation/Resources.h"
#include "Platform/UI/Label.h"

#include <algorithm>
#include <cmath>

namespace {

// The title starts below the location bar, which stays over the overlay.
constexpr double top = 62, titleHeight = 30, summaryGap = 8, captionGap = 24, captionHeight = 22, bottom = 6;

}

std::shared_ptr<NBLFSLookingAheadHeader> NBLFSLookingAheadHeader::create(const plat::Rect& frame)
{
    auto header = std::make_shared<NBLFSLookingAheadHeader>(frame);
    header->setup();
    return header;
}

NBLFSLookingAheadHeader::NBLFSLookingAheadHeader(const plat::Rect& frame)
    : plat::CollectionReusableView(frame)
{
}

void NBLFSLookingAheadHeader::setup()
{
    // The title label stands for all three, so a second call adds no duplicate labels.
    if (m_lookingAheadLabel)
        return;
    setBackgroundColor(plat::Color::clear());
    m_lookingAheadLabel = plat::Label::create();
    m_lookingAheadLabel->setFont(NBFont::stripElementTitleFont());
    m_lookingAheadLabel->setTextColor(plat::Color::white());
    m_lookingAheadLabel->setText(plat::resources::localizedString("LookingAhead"));
    addSubview(m_lookingAheadLabel);
    m_summaryTextLabel = plat::Label::create();
    m_summaryTextLabel->setFont(NBFont::lightAppFontWithMinSize(17, 20, 23));
    m_summaryTextLabel->setTextColor(plat::Color::white());
    m_summaryTextLabel->setNumberOfLines(0);
    addSubview(m_summaryTextLabel);
    m_affectedDaysLabel = plat::Label::create();
    m_affectedDaysLabel->setFont(NBFont::mediumAppFontOfSize(13));
    m_affectedDaysLabel->setText(plat::resources::localizedString("AffectedDays"));
    addSubview(m_affectedDaysLabel);
    // The caption gets its colour here, since the label did not exist at any earlier tint change.
    tintColorDidChange();
}

void NBLFSLookingAheadHeader::setForecastSummaryText(std::string text)
{
    m_forecastSummaryText = std::move(text);
    if (m_summaryTextLabel)
        m_summaryTextLabel->setText(m_forecastSummaryText);
    // A longer or shorter text moves the caption, so the frames have to be worked out again.
    setNeedsLayout();
}

void NBLFSLookingAheadHeader::tintColorDidChange()
{
    plat::CollectionReusableView::tintColorDidChange();
    // The caption is drawn in the page's tint.
    if (m_affectedDaysLabel)
        m_affectedDaysLabel->setTextColor(tintColor());
}

// With a width of 320 the labels are 290 wide. The summary starts at 62 + 30 + 8 = 100; if it
// needs 40, the caption starts at 164 and the result is 192. An empty summary takes no height but
// keeps both gaps, giving 152.
double NBLFSLookingAheadHeader::layoutLabels(double width) const
{
    if (!m_lookingAheadLabel)
        return 0;
    double textWidth = std::max(0.0, width - 2 * HorizontalInset);
    m_lookingAheadLabel->setFrame({ HorizontalInset, top, textWidth, titleHeight });
    double y = top + titleHeight + summaryGap;
    double summary = m_summaryTextLabel->text().empty() ? 0 : std::ceil(m_summaryTextLabel->sizeThatFits({ textWidth, 10000 }).height);
    m_summaryTextLabel->setFrame({ HorizontalInset, y, textWidth, summary });
    y += summary + captionGap;
    m_affectedDaysLabel->setFrame({ HorizontalInset, y, textWidth, captionHeight });
    return y + captionHeight + bottom;
}

double NBLFSLookingAheadHeader::fittingHeightForWidth(double width) const
{
    // Measuring also moves the labels, to the frames that belong to the width asked about.
    return layoutLabels(width);
}

void NBLFSLookingAheadHeader::layoutSubviews()
{
    plat::CollectionReusableView::layoutSubviews();
    layoutLabels(bounds().size.width);
}
