/*
 * Drives NBTimeOfDayData with a hand-set clock and built forecast summaries, and checks day or
 * night, the time left and the progress through the current span. The clock matters twice: which
 * sunrise is stored is settled when a summary is handed over, while isDay and secondsLeft follow
 * the clock at the moment of asking. So the tests set the clock, hand over the summary, and in
 * some cases move the clock before they read the answers. The last test covers days without a
 * sunrise, a sunset or both, where latitude and sunshine hours come in.
 */
#include "Animations/NBTimeOfDayData.h"

#include "NBKit/Model/NBForecastSummary.h"
#include "tests/Support/ManualClockTest.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace veldrin::test;

namespace {

constexpr double Hour = 3600;
// Midnight starting 9 December 2014 at the location, one hour east of GMT.
constexpr double LocalMidnight = 1418083200 - Hour;
// A fixed offset has no daylight saving, so one hour holds for the June cases as well.
const plat::TimeZone LocationZone = plat::TimeZone::fixedOffset(3600);

// Days from the 9th: sunrise 08:00 (+1 minute a day), sunset 16:40, in the location's zone.
NBForecastSummary summaryOfDays(int firstDay, int count)
{
    std::vector<NBDailyForecast> days;
    for (int day = firstDay; day < firstDay + count; ++day) {
        NBDailyForecast forecast;
        // Days are counted in plain 24-hour steps, so day 1 starts at midnight of the 10th and its
        // sunrise is at 08:01.
        double midnight = LocalMidnight + day * 24 * Hour;
        forecast.setDate(plat::Date::fromTimeIntervalSince1970(midnight + 7 * Hour));
        forecast.setTimeZone(LocationZone);
        NBSun sun;
        sun.setRise(plat::Date::fromTimeIntervalSince1970(midnight + 8 * Hour + day * 60));
        sun.setSet(plat::Date::fromTimeIntervalSince1970(midnight + 16 * Hour + 40 * 60));
        forecast.setSun(sun);
        NBMoon moon;
        moon.setPhaseCode(std::string("Full"));
        forecast.setMoon(moon);
        days.push_back(forecast);
    }
    NBForecastSummary summary;
    summary.setDailyForecasts(days);
    return summary;
}

class NBTimeOfDayDataTest : public ManualClockTest {
protected:
    // Hours past 24 reach into the next day: at(25) is 01:00 on the 10th.
    void at(double hoursAfterMidnight) { clock->setNow(plat::Date::fromTimeIntervalSince1970(LocalMidnight + hoursAfterMidnight * Hour)); }
};

// The day is 31,200 s long, so noon is 14,400 / 31,200 = 0.46 of the way through. The night is
// 55,260 s long; at 22:00 there are 36,060 s left, so 1 - 36,060 / 55,260 = 0.35 of it is gone.
TEST_F(NBTimeOfDayDataTest, DayAndNightAcrossTheDay)
{
    const double dayLength = 8 * Hour + 40 * 60;          // 08:00 to 16:40 on the 9th
    const double nightLength = 24 * Hour - dayLength + 60; // 16:40 to 08:01 on the 10th
    struct Case {
        const char* name;
        int firstDay;
        int days;
        double readAt;        // hours after midnight of the 9th
        double askedAt;       // the same, when the answers are read
        bool isDay;
        bool isEvening;
        double sunriseHours;  // the stored sunrise, hours after midnight of the 9th
        double percent;
        double secondsLeft;
        double totalSeconds;
    };
    // At 04:00 both stored times are still ahead, so the span from sunset to sunrise is 08:00
    // minus 16:40, a total of -31,200 s. In the last two cases the night does not take over,
    // because there is no second day or because the summary was handed over by day: the progress
    // passes 1, at 43,200 / 31,200 = 1.38, and the seconds left are -12,000.
    const Case cases[] = {
        { "noon", 0, 25, 12, 12, true, false, 8, 4 * Hour / dayLength, 4 * Hour + 40 * 60, dayLength },
        { "22:00 after sunset: tomorrow's sunrise", 0, 25, 22, 22, false, true, 32 + 1.0 / 60, 1 - (10 * Hour + 60) / nightLength,
            10 * Hour + 60, nightLength },
        { "01:00 with yesterday's first day", 0, 25, 25, 25, false, false, 32 + 1.0 / 60, 1 - (7 * Hour + 60) / nightLength,
            7 * Hour + 60, nightLength },
        { "04:00 before today's sunrise", 0, 25, 4, 4, false, false, 8, 1 - 4 * Hour / dayLength, 4 * Hour, -dayLength },
        { "one day read after sunset keeps today's sunrise", 0, 1, 20, 20, true, false, 8, 12 * Hour / dayLength, -(3 * Hour + 20 * 60),
            dayLength },
        { "made by day, read after sunset", 0, 25, 12, 20, true, false, 8, 12 * Hour / dayLength, -(3 * Hour + 20 * 60), dayLength },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        at(c.readAt);
        NBTimeOfDayData data(summaryOfDays(c.firstDay, c.days));
        // The data object exists by now, so moving the clock here shows what it answers without a
        // new summary.
        at(c.askedAt);
        EXPECT_EQ(data.isDay(), c.isDay);
        EXPECT_EQ(data.isbetweenSunsetAndMidnight(), c.isEvening);
        ASSERT_TRUE(data.sunrise());
        EXPECT_DOUBLE_EQ(data.sunriseTime(), LocalMidnight + c.sunriseHours * Hour);
        EXPECT_DOUBLE_EQ(data.sunsetTime(), LocalMidnight + 16 * Hour + 40 * 60);
        EXPECT_NEAR(data.percentThrough(), c.percent, 1e-5);
        EXPECT_DOUBLE_EQ(data.secondsLeft(), c.secondsLeft);
        EXPECT_DOUBLE_EQ(data.totalSeconds(), c.totalSeconds);
        EXPECT_EQ(data.moonPhase(), 7);
        EXPECT_EQ(data.locationCalendar().timeZone(), LocationZone);
    }
}

// At 20:00 the summary from noon still has the sunrise of the 9th stored, so the day runs on past
// its end. Handing over the same days again brings in the sunrise of the 10th.
TEST_F(NBTimeOfDayDataTest, PastSunsetTheNightBeginsOnlyWithANewSummary)
{
    at(12);
    NBTimeOfDayData data(summaryOfDays(0, 25));
    at(20);
    EXPECT_TRUE(data.isDay());
    EXPECT_GT(data.percentThrough(), 1);

    data.setForecastSummary(summaryOfDays(0, 25));
    EXPECT_FALSE(data.isDay());
    EXPECT_TRUE(data.isbetweenSunsetAndMidnight());

    // Read before dawn, the day begins by itself at sunrise.
    at(4);
    data.setForecastSummary(summaryOfDays(0, 25));
    EXPECT_FALSE(data.isDay());
    // The sunrise itself, 08:00 exactly, already counts as day.
    at(8);
    EXPECT_TRUE(data.isDay());
}

TEST_F(NBTimeOfDayDataTest, NoDaysAndDegenerateSpansGiveSafeAnswers)
{
    at(12);
    NBTimeOfDayData data(summaryOfDays(0, 2));
    // The object held two days before, so the empty summary has to clear the stored times, moon
    // and time zone.
    data.setForecastSummary(NBForecastSummary {});
    EXPECT_FALSE(data.sunrise());
    EXPECT_FALSE(data.sunset());
    EXPECT_EQ(data.moonPhase(), 0);
    EXPECT_FALSE(data.isDay());
    // Without a sunrise or sunset the target time counts as 0, which leaves 0 minus the current
    // time.
    EXPECT_DOUBLE_EQ(data.secondsLeft(), -data.currentTime());
    EXPECT_EQ(data.percentThrough(), 0); // not a number otherwise
    EXPECT_EQ(data.locationCalendar().timeZone(), plat::TimeZone::device());

    // Sunrise and sunset at the same instant: no span to divide by.
    auto summary = summaryOfDays(0, 1);
    // The days and the sun are copies here, so the change reaches the summary only through setSun
    // and setDailyForecasts.
    auto days = summary.dailyForecasts();
    NBSun sun = days[0].sun();
    sun.setSet(sun.rise());
    days[0].setSun(sun);
    summary.setDailyForecasts(days);
    data.setForecastSummary(summary);
    EXPECT_EQ(data.percentThrough(), 0);
    EXPECT_FALSE(data.isDay());
}


// One event alone splits the day: with only a sunrise at 02:00 it is night at 01:00 and day at
// 23:00; with only a sunset at 13:00 it is day at 12:00 and night at 14:00. With neither, the
// whole day is one or the other, by latitude and date, or by the hours of sunshine when no
// latitude is given.
TEST_F(NBTimeOfDayDataTest, FarFromTheEquatorTheSunNotTheClockDecides)
{
    // Midnight of 11 June 2015 at the place (one hour east of GMT, as above); December's days are
    // those of the other cases.
    constexpr double JuneMidnight = 1433980800 - Hour;
    constexpr double Tromso = 69.65;
    // An empty optional leaves that event unset, which is how {} in the cases below makes a day
    // without it.
    auto day = [](double midnight, std::optional<double> riseHours, std::optional<double> setHours, double hoursOfSun) {
        NBDailyForecast forecast;
        forecast.setDate(plat::Date::fromTimeIntervalSince1970(midnight + 7 * Hour));
        forecast.setTimeZone(LocationZone);
        forecast.setHoursOfSun(hoursOfSun);
        NBSun sun;
        if (riseHours)
            sun.setRise(plat::Date::fromTimeIntervalSince1970(midnight + *riseHours * Hour));
        if (setHours)
            sun.setSet(plat::Date::fromTimeIntervalSince1970(midnight + *setHours * Hour));
        forecast.setSun(sun);
        return forecast;
    };
    auto summaryOf = [](std::vector<NBDailyForecast> days) {
        NBForecastSummary summary;
        summary.setDailyForecasts(std::move(days));
        return summary;
    };
    const double june = JuneMidnight, june2 = JuneMidnight + 24 * Hour;
    const double december = LocalMidnight, december2 = LocalMidnight + 24 * Hour;
    struct Case {
        const char* name;
        NBForecastSummary summary;
        std::optional<double> latitude;
        double midnight;
        double readAt;    // hours after that midnight
        bool isDay;
    };
    const Case cases[] = {
        { "midnight sun at midnight", summaryOf({ day(june, {}, {}, 20), day(june2, {}, {}, 20) }), Tromso, june, 0.5, true },
        { "midnight sun at noon, overcast", summaryOf({ day(june, {}, {}, 0), day(june2, {}, {}, 0) }), Tromso, june, 12, true },
        { "polar night at noon", summaryOf({ day(december, {}, {}, 0), day(december2, {}, {}, 0) }), Tromso, december, 12, false },
        { "polar night in the south's summer", summaryOf({ day(june, {}, {}, 0) }), -75.1, june, 12, false },
        { "no latitude: the hours of sunshine", summaryOf({ day(june, {}, {}, 20) }), std::nullopt, june, 0.5, true },
        { "rises, never sets: before the sunrise", summaryOf({ day(june, 2, {}, 20), day(june2, {}, {}, 20) }), Tromso, june, 1, false },
        { "rises, never sets: late evening", summaryOf({ day(june, 2, {}, 20), day(june2, {}, {}, 20) }), Tromso, june, 23, true },
        { "sets, never rises: before the sunset", summaryOf({ day(december, {}, 13, 0), day(december2, {}, {}, 0) }), Tromso, december, 12, true },
        { "sets, never rises: after the sunset", summaryOf({ day(december, {}, 13, 0), day(december2, {}, {}, 0) }), Tromso, december, 14, false },
        { "the last sunrise: evening", summaryOf({ day(december, 11, 13, 0), day(december2, {}, {}, 0) }), Tromso, december, 20, false },
        { "the last sunrise: noon", summaryOf({ day(december, 11, 13, 0), day(december2, {}, {}, 0) }), Tromso, december, 12, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // at() counts from the December midnight, so the June cases need the clock set from their
        // own midnight.
        clock->setNow(plat::Date::fromTimeIntervalSince1970(c.midnight + c.readAt * Hour));
        NBTimeOfDayData data(c.summary, c.latitude);
        EXPECT_EQ(data.isDay(), c.isDay);
        // The evening word only where the sun set today.
        if (c.isDay) {
            EXPECT_FALSE(data.isbetweenSunsetAndMidnight());
        }
    }
}

}
