/*
 * Checks the merged hour list: observations and forecast hours joined into one flat sequence, the
 * same hours cut into days, and the lookups that go between the two. Tests build their lists from
 * offsets in seconds to midnight UTC on 8 December, merge them, then compare counts, index paths
 * or times with values worked out by hand. A flat index counts hours across all days, while an
 * index path names a day section and an item in it; the first and last sections are empty padding
 * days unless there are no hours at all.
 */
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastHours.h"

#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastExtremes.h"
#include "tests/ViewControllers/ForecastCards/Hourly/NBHourlyTestSupport.h"

#include "Platform/Foundation/Calendar.h"

#include <gtest/gtest.h>

using namespace veldrin::test;
using namespace veldrin::test::hourly;

namespace {

// The zone is stamped on every hour without moving its absolute time, so the same start can fall
// on different calendar days.
std::vector<NBHourlyForecast> forecastFrom(double start, std::size_t count, plat::TimeZone zone = plat::TimeZone::gmt())
{
    std::vector<NBHourlyForecast> hours;
    for (std::size_t i = 0; i < count; ++i)
        hours.push_back(forecastHour(at(start + static_cast<double>(i) * OneHour), 0, 0, Celsius, zone));
    return hours;
}

std::vector<std::size_t> dayCounts(const NBHourlyForecastHours& hours)
{
    std::vector<std::size_t> counts;
    for (const auto& day : hours.conditionsByDay())
        counts.push_back(day.size());
    return counts;
}

/// Sets the device's zone for one test.
struct ScopedDeviceZone {
    // The device zone is shared by the whole process, so the destructor puts it back even when a
    // failed assertion leaves the test early.
    explicit ScopedDeviceZone(plat::TimeZone zone) { plat::TimeZone::setDevice(std::move(zone)); }
    ~ScopedDeviceZone() { plat::TimeZone::resetDevice(); }
};

}

TEST(NBHourlyForecastHoursTest, ObservationsAreRetimedOntoTheHoursBeforeTheFirstForecastHour)
{
    // Six observations, at 10:53 to 15:53. They are placed by counting back from the first
    // forecast hour, not by rounding their own times.
    std::vector<NBCurrentConditions> observed;
    for (int hour = 10; hour <= 15; ++hour)
        observed.push_back(observedHour("2014-12-08T" + std::to_string(hour) + ":53:00+00:00"));
    struct Case {
        double firstForecast, firstObserved;
    };
    // With a forecast from 16:00 the six land on 10:00 to 15:00, each 53 minutes earlier. With one
    // from 17:00 they land on 11:00 to 16:00, each 7 minutes later.
    for (auto [firstForecast, firstObserved] : { Case { dec8 + 16 * OneHour, dec8 + 10 * OneHour }, Case { dec8 + 17 * OneHour, dec8 + 11 * OneHour } }) {
        auto hours = NBHourlyForecastHours::merge(observed, forecastFrom(firstForecast, 3));
        ASSERT_EQ(hours.conditions().size(), 9u);
        EXPECT_EQ(hours.historicalCount(), 6u);
        for (std::size_t i = 0; i < 6; ++i)
            EXPECT_EQ(hours.conditions()[i]->dateTime(), at(firstObserved + static_cast<double>(i) * OneHour));
        // Index 5 is the last observation and index 6 the first forecast hour: the border that the
        // historical count of 6 describes.
        EXPECT_FALSE(hours.conditions()[5]->isForecast());
        EXPECT_TRUE(hours.conditions()[6]->isForecast());
    }
    // The records handed in are not changed: other readers share them.
    EXPECT_EQ(observed[0].dateTime(), at(dec8 + 10 * OneHour + 53 * 60));

    // Without forecast hours nothing moves.
    auto onlyObserved = NBHourlyForecastHours::merge(observed, {});
    EXPECT_EQ(onlyObserved.conditions()[0]->dateTime(), at(dec8 + 10 * OneHour + 53 * 60));
}

TEST(NBHourlyForecastHoursTest, DaysAreCutInTheFirstHoursZoneWithPaddingDays)
{
    struct Case {
        const char* name;
        std::vector<NBCurrentConditions> observed;
        std::vector<NBHourlyForecast> forecast;
        std::vector<std::size_t> counts;
    };
    // The first case holds 22:00 and 23:00 on the 8th, two full days, then 00:00 to 21:00: 2 + 24
    // + 24 + 22 = 72. In the second, 22:00 UTC is already midnight two hours ahead, so the four
    // hours share one day. In the last, the forecast starts at 01:00, so the observations move to
    // 23:00 and 00:00, leaving one hour on the 7th and three on the 8th.
    const std::vector<Case> cases {
        { "22:00 to 21:00 three days later", {}, forecastFrom(dec8 + 22 * OneHour, 72), { 0, 2, 24, 24, 22, 0 } },
        { "a zone two hours ahead moves the cut", {}, forecastFrom(dec8 + 22 * OneHour, 4, plat::TimeZone::fixedOffset(2 * 3600)), { 0, 4, 0 } },
        { "nothing", {}, {}, {} },
        // Observations re-timed across midnight belong to the day they are shown in.
        { "an observation moved before midnight", { observedHour("2014-12-08T00:10:00+00:00"), observedHour("2014-12-08T01:10:00+00:00") },
            forecastFrom(dec8 + 1 * OneHour, 2), { 0, 1, 3, 0 } },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(dayCounts(NBHourlyForecastHours::merge(test.observed, test.forecast)), test.counts);
    }
}

