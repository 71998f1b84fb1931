/*
 * Checks the arithmetic that places bars, day labels and the slider, as plain numbers without
 * building a view. Bar heights also need the extremes, whose type must match the quantity passed
 * to barValue, and the other functions take sizes, counts and positions directly. The results fit
 * together: a label's anchor decides its x, and the hour chosen by labelHourForDayLeftOfSelection
 * limits how far a strip label can float.
 */
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastGraphGeometry.h"

#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastExtremes.h"
#include "tests/ViewControllers/ForecastCards/Hourly/NBHourlyTestSupport.h"

#include <gtest/gtest.h>

using namespace veldrin::test::hourly;
using Geometry = NBHourlyForecastGraphGeometry;

TEST(NBHourlyForecastGraphGeometryTest, BarValuesAndHeightsPerQuantity)
{
    ScopedUnitSystem metric(1);
    auto warm = std::make_shared<NBHourlyForecast>(forecastHour(at(0), 20, 15));
    auto cold = std::make_shared<NBHourlyForecast>(forecastHour(at(0), 0, -5));
    warm->setPrecipitationProbability(40);
    NBHourlyForecastExtremes extremes({ {}, { warm, cold }, {} });

    struct Case {
        std::uint32_t type;
        double warmHeight, coldHeight;
    };
    // Temperatures: the warmest bar 50 points, the coldest a fifth of that. Precipitation: 0.75 a per cent.
    for (auto [type, warmHeight, coldHeight] : { Case { 0, 50, 10 }, Case { 1, 50, 10 }, Case { 2, 30, 0 } }) {
        // For type 1 the values are 15 and -5, so a negative reading still gets the lowest bar of
        // 10 points. For type 2, 40 per cent times 0.75 gives 30 points.
        SCOPED_TRACE(type);
        extremes.setExtremesType(type);
        EXPECT_NEAR(Geometry::barHeight(Geometry::barValue(*warm, type), extremes), warmHeight, 1e-9);
        EXPECT_NEAR(Geometry::barHeight(Geometry::barValue(*cold, type), extremes), coldHeight, 1e-9);
    }

    // Observed hours chart any precipitation as 100 per cent, none as its amount.
    auto wet = observedHour("2014-12-08T10:53:00+00:00");
    // Both unit systems are filled in, so the result does not hinge on which one is read.
    NBWeatherMeasurements amount;
    amount.setMetric(NBMeasurement::measurementWithValue(0.4, 3, "mm"));
    amount.setImperial(NBMeasurement::measurementWithValue(0.02, 1, "in"));
    wet.setPrecip1hr(amount);
    EXPECT_EQ(Geometry::barValue(wet, NBHourlyForecastExtremes::Precipitation), 100.0);

    // One temperature everywhere: no spread, flat bars.
    NBHourlyForecastExtremes flat({ {}, { cold, cold }, {} });
    // Highest and lowest are equal here, so the spread is 0 and the height must still come out as
    // a finite number.
    EXPECT_EQ(Geometry::barHeight(0.0, flat), 0);
}

TEST(NBHourlyForecastGraphGeometryTest, BarWidthsFitTheGraph)
{
    struct Case {
        std::size_t hours;
        bool zoomed;
        double width;
    };
    // The gap comes off each bar's share: 960 / 96 - 1 = 9 points, or 960 / 24 - 3 = 37 when
    // zoomed. Ten hours are divided as if they were 78, giving about 11.3 points and not a few
    // very wide bars.
    for (auto [hours, zoomed, width] : { Case { 96, false, 960.0 / 96 - 1 }, Case { 96, true, 960.0 / 24 - 3 }, Case { 10, false, 960.0 / 78 - 1 } }) {
        SCOPED_TRACE(hours);
        EXPECT_DOUBLE_EQ(Geometry::barWidth(960, hours, zoomed), width);
    }
}

TEST(NBHourlyForecastGraphGeometryTest, DayLabelAnchorsExtendInwards)
{
    using Anchor = Geometry::Anchor;
    struct Case {
        std::size_t section, dayHours, firstHour;
        Anchor anchor;
    };
    const Case cases[] {
        { 1, 10, 0, Anchor::Left }, { 1, 9, 0, Anchor::None }, // a short first day has no label
        { 2, 24, 2, Anchor::Left }, { 2, 24, 40, Anchor::Centre }, { 4, 2, 94, Anchor::Right }, { 4, 3, 93, Anchor::Right },
        { 5, 0, 96, Anchor::None },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.firstHour);
        // The last argument is the total number of hours. A day starting at 94 with 2 hours, or at
        // 93 with 3, runs to the end of the graph, so its label is anchored right and extends back
        // to the left.
        EXPECT_EQ(Geometry::anchorForDay(test.section, test.dayHours, test.firstHour, 96), test.anchor);
    }
    // The strip's label of a one-hour day stands over that hour, never over item −1.
    EXPECT_EQ(Geometry::labelHourForDayLeftOfSelection(1), 0u);
    // The second-to-last of 24 hours is index 22. For one hour the same subtraction would fall
    // below zero, hence the 0 above.
    EXPECT_EQ(Geometry::labelHourForDayLeftOfSelection(24), 22u);
}

