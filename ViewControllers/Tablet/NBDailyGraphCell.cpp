/*
 * Draws one day as a row, with texts and an icon on the left and two horizontal bars on a
 * temperature scale that the caller supplies. create() builds the subviews,
 * configureViewForDailyForecast() fills them for a day, and layoutSubviews() gives them their
 * frames. The bars pass through two stages: placeBars() turns temperatures into insets kept as the
 * constants of four constraints, and layoutBars() reads those constants back to compute frames.
 * The row's height decides between the open and the collapsed look, so the row needs its size
 * before it is given its day.
 */
#include "ViewControllers/Tablet/NBDailyGraphCell.h"

#include "NBKit/Model/NBDailyForecast.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBFormatterFactory.h"
#include "UIToolkit/NBWeatherIconUtilities.h"

#include "Platform/Foundation/DateFormatter.h"
#include "Platform/Graphics/AttributedString.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/LayoutConstraint.h"

#include <algorithm>
#include <cmath>

namespace {

// In a row 1024 points wide the graph gets 1024 - 330 - 70 = 624 points. The room on the right
// takes the high label: a gap of 6 and 48 points of text.
constexpr double DailyRowMargin = 20;
constexpr double DailyRowGraphLeft = 330;
constexpr double DailyRowGraphRightRoom = 70;
constexpr double DailyBarLabelWidth = 48;

}

std::shared_ptr<NBDailyGraphCell> NBDailyGraphCell::create()
{
    // The constructor leaves the subview pointers null and build() fills them, so build() has to
    // run before the cell is configured or laid out.
    auto cell = std::make_shared<NBDailyGraphCell>();
    cell->build();
    return cell;
}

NBDailyGraphCell::NBDailyGraphCell()
    : plat::CollectionViewCell({ { 0, 0 }, { 1024, 150 } })
{
}

std::shared_ptr<plat::Label> NBDailyGraphCell::makeLabel(double size, bool light)
{
    auto label = plat::Label::create();
    label->setFont(light ? NBFont::lightAppFontOfSize(size) : NBFont::regularAppFontOfSize(size));
    label->setTextColor(plat::Color::white());
    contentView()->addSubview(label);
    return label;
}

void NBDailyGraphCell::build()
{
    setClipsToBounds(true);
    auto constraint = [](const std::shared_ptr<plat::View>& container, plat::LayoutAttribute attribute) {
        return plat::LayoutConstraint::create({ .firstItem = container, .firstAttribute = attribute, .constant = 0 });
    };
    m_graphContainer = plat::View::create();
    contentView()->addSubview(m_graphContainer);
    m_thermaraBar = plat::View::create();
    m_thermaraBar->setBackgroundColor(plat::Color::fromWhite(1, 0.35));
    m_thermaraBar->layer()->setCornerRadius(3);
    m_graphContainer->addSubview(m_thermaraBar);
    m_temperatureBar = plat::View::create();
    m_temperatureBar->setBackgroundColor(plat::Color::fromWhite(1, 0.85));
    m_temperatureBar->layer()->setCornerRadius(5);
    m_graphContainer->addSubview(m_temperatureBar);
    // These four carry the bars' insets from placeBars(), which writes their constants, to
    // layoutBars(), which computes the frames from them.
    m_loTemp = constraint(m_graphContainer, plat::LayoutAttribute::Leading);
    m_hiTemp = constraint(m_graphContainer, plat::LayoutAttribute::Trailing);
    m_loThermara = constraint(m_graphContainer, plat::LayoutAttribute::Leading);
    m_hiThermara = constraint(m_graphContainer, plat::LayoutAttribute::Trailing);
    m_dateLabel = makeLabel(15, true);
    m_highLabel = makeLabel(17, false);
    m_lowLabel = makeLabel(17, true);
    m_lowLabel->setTextAlignment(plat::TextAlignment::Right);
    m_forecastLabel = makeLabel(14, true);
    m_forecastLabel->setNumberOfLines(2);
    m_precipLabel = makeLabel(14, false);
    m_icon = plat::ImageView::create();
    m_icon->setContentMode(plat::ContentMode::ScaleAspectFit);
    contentView()->addSubview(m_icon);
    m_seperator = plat::View::create();
    m_seperator->setBackgroundColor(plat::Color::white());
    contentView()->addSubview(m_seperator);
}

