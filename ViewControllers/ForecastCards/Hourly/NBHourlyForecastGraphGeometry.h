#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

class NBConditions;
class NBHourlyForecastExtremes;

/// The numbers behind the hourly card's bar graph, day labels and zoom slider, kept apart from the
/// views so each rule can be checked on its own. Pure functions; any thread.
class NBHourlyForecastGraphGeometry {
public:
    static constexpr double StripItemWidth = 56;
    static constexpr double StripItemHeight = 97;
    static constexpr double BarAreaHeight = 75;
    /// Bars across the graph while zoomed, and padding bars on each side of the hours then.
    static constexpr std::size_t ZoomedBarCount = 24;
    static constexpr std::size_t PaddingCellsPerSide = 10;
    /// Below this many hours the graph shows placeholder bars and the slider is off.
    static constexpr std::size_t MinimumHoursForGraph = 72;
    static constexpr std::size_t PlaceholderBarCount = 78;

    /// Where the day-start dot sits in a graph day label.
    enum class Anchor : std::uint32_t { None = 0, Left = 1, Centre = 2, Right = 3 };

    /// The charted value of an hour: temperature or Thermara in the user's unit, or the chance of
    /// precipitation (an observation: 100 when any fell in its hour). None without a value.
    static std::optional<double> barValue(const NBConditions& hour, std::uint32_t extremesType);
    /// The bar's height for `value` (missing counts 0) on the extremes' scale: temperatures from a
    /// fifth of 50 points (coldest) to 50 points (warmest), precipitation 0.75 points per cent.
    static double barHeight(std::optional<double> value, const NBHourlyForecastExtremes& extremes);

    static double barSpacing(bool zoomed) { return zoomed ? 3 : 1; }
    /// The width that fits all hours across the graph (24 while zoomed, 78 placeholders when
    /// there are too few hours).
    static double barWidth(double graphWidth, std::size_t hourCount, bool zoomed);

    /// The graph label of a day whose first hour is hour `firstHourIndex` of `hourCount`; the
    /// first day (section 1) shows its label only when it holds more than 9 hours.
    static Anchor anchorForDay(std::size_t section, std::size_t dayHourCount, std::size_t firstHourIndex, std::size_t hourCount);

    /// The x of the hour strip's label of a day that is not under the indicator, centred over the
    /// day's first hour (days to the right) or its second-to-last hour (days to the left). A day
    /// of a single hour has no second-to-last hour: its only hour is used.
    static std::size_t labelHourForDayLeftOfSelection(std::size_t dayHourCount)
    {
        return dayHourCount >= 2 ? dayHourCount - 2 : 0;
    }

    /// An item's horizontal extent in a layout.
    struct ItemSpan {
        double minX { 0 };
        double width { 0 };
    };
    /// Where a day stands relative to the day under the strip's indicator.
    enum class DayPosition { Selected, LeftOfSelected, RightOfSelected };
    struct StripDayLabel {
        DayPosition position { DayPosition::RightOfSelected };
        std::size_t dayHourCount { 0 };
        /// The item under the indicator when the day is the selected one.
        std::size_t selectedItem { 0 };
        ItemSpan firstHour;
        /// The item `labelHourForDayLeftOfSelection(dayHourCount)`.
        ItemSpan secondToLastHour;
        double labelWidth { 0 };
        double contentOffsetX { 0 };
        double boundsWidth { 0 };
    };
    /// The x of a day's label in the hour strip: the selected day's label floats in the middle of
    /// the view, held between its first and second-to-last hour; other days' labels wait over
    /// their edge hours. None for a day without hours.
    static std::optional<double> stripDayLabelX(const StripDayLabel&);
    /// The x of a day's label in the graph, its 4-point dot on the first bar's centre line. None
    /// without an anchor.
    static std::optional<double> graphDayLabelX(Anchor, ItemSpan firstBar, double labelWidth);

    /// The slider's value for the hour at `index` under the strip's indicator.
    static double sliderValueForHour(std::size_t index, std::size_t hourCount);
    /// The fraction of the hour strip matching slider `value` on the zoomed graph of bounds
    /// width `graphWidth` and content width `contentWidth` (the padding bars taken out), 0...1.
    static double stripFractionForSlider(double value, double graphWidth, double contentWidth, std::size_t hourCount);
    /// The strip's content offset x for that fraction.
    static double stripOffsetForFraction(double fraction, double stripContentWidth, double stripLeftInset);
};
