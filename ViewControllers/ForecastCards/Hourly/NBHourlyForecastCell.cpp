#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastCell.h"

#include "NBKit/Model/NBConditions.h"
#include "Platform/Graphics/AttributedString.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "UIToolkit/NBDateUtilities.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBFormatterFactory.h"
#include "UIToolkit/NBWeatherIconUtilities.h"
#include "UIToolkit/NBSkyLabel.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastExtremes.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastValueText.h"
#include "ViewControllers/ForecastCards/SelectionIndicator/NBCollectionSelectionIndicatorView.h"

namespace {

// The strip's indicator stands behind the selected hour, a cell of the same frame, so the icon is
// centred on the indicator's circle. The icon's art reaches about 1.2 times half its box from the
// centre (a cloud's rounded corners, a flake), so a 28-point box grown by the selected scale keeps
// it inside the 40-point circle.
constexpr double hourCellIconSize = 28;
constexpr double hourCellSelectedIconScale = 1.15;
// The value sits below the circle and keeps this far from its column's edges, so that two
// neighbours never touch, the selected hour's larger value included; a value too wide for that
// ("100%", "104°", "-40°") shrinks to fit.
constexpr double hourCellValueTop = 68;
constexpr double hourCellValueMargin = 3;
constexpr double hourCellValueMinimumScale = 0.5;

}

std::shared_ptr<plat::Label> NBHourlyForecastCell::timeLabel() const
{
    return m_timeLabel;
}

std::shared_ptr<plat::Label> NBHourlyForecastCell::weatherDataLabel() const
{
    return m_weatherDataLabel;
}

std::shared_ptr<NBHourlyForecastCell> NBHourlyForecastCell::create(const plat::Rect& frame)
{
    auto cell = std::shared_ptr<NBHourlyForecastCell>(new NBHourlyForecastCell(frame));
    const double width = frame.size.width;
    cell->m_timeLabel = NBSkyLabel::create({ 0, 4, width, 22 });
    cell->m_weatherIconImageView = plat::ImageView::create();
    const plat::Point circleCentre = NBCollectionSelectionHourlyIndicatorView::CircleFrame.center();
    cell->m_weatherIconImageView->setFrame(
        { circleCentre.x - hourCellIconSize / 2, circleCentre.y - hourCellIconSize / 2, hourCellIconSize, hourCellIconSize });
    cell->m_weatherDataLabel = NBSkyLabel::create(
        { hourCellValueMargin, hourCellValueTop, width - 2 * hourCellValueMargin, frame.size.height - hourCellValueTop });
    cell->m_weatherDataLabel->setAdjustsFontSizeToFitWidth(true);
    cell->m_weatherDataLabel->setMinimumScaleFactor(hourCellValueMinimumScale);
    for (const auto& label : { cell->m_timeLabel, cell->m_weatherDataLabel }) {
        label->setTextAlignment(plat::TextAlignment::Center);
        label->setBackgroundColor(plat::Color::clear());
    }
    cell->contentView()->addSubview(cell->m_timeLabel);
    cell->contentView()->addSubview(cell->m_weatherIconImageView);
    cell->contentView()->addSubview(cell->m_weatherDataLabel);
    return cell;
}

NBHourlyForecastCell::NBHourlyForecastCell(const plat::Rect& frame)
    : CollectionViewCell(frame)
{
}

void NBHourlyForecastCell::configureForTime(std::optional<plat::Date> time, std::optional<plat::TimeZone> timeZone, std::uint32_t cellType,
    const NBConditions& hour)
{
    m_time = time;
    m_timeZone = std::move(timeZone);
    m_cellType = cellType;
    m_weatherIconImageView->setImage(NBWeatherIconUtilities::imageForWeatherIcon(hour.weatherIcon()));
    m_weatherDataText = NBHourlyForecastValueText::weatherDataText(hour, cellType);
    setContentStateSelected(false);
}

void NBHourlyForecastCell::setSelected(bool selected)
{
    CollectionViewCell::setSelected(selected);
    plat::AnimationOptions options;
    options.transitionCrossDissolve = true;
    plat::View::transition(*this, SelectionFadeDuration, options, [this, selected] { setContentStateSelected(selected); });
}

void NBHourlyForecastCell::setContentStateSelected(bool selected)
{
    // The look follows the cell's own selection; the argument only styles the time.
    const bool highlighted = isSelected();
    const double alpha = highlighted ? 1.0 : 0.7;
    m_weatherIconImageView->setAlpha(alpha);
    // A text faded with its alpha fades its halo with it: the halo looks again.
    for (const auto& label : { m_timeLabel, m_weatherDataLabel }) {
        label->setAlpha(alpha);
        label->updateHalo();
    }
    m_weatherIconImageView->setTransform(
        highlighted ? plat::AffineTransform::makeScale(hourCellSelectedIconScale, hourCellSelectedIconScale) : plat::AffineTransform::identity());
    const auto font = highlighted ? NBFont::mediumAppFontOfSize(30) : NBFont::regularAppFontOfSize(25);

    if (m_weatherDataText) {
        if (m_cellType == NBHourlyForecastExtremes::Precipitation) {
            plat::AttributedString text(*m_weatherDataText, plat::TextAttributes { .font = font, .foregroundColor = plat::Color::white(), .kern = -0.5 });
            text.append("%", plat::TextAttributes { .font = font.withSize(font.pointSize() / 2), .foregroundColor = plat::Color::white() });
            m_weatherDataLabel->setAttributedText(text);
        } else if (m_cellType <= NBHourlyForecastExtremes::Thermara) {
            m_weatherDataLabel->setAttributedText(plat::AttributedString(*m_weatherDataText, plat::TextAttributes { .font = font, .foregroundColor = plat::Color::white(), .kern = -0.5 }));
        }
    }
    m_timeLabel->setAttributedText(timeAttributedString(m_time, m_timeZone, selected));
}

plat::AttributedString NBHourlyForecastCell::timeAttributedString(std::optional<plat::Date> date, const std::optional<plat::TimeZone>& timeZone, bool selected)
{
    if (!date)
        return {};
    const auto font = selected ? NBFont::mediumAppFontOfSize(18) : NBFont::regularAppFontOfSize(16);
    auto text = NBDateUtilities::friendlyHourOfDayStringFromDate(*date, timeZone);
    if (nb_characterCount(text) > 5)
        text = NBFormatterFactory::shared24HourTimeOfDayFormatterForTimeZone(timeZone).format(*date);
    double baselineOffset = 0;
    return NBDateUtilities::attributedStringByFormattingTimeString(text, plat::TextAttributes { .font = font, .foregroundColor = plat::Color::white() }, false, &baselineOffset);
}