TEST(NBHourlyForecastGraphGeometryTest, TheZoomedSliderMapsOntoTheStripWithoutThePaddingBars)
{
    // 96 hours zoomed: 116 bars of 40 points on a 960-point graph.
    const double graph = 960, content = 116 * 40;
    struct Case {
        double value, fraction;
    };
    for (auto [value, fraction] : { Case { 0, 0 }, Case { 1, 1 }, Case { 0.5, 0.5 * (content + 800) / (content - 160) * 116 / 96 - 10.0 / 96 } }) {
        SCOPED_TRACE(value);
        // The middle of the slider comes to about 0.629. By the same formula the ends would give
        // about -0.104 and 1.363, so they have to be clamped to 0 and 1.
        EXPECT_NEAR(Geometry::stripFractionForSlider(value, graph, content, 96), std::clamp(fraction, 0.0, 1.0), 1e-9);
    }
    // Half of 5376 is 2688, less 50 makes 2638.
    EXPECT_DOUBLE_EQ(Geometry::stripOffsetForFraction(0.5, 96 * 56, 20), 0.5 * 96 * 56 - (20 + 28 + 2));
    // The index is counted from one: hour 23 is the 24th, and 24 / 96 = 0.25.
    EXPECT_DOUBLE_EQ(Geometry::sliderValueForHour(23, 96), 0.25);
}

TEST(NBHourlyForecastGraphGeometryTest, StripDayLabelsFloatWithinTheirDay)
{
    using Position = Geometry::DayPosition;
    // A day of hours 57 points apart starting at x 100; a 40-point label; a 320-point view.
    auto day = [](Position position, std::size_t hours, std::size_t selected, double offset) {
        const std::size_t stop = Geometry::labelHourForDayLeftOfSelection(hours);
        // Hours are 56 points wide with a 1-point gap. A 40-point label centred over one starts
        // (56 - 40) / 2 = 8 points in, so over the first hour x is 108.
        return Geometry::StripDayLabel { .position = position, .dayHourCount = hours, .selectedItem = selected,
            .firstHour = { 100, 56 }, .secondToLastHour = { 100 + 57.0 * static_cast<double>(stop), 56 },
            .labelWidth = 40, .contentOffsetX = offset, .boundsWidth = 320 };
    };
    struct Case {
        const char* name;
        Geometry::StripDayLabel label;
        std::optional<double> x;
    };
    const Case cases[] {
        { "selected, mid-day: the middle of the view", day(Position::Selected, 24, 5, 200), 200 + 160 - 20 },
        { "selected first hour: not left of the first hour", day(Position::Selected, 24, 0, -300), 108 },
        { "selected late: stops over the second-to-last hour", day(Position::Selected, 24, 23, 2000), 100 + 57 * 22 + 8 },
        { "left of the selection", day(Position::LeftOfSelected, 24, 0, 0), 100 + 57 * 22 + 8 },
        { "right of the selection", day(Position::RightOfSelected, 24, 0, 0), 108 },
        { "a one-hour day left of the selection: over its only hour", day(Position::LeftOfSelected, 1, 0, 0), 108 },
        { "a one-hour day selected", day(Position::Selected, 1, 0, 2000), 108 },
        { "no hours", day(Position::Selected, 0, 0, 0), std::nullopt },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // For the selected day the label follows the middle of the view, offset + 160 - 20, held
        // between 108 and 1362. Offset 200 gives 340, -300 gives -160 and is raised to 108, and
        // 2000 gives 2140 and is lowered to 1362.
        EXPECT_EQ(Geometry::stripDayLabelX(test.label), test.x);
    }
}

TEST(NBHourlyForecastGraphGeometryTest, GraphDayLabelsPutTheirDotOnTheFirstBar)
{
    using Anchor = Geometry::Anchor;
    const Geometry::ItemSpan bar { 100, 10 };
    // The bar's middle is 100 + 5 = 105. The dot sits 2 points in from the label's end, so the
    // left anchor starts at 103 and the right one at 105 + 2 - 30 = 77, while the centre anchor
    // starts at 105 - 15 = 90.
    EXPECT_EQ(Geometry::graphDayLabelX(Anchor::Left, bar, 30), 103.0);
    EXPECT_EQ(Geometry::graphDayLabelX(Anchor::Centre, bar, 30), 90.0);
    EXPECT_EQ(Geometry::graphDayLabelX(Anchor::Right, bar, 30), 77.0);
    EXPECT_EQ(Geometry::graphDayLabelX(Anchor::None, bar, 30), std::nullopt);
}
