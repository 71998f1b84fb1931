/*
 * Checks how date texts become instants and time zones, and how a calendar steps back to a given
 * hour and minute. The two API functions are driven by tables in which an empty expectation means
 * that the text must be refused. One reads the whole text strictly, while the other looks only at
 * the offset at its end.
 */
#include "NBKit/Model/NBCalendarAdditions.h"
#include "NBKit/Model/NBDateFormatterAdditions.h"

#include <gtest/gtest.h>

namespace {

TEST(NBDateFormatterAdditions, ApiDatesTakeTheInstantFromTheirOffset)
{
    struct Case {
        const char* text;
        std::optional<double> seconds;
    };
    // The rows with 1416492900 write the same instant in different ways: 09:15 at -05:00 and 19:45
    // at +05:30 are both 14:15 UTC. Refused are impossible dates such as 29 February 2015, month
    // 13 and hour 24, as well as a missing offset, trailing text and a space in place of the T.
    const Case cases[] = {
        { "2014-11-20T09:15:00-05:00", 1416492900 },
        { "2014-11-20T14:15:00+00:00", 1416492900 },
        { "2014-11-20T19:45:00+05:30", 1416492900 },
        { "2014-11-20T14:15:00Z", 1416492900 },
        { "2014-11-20T14:15:00GMT", 1416492900 },
        { "2014-11-20T09:15:00GMT-05:00", 1416492900 },
        { "2014-11-20T09:15:00-0500", 1416492900 },
        { "1969-12-31T23:59:59+00:00", -1 },
        { "2016-02-29T00:00:00+00:00", 1456704000 },
        { "2015-02-29T00:00:00+00:00", std::nullopt },
        { "2014-13-20T09:15:00-05:00", std::nullopt },
        { "2014-11-20T24:15:00-05:00", std::nullopt },
        { "2014-11-20T09:15:00", std::nullopt },
        { "2014-11-20T09:15:00-05:00 trailing", std::nullopt },
        { "2014-11-20 09:15:00-05:00", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto date = nb_dateFromApi(c.text);
        // Once both sides agree on whether there is a value, the expectation can be dereferenced
        // below whenever a date came back.
        ASSERT_EQ(date.has_value(), c.seconds.has_value());
        if (date) {
            EXPECT_EQ(date->timeIntervalSince1970(), *c.seconds);
        }
    }
}

TEST(NBDateFormatterAdditions, TimeZoneComesFromAStrictOffsetSuffixWithItsOwnSign)
{
    struct Case {
        const char* text;
        std::optional<int> seconds;
    };
    // The offset is sign * (hours * 3600 + minutes * 60), so +05:45 gives 18000 + 2700 = 20700. A
    // bare "-05:00" is enough, since no date has to precede it, but the sign is required and 25
    // hours are out of range.
    const Case cases[] = {
        { "2014-11-20T09:15:00-05:00", -18000 },
        { "2014-11-20T09:15:00+05:30", 19800 },
        { "2014-11-20T09:15:00+05:45", 20700 },
        { "2014-11-20T09:15:00-03:30", -12600 },
        // The sign belongs to the whole offset, also when the hours are zero.
        { "2014-11-20T09:15:00-00:30", -1800 },
        { "2014-11-20T09:15:00Z", 0 },
        // A time that happens to end the text is no offset.
        { "2014-11-20T15:00Z", 0 },
        { "2014-11-20T15:00", std::nullopt },
        { "2014-11-20T09:15:00", std::nullopt },
        { "-05:00", -18000 },
        { "05:00", std::nullopt },
        { "abc", std::nullopt },
        { "+25:00", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto zone = nb_timeZoneFromApi(c.text);
        ASSERT_EQ(zone.has_value(), c.seconds.has_value());
        if (zone) {
            EXPECT_EQ(zone->secondsFromGMT(plat::Date()), *c.seconds);
        }
    }
}

TEST(NBDateFormatterAdditions, HttpHeaderAndMapOverlayDates)
{
    EXPECT_EQ(nb_dateFromHTTPHeader("Sun, 06 Nov 1994 08:49:37 GMT"), plat::Date::fromTimeIntervalSince1970(784111777));
    EXPECT_FALSE(nb_dateFromHTTPHeader("yesterday"));
    // The overlay text carries no zone and is read as UTC: 14:15 gives the same instant as in the
    // API table.
    EXPECT_EQ(nb_dateFromMapOverlayMetadata("11/20/2014 14:15"), plat::Date::fromTimeIntervalSince1970(1416492900));
    EXPECT_FALSE(nb_dateFromMapOverlayMetadata("2014-11-20"));
}

TEST(NBCalendarAdditions, PreviousDateMatchingHourAndMinute)
{
    // A fixed GMT calendar keeps the expected hours independent of the zone of the machine that
    // runs the test.
    auto calendar = plat::Calendar::gregorian(plat::TimeZone::gmt());
    // 2014-11-20 14:20:45 UTC
    const plat::Date date = plat::Date::fromTimeIntervalSince1970(1416493245);
    // An hour and minute equal to the date's own give the date back unchanged, not the day before.
    EXPECT_EQ(nb_previousDateBeforeDate(calendar, date, 14, 20), date);
    // 15:00 has not come yet at 14:20:45, so the result lies on the previous day: 24 hours back
    // and 40 minutes forward is 15:00:45. The seconds of the start date are kept.
    EXPECT_EQ(nb_previousDateBeforeDate(calendar, date, 15, 0), date.addingTimeInterval(-86400 + 40 * 60));
    EXPECT_EQ(nb_previousDateBeforeDate(calendar, date, 9, 5), date.addingTimeInterval(-(5 * 3600 + 15 * 60)));
}

}