// With a width of 600 and a scale from 10 to 40, a day from 20 to 35 gets 600 * 10 / 30 = 200 at
// the low end and 600 * 5 / 30 = 100 at the high end, a bar 300 wide. The scale must enclose the
// day's values, or an inset turns negative.
std::optional<NBDailyGraphBarInsets> NBDailyGraphCell::barInsets(float width, std::optional<int> low, std::optional<int> high, int min, int max)
{
    if (!low || !high)
        return std::nullopt;
    const int spread = max - min;
    // Every value of the days alike: nothing to tell apart, so each bar spans the whole scale.
    if (spread == 0)
        return NBDailyGraphBarInsets {};
    return NBDailyGraphBarInsets { width * static_cast<float>(*low - min) / static_cast<float>(spread),
        width * static_cast<float>(max - *high) / static_cast<float>(spread) };
}

// Takes the chance that both halves stay dry, as if they were independent, from the whole. For 30
// and 50 that is (10000 - 50 * 70) / 100 = 65. The division drops the fraction: 10 and 15 give 23,
// not 23.5.
int NBDailyGraphCell::wholeDayPrecipitation(int dayProbability, int nightProbability)
{
    return (10000 - (100 - nightProbability) * (100 - dayProbability)) / 100;
}

std::string NBDailyGraphCell::degrees(std::optional<int> value)
{
    return value ? std::to_string(*value) + NBFormatterFactory::DegreeSign : std::string(NBFormatterFactory::MissingValue);
}

void NBDailyGraphCell::placeBars(const NBDailyForecast& forecast, int max, int min)
{
    m_maxTemperature = max;
    m_minTemperature = min;
    m_spread = max - min;
    const float width = static_cast<float>(m_graphContainer->frame().width());
    // Rounds through wholeDegrees() just as the controller's extremes() does, so a bar's ends and
    // the ends of the scale are the same whole numbers and the warmest value meets the edge
    // exactly.
    auto bar = [&](const NBTemperatureRange& range) {
        return barInsets(width, NBFormatterFactory::wholeDegrees(range.minimum()), NBFormatterFactory::wholeDegrees(range.maximum()), min, max);
    };
    auto temperature = bar(forecast.temperature());
    auto thermara = bar(forecast.thermaraTemperature());
    // Insets of 0 would draw a bar across the whole scale, so a missing range also hides its bar
    // below. Both are set on each call because a reused row still carries the last day's state.
    m_loTemp->setConstant(temperature ? temperature->low : 0);
    m_hiTemp->setConstant(temperature ? temperature->high : 0);
    m_loThermara->setConstant(thermara ? thermara->low : 0);
    m_hiThermara->setConstant(thermara ? thermara->high : 0);
    m_temperatureBar->setHidden(!temperature);
    m_thermaraBar->setHidden(!thermara);
}

void NBDailyGraphCell::showDate(const NBDailyForecast& forecast)
{
    if (!forecast.date()) {
        m_dateLabel->setText("");
        return;
    }
    plat::AttributedString date(NBFormatterFactory::sharedDayOfWeekFormatterForTimeZone(forecast.timeZone()).format(*forecast.date()),
        { .font = NBFont::lightAppFontOfSize(15), .foregroundColor = plat::Color::white() });
    date.append(" ", { .font = NBFont::lightAppFontOfSize(15), .foregroundColor = plat::Color::white() });
    date.append(NBFormatterFactory::sharedMonthDayFormatterForTimeZone(forecast.timeZone()).format(*forecast.date()),
        { .font = NBFont::ultraLightAppFontOfSize(15), .foregroundColor = plat::Color::white() });
    m_dateLabel->setAttributedText(std::move(date));
}

