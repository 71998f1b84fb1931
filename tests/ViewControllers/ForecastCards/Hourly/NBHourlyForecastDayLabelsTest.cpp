/*
 * Checks the names and sizes that the day labels hold for each day section of an hour list. An
 * hour list goes in through setHours, and text and referenceSize then answer by section and style,
 * long names for the strip and short ones for the graph. Both tests set the preferred language to
 * English first and reset it at the end.
 */
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastDayLabels.h"

#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastDayLabelView.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastHours.h"
#include "tests/ViewControllers/ForecastCards/Hourly/NBHourlyTestSupport.h"

#include "Platform/Foundation/Locale.h"

#include <gtest/gtest.h>

using namespace veldrin::test::hourly;
using DayLabelStyle = NBHourlyForecastDayLabels::Style;

namespace {

/// Sunday 7 December 22:00 UTC onwards: two hours of Sunday, all of Monday, four of Tuesday.
NBHourlyForecastHours sundayToTuesdayHours()
{
    // With i = 0 the hour is 22:00 on Sunday, i = 2 is Monday's midnight, i = 26 Tuesday's, and i
    // = 29 is Tuesday 03:00.
    std::vector<NBHourlyForecast> forecast;
    for (int i = 0; i < 30; ++i)
        forecast.push_back(forecastHour(at(dec8 + (i - 2) * 3600.0)));
    return NBHourlyForecastHours::merge({}, forecast);
}

}

TEST(NBHourlyForecastDayLabelsTest, EachDayIsNamedInCapitalsLongInTheStripShortInTheGraph)
{
    plat::Locale::setPreferredLanguages({ "en" });
    NBHourlyForecastDayLabels labels;
    labels.setHours(sundayToTuesdayHours());
    struct Case {
        std::size_t section;
        const char* strip;
        const char* graph;
    };
    // The padding days before and after have no hours and no name.
    const Case cases[] {
        { 0, "", "" },
        { 1, "SUNDAY", "SUN" },
        { 2, "MONDAY", "MON" },
        { 3, "TUESDAY", "TUE" },
        { 4, "", "" },
        { 5, "", "" },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.section);
        EXPECT_EQ(labels.text(test.section, DayLabelStyle::Strip), test.strip);
        EXPECT_EQ(labels.text(test.section, DayLabelStyle::Graph), test.graph);
    }

    // A new hour list names its own days.
    labels.setHours(NBHourlyForecastHours {});
    // Section 1 was "SUNDAY" a moment ago, so this fails if names outlive their list.
    EXPECT_EQ(labels.text(1, DayLabelStyle::Strip), "");
    // The checks above do not end the test when they fail, so the reset is still reached.
    plat::Locale::resetConfiguration();
}

TEST(NBHourlyForecastDayLabelsTest, AGraphLabelIsTallerThanItsNameForTheDayStartDot)
{
    plat::Locale::setPreferredLanguages({ "en" });
    NBHourlyForecastDayLabels labels;
    labels.setHours(sundayToTuesdayHours());
    auto strip = labels.referenceSize(2, DayLabelStyle::Strip);
    auto graph = labels.referenceSize(2, DayLabelStyle::Graph);
    EXPECT_EQ(strip, NBHourlyForecastDayLabelView::sizeForDayString("MONDAY"));
    EXPECT_EQ(graph.width, NBHourlyForecastDayLabelView::sizeForDayString("MON").width);
    // The 5 extra points go on the height alone, as the dot stands below the name and needs no
    // width.
    EXPECT_EQ(graph.height, NBHourlyForecastDayLabelView::sizeForDayString("MON").height + 5);
    plat::Locale::resetConfiguration();
}
