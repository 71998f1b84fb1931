/*
 * Lays out the opened form of a day: the date and both bars with their values in a fixed left
 * column, and a day panel above a night panel on the right. It takes the date, bar and scale code
 * from NBDailyGraphCell but replaces its configuring and layout. configureViewForDailyForecast()
 * loads new panels into the two halves, layoutSubviews() measures them and sizes the halves, and
 * prepareForReuse() empties the halves before the row shows another day.
 */
#include "ViewControllers/Tablet/NBDailyGraphDetailCell.h"

#include "NBKit/Model/NBDailyForecast.h"
#include "UIToolkit/NBFormatterFactory.h"
#include "ViewControllers/Tablet/NBHalfDayDetailsView.h"

#include "Platform/UI/Label.h"
#include "Platform/UI/LayoutConstraint.h"

#include <algorithm>

namespace {

constexpr double DetailMargin = 20;
constexpr double DetailLeftColumn = 320;
constexpr double DetailPanelsLeft = 360;
constexpr double DetailValueWidth = 48;

// The panel the half holds, if any.
std::shared_ptr<NBHalfDayDetailsView> detailPanelIn(const std::shared_ptr<plat::View>& host)
{
    // A half is empty until the row is configured, and again after prepareForReuse().
    if (!host || host->subviews().empty())
        return nullptr;
    return std::dynamic_pointer_cast<NBHalfDayDetailsView>(host->subviews().front());
}

}

std::shared_ptr<NBDailyGraphDetailCell> NBDailyGraphDetailCell::create()
{
    auto cell = std::make_shared<NBDailyGraphDetailCell>();
    // build() comes first because buildDetail() hides labels and an icon that build() creates.
    cell->build();
    cell->buildDetail();
    return cell;
}

// The controller measures the panels with this same width when it picks the row's height, so text
// wraps alike there and in the row. A row of 1024 gives 1024 - 360 - 20 = 644.
double NBDailyGraphDetailCell::panelWidthForCellWidth(double cellWidth) { return std::max(0.0, cellWidth - DetailPanelsLeft - DetailMargin); }

void NBDailyGraphDetailCell::buildDetail()
{
    m_dayHalf = plat::View::create();
    m_nightHalf = plat::View::create();
    contentView()->addSubview(m_dayHalf);
    contentView()->addSubview(m_nightHalf);
    m_hi = makeLabel(17, false);
    m_lo = makeLabel(17, true);
    m_lo->setTextAlignment(plat::TextAlignment::Right);
    m_thermaraHi = makeLabel(13, false);
    m_thermaraLo = makeLabel(13, true);
    m_thermaraLo->setTextAlignment(plat::TextAlignment::Right);
    // The row's own labels have no place in an opened day.
    for (auto* unused : { &m_highLabel, &m_lowLabel, &m_forecastLabel, &m_precipLabel })
        (*unused)->setHidden(true);
    m_icon->setHidden(true);
}

std::shared_ptr<NBHalfDayDetailsView> NBDailyGraphDetailCell::dayPanel() const { return detailPanelIn(m_dayHalf); }
std::shared_ptr<NBHalfDayDetailsView> NBDailyGraphDetailCell::nightPanel() const { return detailPanelIn(m_nightHalf); }