// Lays out twice: the pass forced here gives the graph container the width that placeBars() scales
// to, and the one requested at the end moves the bars and their labels to the new insets.
void NBDailyGraphCell::configureViewForDailyForecast(const NBDailyForecast& forecast, int max, int min)
{
    // The bars' scale is the container's width at the cell's size.
    setNeedsLayout();
    layoutIfNeeded();
    if (frame().height() > CollapsedHeightLimit) {
        showDate(forecast);
        m_seperator->setAlpha(0.5);
    } else {
        m_seperator->setAlpha(0);
        m_dateLabel->setAttributedText(std::nullopt);
        m_dateLabel->setText("");
    }
    m_highLabel->setText(degrees(NBFormatterFactory::wholeDegrees(forecast.temperature().maximum())));
    m_lowLabel->setText(degrees(NBFormatterFactory::wholeDegrees(forecast.temperature().minimum())));
    placeBars(forecast, max, min);
    m_icon->setImage(NBWeatherIconUtilities::colorImageForWeatherIcon(forecast.day().weatherIcon()));
    m_forecastLabel->setText(forecast.day().longPhrase().value_or(""));
    m_precipLabel->setText(std::to_string(wholeDayPrecipitation(forecast.day().precipitationProbability(), forecast.night().precipitationProbability())) + "%");
    setNeedsLayout();
}

// Centres the two bars as one stack. In an open row of 150 the container is 90 tall, so bars of 22
// and 8 with a gap of 6 start at (90 - 36) / 2 = 27 and the lower bar at 55.
void NBDailyGraphCell::layoutBars(double barHeight, double thermaraHeight, double gap)
{
    const double width = m_graphContainer->bounds().width();
    const double height = m_graphContainer->bounds().height();
    const double top = (height - barHeight - (thermaraHeight > 0 ? gap + thermaraHeight : 0)) / 2;
    // The insets belong to the width at configure time. In a container that has since become
    // narrower they can add up to more than its width, and the clamp keeps the bar's width from
    // going negative.
    m_temperatureBar->setFrame({ { m_loTemp->constant(), top },
        { std::max(0.0, width - m_loTemp->constant() - m_hiTemp->constant()), barHeight } });
    m_thermaraBar->setFrame({ { m_loThermara->constant(), top + barHeight + gap },
        { std::max(0.0, width - m_loThermara->constant() - m_hiThermara->constant()), thermaraHeight } });
}

void NBDailyGraphCell::layoutSubviews()
{
    CollectionViewCell::layoutSubviews();
    const plat::Rect bounds = this->bounds();
    const bool open = bounds.height() > CollapsedHeightLimit;
    const double graphWidth = std::max(0.0, bounds.width() - DailyRowGraphLeft - DailyRowGraphRightRoom);
    for (auto* view : { &m_highLabel, &m_lowLabel, &m_forecastLabel, &m_precipLabel })
        (*view)->setHidden(!open);
    m_icon->setHidden(!open);
    m_dateLabel->setFrame({ { DailyRowMargin, 12 }, { DailyRowGraphLeft - 2 * DailyRowMargin, 22 } });
    m_icon->setFrame({ { DailyRowMargin, 44 }, { 56, 56 } });
    m_forecastLabel->setFrame({ { DailyRowMargin + 66, 44 }, { DailyRowGraphLeft - 2 * DailyRowMargin - 66 - DailyBarLabelWidth, 40 } });
    m_precipLabel->setFrame({ { DailyRowMargin + 66, 90 }, { 100, 20 } });
    m_seperator->setFrame({ { DailyRowMargin, bounds.height() - 1 }, { std::max(0.0, bounds.width() - 2 * DailyRowMargin), 1 } });
    if (open) {
        m_graphContainer->setFrame({ { DailyRowGraphLeft, 30 }, { graphWidth, bounds.height() - 60 } });
        layoutBars(22, 8, 6);
    } else {
        m_graphContainer->setFrame({ { DailyRowGraphLeft, 0 }, { graphWidth, bounds.height() } });
        // A collapsed row shows the temperature bar alone, since the other gets no height. At 15
        // points the bar is floor(4.5) = 4 tall and starts at 5.5; very low rows still get 2
        // points.
        layoutBars(std::max(2.0, std::floor(bounds.height() * 0.3)), 0, 0);
    }
    // The low end's label before the bar, the high end's after it.
    plat::Rect bar = m_graphContainer->convertRectTo(m_temperatureBar->frame(), this);
    m_lowLabel->setFrame({ { bar.minX() - DailyBarLabelWidth - 6, bar.midY() - 11 }, { DailyBarLabelWidth, 22 } });
    m_highLabel->setFrame({ { bar.maxX() + 6, bar.midY() - 11 }, { DailyBarLabelWidth, 22 } });
}