TEST(NBHourlyForecastHoursTest, FlatIndexesSkipEmptySectionsAndMissingPathsAreNone)
{
    // The sections hold 0, 2, 2 and 0 hours. Item 1 of section 2 is therefore flat index 2 + 1 =
    // 3, and flat index 4 is one past the end.
    auto hours = NBHourlyForecastHours::merge({}, forecastFrom(dec8 + 22 * OneHour, 4));
    EXPECT_EQ(hours.flatIndexForIndexPath({ .item = 1, .section = 2 }), 3u);
    EXPECT_EQ(hours.indexPathForFlatIndex(2), (plat::IndexPath { .item = 0, .section = 2 }));
    EXPECT_EQ(hours.flatIndexForIndexPath({ .item = 2, .section = 1 }), std::nullopt);
    EXPECT_EQ(hours.flatIndexForIndexPath({ .item = 0, .section = 0 }), std::nullopt);
    EXPECT_EQ(hours.indexPathForFlatIndex(4), std::nullopt);
    EXPECT_EQ(hours.conditionsForIndexPath({ .item = 5, .section = 1 }), nullptr);
}

TEST(NBHourlyForecastHoursTest, TheCurrentHourIsFoundByAbsoluteTime)
{
    // Fixes the zone so that the machine running the test has no influence on the hour found.
    ScopedDeviceZone device(plat::TimeZone::gmt());
    // 2014-11-30 18:00 UTC onwards, so the list spans the 1st of December.
    const double nov30 = dec8 - 8 * 24 * OneHour;
    auto hours = NBHourlyForecastHours::merge({}, forecastFrom(nov30 + 18 * OneHour, 30));
    struct Case {
        const char* name;
        double now;
        std::optional<std::size_t> flatIndex;
    };
    // The list runs from 18:00 on the 30th to 23:00 on the 1st. 02:40 is 26 hours and 40 minutes
    // after the 30th began, so its hour is 26 - 18 = 8. A time outside the list is held to its
    // nearest end, 0 or 29.
    const std::vector<Case> cases {
        { "the 1st at 02:40: not yesterday's evening", nov30 + 26 * OneHour + 40 * 60, 8 },
        { "before the first hour", nov30, 0 },
        { "after the last hour", nov30 + 100 * OneHour, 29 },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto path = hours.indexPathOfConditionsForCurrentTime(at(test.now));
        ASSERT_TRUE(path);
        EXPECT_EQ(hours.flatIndexForIndexPath(*path), test.flatIndex);
    }

    // An hour stamped 13:30 to 13:59 already counts as 14:00.
    std::vector<NBHourlyForecast> halves { forecastHour(at(dec8 + 13 * OneHour + 29 * 60)), forecastHour(at(dec8 + 13 * OneHour + 30 * 60)) };
    auto half = NBHourlyForecastHours::merge({}, halves);
    // At 14:40 the wanted hour is 14:00. The 13:30 entry counts as that hour and the 13:29 one
    // does not, so index 1 is found.
    EXPECT_EQ(half.flatIndexForIndexPath(*half.indexPathOfConditionsForCurrentTime(at(dec8 + 14 * OneHour + 40 * 60))), 1u);

    EXPECT_EQ(NBHourlyForecastHours::merge({}, {}).indexPathOfConditionsForCurrentTime(at(dec8)), std::nullopt);
}

TEST(NBHourlyForecastHoursTest, TheMergeComputesTheExtremesOfItsDays)
{
    auto forecast = forecastFrom(dec8 + 22 * OneHour, 3);
    // The third hour is 00:00 on the 9th, in section 2 because section 0 is the padding day. The
    // check compares pointers, so the extremes must refer to the merged list's own hour.
    forecast[2].setTemperature(degrees(9));
    auto hours = NBHourlyForecastHours::merge({}, forecast);
    EXPECT_EQ(hours.extremes()->maxTemperatureForDay(2), hours.conditions()[2]);
}

TEST(NBHourlyForecastHoursTest, TheRememberedSelectionFallsBackSensibly)
{
    ScopedDeviceZone device(plat::TimeZone::gmt());
    std::vector<NBCurrentConditions> observed { observedHour("2014-12-08T10:53:00+00:00"), observedHour("2014-12-08T11:53:00+00:00") };
    // Two observed hours and four forecast hours give indexes 0 to 5, for 10:00 to 15:00. The
    // first forecast hour is thus index 2, and now, 14:10, belongs to index 4.
    auto hours = NBHourlyForecastHours::merge(observed, forecastFrom(dec8 + 12 * OneHour, 4));
    const auto now = at(dec8 + 14 * OneHour + 10 * 60);
    struct Case {
        const char* name;
        std::optional<std::int64_t> selected;
        std::size_t flatIndex;
    };
    // Index 5 is the last valid one and 6 the first beyond it, so the pair pins the exact limit. A
    // missing choice and an invalid one fall back differently: to 2 and to 4.
    const std::vector<Case> cases {
        { "nothing chosen: the first forecast hour", std::nullopt, 2 },
        { "a remembered hour", 5, 5 },
        { "past the end: the hour of now", 6, 4 },
        { "negative: the hour of now", -1, 4 },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto path = hours.indexPathForSelectedIndex(test.selected, now);
        ASSERT_TRUE(path);
        EXPECT_EQ(hours.flatIndexForIndexPath(*path), test.flatIndex);
    }
    EXPECT_EQ(NBHourlyForecastHours::merge({}, {}).indexPathForSelectedIndex(std::nullopt, now), std::nullopt);
}
