/*
 * Checks calendar arithmetic against fixed instants, most of them built around one shared moment,
 * thursday, which is 2014-11-20 14:15 UTC. The same instant is read through several zones, so a
 * result that ignores the calendar's zone shows up as a wrong hour or date. Daylight saving
 * changes in New York and Sao Paulo separate calendar steps from plain seconds. The last test
 * repeats some of the lookups from several threads on shared zone objects.
 */
#include "Platform/Foundation/Calendar.h"
#include "tests/Platform/Foundation/TestDates.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace plat;
using veldrin::test::thursday;
using veldrin::test::utc;

namespace {

// Both are plain seconds. Day is always 24 hours, so it matches a calendar day only where no clock
// change lies in between.
constexpr double Hour = 3600, Day = 86400;

// The lookup result is dereferenced at once, so these tests need zone data that knows the name.
TimeZone newYork() { return *TimeZone::named("America/New_York"); }

}

TEST(CalendarTest, ComponentsInTheCalendarZone)
{
    struct Case {
        TimeZone zone;
        DateComponents expected;
    };
    // Every row describes the same instant. With 36000 s (+10:00), 14:15 becomes 00:15 on the
    // 21st, so day and weekday move together; 20700 s (+5:45) gives exactly 20:00. Weekdays count
    // from Sunday as 1, which makes Thursday 5.
    const Case cases[] = {
        { TimeZone::gmt(), { .year = 2014, .month = 11, .day = 20, .hour = 14, .minute = 15, .second = 0, .weekday = 5 } },
        { TimeZone::fixedOffset(19800), { .year = 2014, .month = 11, .day = 20, .hour = 19, .minute = 45, .second = 0, .weekday = 5 } },
        { TimeZone::fixedOffset(20700), { .year = 2014, .month = 11, .day = 20, .hour = 20, .minute = 0, .second = 0, .weekday = 5 } },
        { TimeZone::fixedOffset(-12600), { .year = 2014, .month = 11, .day = 20, .hour = 10, .minute = 45, .second = 0, .weekday = 5 } },
        { TimeZone::fixedOffset(36000), { .year = 2014, .month = 11, .day = 21, .hour = 0, .minute = 15, .second = 0, .weekday = 6 } },
        { newYork(), { .year = 2014, .month = 11, .day = 20, .hour = 9, .minute = 15, .second = 0, .weekday = 5 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone.identifier());
        EXPECT_EQ(Calendar::gregorian(c.zone).components(thursday), c.expected);
    }
    auto calendar = Calendar::gregorian(TimeZone::gmt());
    calendar.setTimeZone(newYork());
    EXPECT_EQ(calendar.timeZone(), newYork());
    // The fraction is cut off, not rounded: 0.75 s past the minute still reads as second 0.
    EXPECT_EQ(calendar.components(thursday.addingTimeInterval(0.75)).second, 0);
}

TEST(CalendarTest, DateFromComponentsInTheCalendarZone)
{
    auto gmt = Calendar::gregorian(TimeZone::gmt());
    EXPECT_EQ(gmt.dateFromComponents({ .year = 2014, .month = 11, .day = 20 }), utc(1416441600));
    EXPECT_EQ(gmt.dateFromComponents({ .year = 2014, .month = 11, .day = 20, .hour = 14, .minute = 15 }), thursday);
    EXPECT_EQ(Calendar::gregorian(TimeZone::fixedOffset(19800)).dateFromComponents({ .year = 2014, .month = 11, .day = 20, .hour = 19, .minute = 45 }), thursday);
    // Fields left out take their lowest valid value: month and day count as 1 and the time as
    // midnight, which gives the epoch.
    EXPECT_EQ(gmt.dateFromComponents({ .year = 1970 }), utc(0));
    // Out-of-range fields roll over.
    EXPECT_EQ(gmt.dateFromComponents({ .year = 2013, .month = 13, .day = 1 }), gmt.dateFromComponents({ .year = 2014, .month = 1, .day = 1 }));
    // Day 0 is the day before the 1st, so March 0 is February 28 in 2014, which is not a leap
    // year.
    EXPECT_EQ(gmt.dateFromComponents({ .year = 2014, .month = 3, .day = 0 }), gmt.dateFromComponents({ .year = 2014, .month = 2, .day = 28 }));
}

TEST(CalendarTest, AddingComponentsKeepsWallClockTimeAcrossDaylightSavingChanges)
{
    auto calendar = Calendar::gregorian(newYork());
    Date saturdayNoon = utc(1414857600); // 2014-11-01 12:00 EDT; the clocks go back that night
    // A day step lands on noon again, now in EST, which is 25 real hours later. The 24-hour step
    // below counts elapsed time and so ends at 11:00.
    EXPECT_EQ(calendar.dateByAdding({ .day = 1 }, saturdayNoon), saturdayNoon.addingTimeInterval(25 * Hour));
    EXPECT_EQ(calendar.dateByAdding({ .hour = 24 }, saturdayNoon), saturdayNoon.addingTimeInterval(24 * Hour));
    EXPECT_EQ(calendar.dateByAdding({ .day = -1 }, thursday), thursday.addingTimeInterval(-Day));
    EXPECT_EQ(calendar.dateByAdding({ .hour = 2, .minute = -45 }, thursday), thursday.addingTimeInterval(75 * 60));
    // February has no 31st, so the month step is held to the month's last day instead of rolling
    // into March.
    EXPECT_EQ(calendar.dateByAdding({ .month = 1 }, utc(1391144400)), utc(1393563600)); // Jan 31 -> Feb 28 (EST)
    EXPECT_EQ(calendar.dateByAdding({}, thursday), thursday);
    // Sub-second parts survive a calendar step.
    EXPECT_EQ(calendar.dateByAdding({ .minute = 1 }, thursday.addingTimeInterval(0.25)), thursday.addingTimeInterval(60.25));
}

TEST(CalendarTest, StartOfDayAndSameDayUseTheCalendarZone)
{
    EXPECT_EQ(Calendar::gregorian(TimeZone::gmt()).startOfDay(thursday), utc(1416441600));
    // At +05:30 the local day began at 18:30 UTC on the 19th, 19800 s before UTC midnight.
    EXPECT_EQ(Calendar::gregorian(TimeZone::fixedOffset(19800)).startOfDay(thursday), utc(1416441600 - 19800));
    EXPECT_EQ(Calendar::gregorian(newYork()).startOfDay(thursday), utc(1416441600 + 5 * Hour));
    // Midnight did not exist in Sao Paulo on 2014-10-19: the day began at 01:00.
    auto saoPaulo = Calendar::gregorian(*TimeZone::named("America/Sao_Paulo"));
    // The input is noon local time. The expected start is 03:00 UTC, which is 01:00 at the summer
    // offset of -02:00.
    EXPECT_EQ(saoPaulo.startOfDay(utc(1413727200)), utc(1413687600));

    Date lateEvening = utc(1416441600 + 23 * Hour); // Nov 20, 23:00 UTC; Nov 21 at +05:30
    EXPECT_TRUE(Calendar::gregorian(TimeZone::gmt()).isSameDay(thursday, lateEvening));
    EXPECT_FALSE(Calendar::gregorian(TimeZone::fixedOffset(19800)).isSameDay(thursday, lateEvening));
    // The same day of another month or year is not the same day.
    EXPECT_FALSE(Calendar::gregorian(TimeZone::gmt()).isSameDay(thursday, thursday.addingTimeInterval(30 * Day)));
    EXPECT_FALSE(Calendar::gregorian(TimeZone::gmt()).isSameDay(thursday, thursday.addingTimeInterval(365 * Day)));
}

TEST(CalendarTest, DaysBetweenCountsWholeDays)
{
    auto calendar = Calendar::gregorian(TimeZone::fixedOffset(-12600));
    struct Case {
        double seconds;
        int days;
    };
    // Whole 24-hour spans count, not changed dates: 20 hours before 10:45 local time is already
    // the previous date, yet gives 0. Negative spans are cut towards zero, so -30 hours gives -1,
    // not -2.
    const Case cases[] = { { 0, 0 }, { 20 * Hour, 0 }, { 23 * Hour, 0 }, { 24 * Hour, 1 }, { 30 * Hour, 1 }, { 6.5 * Day, 6 },
        { -20 * Hour, 0 }, { -30 * Hour, -1 }, { -1 * Day, -1 } };
    for (const auto& c : cases) {
        Date earlier = thursday.addingTimeInterval(-c.seconds);
        EXPECT_EQ(calendar.daysBetween(earlier, thursday), c.days) << c.seconds;
    }
    // A 23-hour calendar day (clocks forward) still counts as one day.
    auto newYorkCalendar = Calendar::gregorian(newYork());
    Date saturdayNoon = utc(1394298000); // 2014-03-08 12:00 EST
    // Noon to noon across the change is only 23 hours, so dividing seconds by 86400 would give 0.
    EXPECT_EQ(newYorkCalendar.daysBetween(saturdayNoon, saturdayNoon.addingTimeInterval(23 * Hour)), 1);
}

TEST(CalendarTest, CalendarsAndZonesAreUsableFromManyThreadsAtOnce)
{
    struct Case {
        TimeZone zone;
        int offset;
        const char* abbreviation;
    };
    // Each zone object is shared by every thread.
    const std::vector<Case> cases = {
        { TimeZone::gmt(), 0, "GMT" },
        { TimeZone::fixedOffset(19800), 19800, "GMT+5:30" },
        { TimeZone::fixedOffset(-12600), -12600, "GMT-3:30" },
        { newYork(), -18000, "EST" },
        { *TimeZone::named("Asia/Kathmandu"), 20700, "GMT+5:45" },
    };
    std::vector<std::thread> threads;
    std::atomic<int> mismatches { 0 };
    for (size_t t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (size_t k = 0; k < 200; ++k) {
                // Adding t makes the threads start on different zones, so several zones are in use
                // at once. With five cases and 200 rounds, each thread visits every zone 40 times.
                const Case& c = cases[(k + t) % cases.size()];
                auto calendar = Calendar::gregorian(c.zone);
                Date start = calendar.startOfDay(thursday);
                if (calendar.components(start).hour != 0 || !calendar.isSameDay(start, thursday)
                    || c.zone.secondsFromGMT(thursday) != c.offset || c.zone.abbreviation(thursday) != c.abbreviation)
                    ++mismatches;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, 0);
}
