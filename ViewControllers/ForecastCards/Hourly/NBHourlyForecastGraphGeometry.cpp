/*
 * Holds the arithmetic behind the hourly graph and its hour strip: bar values and sizes, slider
 * positions, strip scrolling and the places of day labels. The functions keep no state and work
 * only from their arguments, so the caller supplies current widths, offsets and counts. An hour's
 * bar value feeds the bar height, which is scaled by the overall limits of the extremes object.
 * For the strip, a slider value becomes a fraction of the hours and that fraction becomes a scroll
 * offset, while a day's anchor decides where its graph label goes.
 */
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastGraphGeometry.h"

#include "NBKit/Model/NBConditions.h"
#include "NBKit/Model/NBCurrentConditions.h"
#include "NBKit/Model/NBHourlyForecast.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastExtremes.h"

#include <algorithm>
#include <cmath>

std::optional<double> NBHourlyForecastGraphGeometry::barValue(const NBConditions& hour, std::uint32_t extremesType)
{
    switch (extremesType) {
    case NBHourlyForecastExtremes::Temperature:
        return hour.temperatureMeasurement().nb_measurementForCurrentUnitPreference().value();
    case NBHourlyForecastExtremes::Thermara:
        return hour.thermaraTemperatureMeasurement().nb_measurementForCurrentUnitPreference().value();
    default:
        // Precipitation has no single reading shared by both kinds of hour, so the concrete type
        // decides: a forecast gives its probability, an observation its measured amount.
        break;
    }
    if (auto forecast = dynamic_cast<const NBHourlyForecast*>(&hour))
        return forecast->precipitationProbability();
    if (auto observed = dynamic_cast<const NBCurrentConditions*>(&hour)) {
        auto amount = observed->precip1hr().nb_measurementForCurrentUnitPreference().value();
        // An observed amount is turned into a percentage to fit the 0 to 100 scale: anything above
        // 0 counts as 100, while 0 and a missing amount pass through unchanged.
        if (amount && *amount > 0)
            return 100.0;
        return amount;
    }
    return std::nullopt;
}

// With a maximum of 80 and a spread of 40, the spread grows to 50, so a value of 80 gives height
// 50 and a value of 40 gives (1 - 40/50) * 50 = 10. The extra quarter thus keeps the lowest bar
// visible. Precipitation has no such margin: 30 per cent gives 0.3 * 75 = 22.5.
double NBHourlyForecastGraphGeometry::barHeight(std::optional<double> value, const NBHourlyForecastExtremes& extremes)
{
    const bool precipitation = extremes.extremesType() == NBHourlyForecastExtremes::Precipitation;
    const double scale = precipitation ? 75 : 50;
    // Halves round away from zero, as std::round does.
    const double top = std::round(extremes.overalMaxValueForExtremesType() - std::round(value.value_or(0)));
    double spread = std::round(extremes.overalSpreadForExtremesType());
    if (!precipitation)
        spread += spread * 0.25;
    // Guards the division; a spread below 0.5 rounds to 0 and also ends here.
    if (spread <= 0)
        return 0;
    return (1 - top / spread) * scale;
}

double NBHourlyForecastGraphGeometry::barWidth(double graphWidth, std::size_t hourCount, bool zoomed)
{
    std::size_t across = hourCount;
    if (zoomed)
        across = ZoomedBarCount;
    else if (hourCount < MinimumHoursForGraph)
        across = PlaceholderBarCount;
    if (across == 0)
        return 0;
    // One spacing is taken from each bar's share, so bars and spacings together fill the graph
    // width.
    return graphWidth / static_cast<double>(across) - barSpacing(zoomed);
}

NBHourlyForecastGraphGeometry::Anchor NBHourlyForecastGraphGeometry::anchorForDay(std::size_t section, std::size_t dayHourCount,
    std::size_t firstHourIndex, std::size_t hourCount)
{
    // None makes graphDayLabelX return no position, so the day gets no label.
    if (dayHourCount == 0 || hourCount == 0)
        return Anchor::None;
    // Section 1 is judged by its length alone: ten hours or more give a left anchor, fewer give
    // none.
    if (section == 1)
        return dayHourCount > 9 ? Anchor::Left : Anchor::None;
    // Labels near either end of the graph extend inwards.
    if (firstHourIndex < 3)
        return Anchor::Left;
    // Adding 3 instead of subtracting it from the unsigned count avoids wrap-around for short
    // lists. With 48 hours, a day starting at index 44 is centred and one starting at 45 is
    // anchored right.
    if (firstHourIndex + 3 < hourCount)
        return Anchor::Centre;
    return Anchor::Right;
}