// Adds panels without taking out earlier ones, so prepareForReuse() has to run between two days.
// The first layout pass gives placeBars() its container width; the last can measure the panels,
// which exist only by then.
void NBDailyGraphDetailCell::configureViewForDailyForecast(const NBDailyForecast& forecast, int max, int min)
{
    setNeedsLayout();
    layoutIfNeeded();
    showDate(forecast);
    m_hi->setText(degrees(NBFormatterFactory::wholeDegrees(forecast.temperature().maximum())));
    m_lo->setText(degrees(NBFormatterFactory::wholeDegrees(forecast.temperature().minimum())));
    m_thermaraHi->setText(degrees(NBFormatterFactory::wholeDegrees(forecast.thermaraTemperature().maximum())));
    m_thermaraLo->setText(degrees(NBFormatterFactory::wholeDegrees(forecast.thermaraTemperature().minimum())));
    placeBars(forecast, max, min);

    auto self = std::static_pointer_cast<NBDailyGraphDetailCell>(shared_from_this());
    auto day = NBHalfDayDetailsView::load(plat::InterfaceObject(self));
    auto night = NBHalfDayDetailsView::load();
    for (auto& [panel, host, isDay] : { std::tuple { day, m_dayHalf, true }, std::tuple { night, m_nightHalf, false } }) {
        // A panel that did not load leaves its half empty, and layoutSubviews() then gives that
        // half no height.
        if (!panel)
            continue;
        panel->configureWithForecast(forecast, isDay);
        // Pinned to every edge of its half.
        panel->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight);
        // The half may still have no height here. The resizing mask makes the panel follow when
        // the closing layout pass sizes the half.
        panel->setFrame(host->bounds());
        host->addSubview(panel);
    }
    setNeedsLayout();
    layoutIfNeeded();
}

void NBDailyGraphDetailCell::prepareForReuse()
{
    NBDailyGraphCell::prepareForReuse();
    for (auto* host : { &m_dayHalf, &m_nightHalf }) {
        // Walks a copy of the list, since removing a subview changes the original during the loop.
        for (auto& subview : std::vector((*host)->subviews()))
            subview->removeFromSuperview();
    }
}

void NBDailyGraphDetailCell::layoutSubviews()
{
    // Goes past NBDailyGraphCell's version on purpose: in a tall row that one would show the
    // hidden labels and icon again and move the graph container.
    CollectionViewCell::layoutSubviews();
    const plat::Rect bounds = this->bounds();
    m_dateLabel->setFrame({ { DetailMargin, 12 }, { DetailLeftColumn - DetailMargin, 22 } });
    m_seperator->setFrame({ { DetailMargin, bounds.height() - 1 }, { std::max(0.0, bounds.width() - 2 * DetailMargin), 1 } });
    // The bars under the date, with room for the values at both ends.
    m_graphContainer->setFrame({ { DetailMargin + DetailValueWidth + 6, 60 }, { DetailLeftColumn - 2 * (DetailValueWidth + 6), 60 } });
    layoutBars(22, 10, 10);
    auto ends = [&](const std::shared_ptr<plat::View>& bar, const std::shared_ptr<plat::Label>& low, const std::shared_ptr<plat::Label>& high) {
        plat::Rect frame = m_graphContainer->convertRectTo(bar->frame(), this);
        low->setFrame({ { frame.minX() - DetailValueWidth - 6, frame.midY() - 10 }, { DetailValueWidth, 20 } });
        high->setFrame({ { frame.maxX() + 6, frame.midY() - 10 }, { DetailValueWidth, 20 } });
        // Values follow their bar's visibility, which placeBars() sets, so a missing range leaves
        // no labels behind.
        low->setHidden(bar->isHidden());
        high->setHidden(bar->isHidden());
    };
    ends(m_temperatureBar, m_lo, m_hi);
    ends(m_thermaraBar, m_thermaraLo, m_thermaraHi);

    const double width = panelWidthForCellWidth(bounds.width());
    auto day = dayPanel();
    auto night = nightPanel();
    double dayHeight = day ? day->fittingHeightForWidth(width) : 0;
    double nightHeight = night ? night->fittingHeightForWidth(width) : 0;
    // With panels 200 and 180 tall the night half starts at 230 and ends at 410, the same sum the
    // controller uses for the row's height.
    m_dayHalf->setFrame({ { DetailPanelsLeft, 0 }, { width, dayHeight } });
    m_nightHalf->setFrame({ { DetailPanelsLeft, dayHeight + PanelGap }, { width, nightHeight } });
}
