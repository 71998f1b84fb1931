/*
 * Shows a weekday name in a label subview and draws the day-start dot itself, beneath it. The
 * anchor drives both parts: it decides how much height the label gets and where `drawRect` puts
 * the dot. A change of text size renews the label's font, while the static size method lets
 * callers measure a name without a view.
 */
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastDayLabelView.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/TextLayout.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Label.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBSkyLabel.h"

#include <algorithm>
#include <cmath>

std::shared_ptr<NBHourlyForecastDayLabelView> NBHourlyForecastDayLabelView::create(const plat::Rect& frame)
{
    // The handler holds the view weakly, since the notification centre would otherwise keep it
    // alive. The label is made here, after the constructor, and `placeLabel` relies on it being
    // there.
    auto view = std::shared_ptr<NBHourlyForecastDayLabelView>(new NBHourlyForecastDayLabelView(frame));
    std::weak_ptr<NBHourlyForecastDayLabelView> weakView = view;
    view->m_contentSizeObservation = plat::NotificationCenter::defaultCenter().addObserver(plat::Application::ContentSizeCategoryDidChangeNotification,
        [weakView](const plat::Notification&) {
            if (auto strong = weakView.lock())
                strong->updateFonts();
        });
    view->m_label = NBSkyLabel::create(view->bounds());
    view->m_label->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight);
    view->m_label->setBackgroundColor(plat::Color::clear());
    view->addSubview(view->m_label);
    view->updateFonts();
    return view;
}

NBHourlyForecastDayLabelView::NBHourlyForecastDayLabelView(const plat::Rect& frame)
    : CollectionReusableView(frame)
{
}

void NBHourlyForecastDayLabelView::setAnchorPoint(Anchor anchor)
{
    // Recycled views often get the same anchor again; that costs no layout or redraw. A real
    // change needs both, as the label's height and the dot depend on it.
    if (m_anchorPoint == anchor)
        return;
    m_anchorPoint = anchor;
    placeLabel();
    setNeedsDisplay();
}

void NBHourlyForecastDayLabelView::layoutSubviews()
{
    CollectionReusableView::layoutSubviews();
    placeLabel();
}

void NBHourlyForecastDayLabelView::placeLabel()
{
    auto frame = bounds();
    // A view 22 points high gives the name 17 when there is a dot; one lower than 5 gives it 0,
    // not a negative height.
    if (m_anchorPoint != Anchor::None)
        frame.size.height = std::max(0.0, frame.size.height - DotRoom);
    m_label->setFrame(frame);
}

std::string NBHourlyForecastDayLabelView::dayString() const
{
    return m_label->text();
}

void NBHourlyForecastDayLabelView::setDayString(const std::string& dayString)
{
    m_label->setText(dayString);
}

plat::Font NBHourlyForecastDayLabelView::labelFont()
{
    return NBFont::regularAppFontOfSize(14);
}

plat::Size NBHourlyForecastDayLabelView::sizeForDayString(const std::string& dayString)
{
    auto size = plat::TextLayout::measure(dayString, labelFont());
    // Rounded up so the name isn't cut off: 30.2 becomes 31. Room for the dot is not included.
    return { std::ceil(size.width), std::ceil(size.height) };
}

void NBHourlyForecastDayLabelView::updateFonts()
{
    m_label->setFont(labelFont());
}

void NBHourlyForecastDayLabelView::drawRect(const plat::Rect&, plat::GraphicsContext& context)
{
    // In a view 40 points wide the dot starts at x 0, 18 or 36 for left, centre or right.
    double x = 0;
    switch (m_anchorPoint) {
    case Anchor::Left:
        x = 0;
        break;
    case Anchor::Centre:
        x = bounds().size.width / 2 - DotSize / 2;
        break;
    case Anchor::Right:
        x = bounds().size.width - DotSize;
        break;
    case Anchor::None:
        return;
    }
    plat::GraphicsContext::StateSaver saver(context);
    context.setFillColor(plat::Color::white());
    context.fillEllipse({ x, bounds().size.height - DotSize, DotSize, DotSize });
}