double NBHourlyForecastGraphGeometry::sliderValueForHour(std::size_t index, std::size_t hourCount)
{
    if (hourCount == 0)
        return 0;
    // The value marks the end of the hour's share of the track: of 24 hours, the first gives 1/24
    // and the last gives 1.
    return static_cast<double>(index + 1) / static_cast<double>(hourCount);
}

double NBHourlyForecastGraphGeometry::stripFractionForSlider(double value, double graphWidth, double contentWidth, std::size_t hourCount)
{
    if (hourCount == 0)
        return 0;
    // The zoomed graph scrolls only (content − bounds) far while the thumb crosses the whole
    // track: q stretches the slider's travel so its ends reach the first and the last hour.
    const double reach = 5 * graphWidth / 6 + contentWidth;
    const double denominator = reach - graphWidth;
    const double q = denominator != 0 ? value * reach / denominator : value;
    const double padding = static_cast<double>(PaddingCellsPerSide);
    const double n = static_cast<double>(hourCount);
    // Padding cells count towards the travel but not the result, so positions over them fall below
    // 0 or above 1 and are clamped to the first or last hour.
    return std::clamp((q * (n + 2 * padding) - padding) / n, 0.0, 1.0);
}

double NBHourlyForecastGraphGeometry::stripOffsetForFraction(double fraction, double stripContentWidth, double stripLeftInset)
{
    // Places the content point at this fraction at the left inset plus 2 plus the same fraction of
    // an item's width. At 0 that is an item's left edge, at 1 its right edge.
    return fraction * stripContentWidth - (stripLeftInset + fraction * StripItemWidth + 2);
}

std::optional<double> NBHourlyForecastGraphGeometry::stripDayLabelX(const StripDayLabel& day)
{
    if (day.dayHourCount < 1)
        return std::nullopt;
    const double overFirst = std::floor(day.firstHour.minX + (day.firstHour.width - day.labelWidth) / 2);
    const double overSecondToLast = std::floor(day.secondToLastHour.minX + (day.secondToLastHour.width - day.labelWidth) / 2);
    switch (day.position) {
    case DayPosition::LeftOfSelected:
        return overSecondToLast;
    case DayPosition::RightOfSelected:
        return overFirst;
    case DayPosition::Selected:
        break;
    }
    // The selected day's label is centred in the visible part of the strip, then held within its
    // own day by the limits below.
    double x = day.contentOffsetX + day.boundsWidth / 2 - day.labelWidth / 2;
    const std::size_t stop = labelHourForDayLeftOfSelection(day.dayHourCount);
    if (day.selectedItem < stop) {
        // On the first hour the label may not go left of that hour's centred position. With the
        // hour at 100, width 50 and label width 30, the limit is 110, so a centred 105 becomes
        // 110.
        if (day.selectedItem == 0)
            x = std::max(x, std::floor(day.firstHour.minX + day.firstHour.width - (day.firstHour.width + day.labelWidth) / 2));
    } else {
        x = std::min(x, overSecondToLast);
    }
    return x;
}

std::optional<double> NBHourlyForecastGraphGeometry::graphDayLabelX(Anchor anchor, ItemSpan firstBar, double labelWidth)
{
    // For a bar at 100 of width 10 the centre is 105; a label 40 wide then starts at 103, 85 or 67
    // for left, centre and right.
    const double centre = firstBar.minX + firstBar.width / 2;
    switch (anchor) {
    case Anchor::Left:
        return centre - 2;
    case Anchor::Centre:
        return centre - labelWidth / 2;
    case Anchor::Right:
        return centre - labelWidth + 2;
    default:
        return std::nullopt;
    }
}
