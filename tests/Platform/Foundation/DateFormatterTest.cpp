/*
 * Pins down how dates are parsed and formatted through fixed patterns, locale templates and
 * styles. Most expectations turn on one instant, thursday, which the cases place at 14:15 UTC on
 * 20 November 2014. A formatter uses the zone from its constructor or setTimeZone, and without one
 * the device zone, which the fixture sets before each test; relative day names also depend on the
 * fixture's manual clock. A pattern or text that does not fit shows as an empty string or an empty
 * optional.
 */
#include "Platform/Foundation/DateFormatter.h"
#include "Platform/Foundation/TextUtilities.h"
#include "tests/Platform/Foundation/TestDates.h"
#include "tests/Support/ManualClockTest.h"

#include <optional>
#include <string>

using namespace plat;
using veldrin::test::thursday;
using veldrin::test::utc;

namespace {

// The quotes make T a literal. ZZZZ reads offsets such as -05:00 but writes them as GMT-03:30, so
// formatting does not reproduce the service's own text.
constexpr const char* ApiPattern = "yyyy-MM-dd'T'HH:mm:ssZZZZ";
// Commas, spaces and colons are quoted as literals; zzz makes the zone name a required part of the
// text.
constexpr const char* HttpPattern = "EEE',' dd' 'MMM' 'yyyy HH':'mm':'ss zzz";
// Carries no zone field, so the same text means different instants depending on the formatter's
// zone.
constexpr const char* OverlayPattern = "MM/dd/yyyy HH:mm";

// Fixes the device zone to New York, five hours behind UTC in November, so results do not depend
// on the machine running the tests.
class DateFormatterTest : public veldrin::test::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        TimeZone::setDevice(*TimeZone::named("America/New_York"));
    }
    void TearDown() override
    {
        // The device zone is static state and would leak into later tests. It is reset before the
        // base class takes down its own setup, the reverse of SetUp.
        TimeZone::resetDevice();
        ManualClockTest::TearDown();
    }
};

}

TEST_F(DateFormatterTest, ParsesTheServiceDateForms)
{
    struct Case {
        const char* pattern;
        const char* locale;
        // Left empty, the formatter falls back on the device zone.
        std::optional<TimeZone> zone;
        const char* text;
        Date expected;
    };
    // Each offset leads back to the same instant: 19:45 less 5:30, 20:00 less 5:45 and 10:45 plus
    // 3:30 are all 14:15 UTC. An offset in the text wins over the New York device zone. In the
    // overlay case without a zone, 09:15 in New York is again 14:15 UTC.
    const Case cases[] = {
        { ApiPattern, "en_US_POSIX", {}, "2014-11-20T09:15:00-05:00", thursday },
        { ApiPattern, "en_US_POSIX", {}, "2014-11-20T19:45:00+05:30", thursday },
        { ApiPattern, "en_US_POSIX", {}, "2014-11-20T20:00:00+05:45", thursday },
        { ApiPattern, "en_US_POSIX", {}, "2014-11-20T10:45:00-03:30", thursday },
        { ApiPattern, "en_US_POSIX", {}, "2014-11-20T14:15:00+00:00", thursday },
        { HttpPattern, "en_US_POSIX", {}, "Thu, 20 Nov 2014 14:15:00 GMT", thursday },
        { OverlayPattern, "en_us", TimeZone::gmt(), "11/20/2014 14:15", thursday },
        // Without a zone of its own, a text without an offset is read in the device zone.
        { OverlayPattern, "en_us", {}, "11/20/2014 09:15", thursday },
        { "yyyy-MM-dd", "en_US_POSIX", TimeZone::gmt(), "1970-01-02", utc(86400) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        DateFormatter formatter(c.pattern, Locale::named(c.locale), c.zone);
        EXPECT_EQ(formatter.parse(c.text), c.expected);
    }
}

TEST_F(DateFormatterTest, RejectsTextsThatDoNotMatchThePattern)
{
    struct Case {
        const char* pattern;
        const char* text;
    };
    // Values out of range must be refused, not carried over: a lenient parser would turn 31
    // November into 1 December and hour 25 into 01:00 the next day. Text left over after a full
    // match is refused too, as is a missing weekday, time or zone.
    const Case cases[] = {
        { ApiPattern, "" },
        { ApiPattern, "garbage" },
        { ApiPattern, "2014-11-20T09:15:00-05:00 and more" },
        { ApiPattern, "2014-13-20T09:15:00-05:00" },
        { ApiPattern, "2014-11-31T09:15:00-05:00" },
        { ApiPattern, "2014-11-20T25:15:00-05:00" },
        { ApiPattern, "2014-11-20 09:15:00-05:00" },
        { ApiPattern, "2014-11-20" },
        { HttpPattern, "Thu, 20 Nov 2014 14:15:00" },
        { HttpPattern, "20 Nov 2014 14:15:00 GMT" },
        { OverlayPattern, "11/20/2014" },
        { OverlayPattern, "2014-11-20 14:15" },
    };
    for (const auto& c : cases) {
        DateFormatter formatter(c.pattern, Locale::posix(), TimeZone::gmt());
        EXPECT_EQ(formatter.parse(c.text), std::nullopt) << c.pattern << " / " << c.text;
    }
}

TEST_F(DateFormatterTest, FixedPatternsFormatInTheirZoneOrTheDeviceZone)
{
    DateFormatter cbt("yyyyMMddhhmm", Locale::posix());
    EXPECT_EQ(cbt.format(thursday), "201411200915"); // device zone, 12-hour hour
    // 20700 seconds is +05:45, where 14:15 UTC is 20:00, or 08 on the 12-hour clock. The same
    // formatter object gives the new result, so a formatter without a zone must look up the device
    // zone when it formats, not when it is built.
    TimeZone::setDevice(TimeZone::fixedOffset(20700));
    EXPECT_EQ(cbt.format(thursday), "201411200800");

    DateFormatter api(ApiPattern, Locale::posix(), TimeZone::fixedOffset(-12600));
    EXPECT_EQ(api.format(thursday), "2014-11-20T10:45:00GMT-03:30");
    // The written form has GMT before the offset, unlike the service's texts, and must still be
    // readable by the same pattern.
    EXPECT_EQ(api.parse(api.format(thursday)), thursday);

    DateFormatter http(HttpPattern, Locale::posix(), TimeZone::gmt());
    EXPECT_EQ(http.format(thursday), "Thu, 20 Nov 2014 14:15:00 GMT");
}

TEST_F(DateFormatterTest, TemplatesFollowTheLocaleAndTheZoneSetPerCall)
{
    struct Case {
        const char* skeleton;
        const char* locale;
        int offset;
        const char* expected; // spaces removed: ICU puts U+202F before AM/PM
    };
    // The skeleton names the fields, and the locale decides their order and separators. Offsets
    // are in seconds: 36000 moves 14:15 to 00:15 on Friday, and 19800 moves it to 19:45, which
    // gives 7PM because the minutes are dropped, not rounded.
    const Case cases[] = {
        { "dM", "en_US", 0, "11/20" },
        { "dM", "en_GB", 0, "20/11" },
        { "EEEE", "en_US", 0, "Thursday" },
        { "EEEE", "en_US", 36000, "Friday" }, // already the next day at +10:00
        { "EEE", "en_US", 0, "Thu" },
        { "EEEE", "fr_FR", 0, "jeudi" },
        { "ha", "en_US", 0, "2PM" },
        { "ha", "en_US", 19800, "7PM" },
        { "ha", "en_US", -12600, "10AM" },
        { "HH", "en_US", 20700, "20" },
        { "EEEE, ha", "en_US", 0, "Thursday,2PM" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.skeleton) + " " + c.locale + " " + std::to_string(c.offset));
        auto formatter = DateFormatter::fromTemplate(c.skeleton, Locale::named(c.locale));
        formatter.setTimeZone(TimeZone::fixedOffset(c.offset));
        EXPECT_EQ(removingAllSpaces(formatter.format(thursday)), c.expected);
    }
}

TEST_F(DateFormatterTest, StylesFormatInTheLocale)
{
    auto date = DateFormatter::withStyles(DateFormatter::Style::Short, DateFormatter::Style::None, Locale::named("en_US"));
    auto time = DateFormatter::withStyles(DateFormatter::Style::None, DateFormatter::Style::Short, Locale::named("en_US"));
    auto both = DateFormatter::withStyles(DateFormatter::Style::Short, DateFormatter::Style::Short, Locale::named("en_GB"));
    auto none = DateFormatter::withStyles(DateFormatter::Style::None, DateFormatter::Style::None, Locale::named("en_US"));
    // Pointers are listed because a list of the formatters themselves would hold copies, and the
    // zone would be set on those. The formatter without styles is left out, as it prints nothing
    // in any zone.
    for (auto* formatter : { &date, &time, &both })
        formatter->setTimeZone(TimeZone::gmt());

    EXPECT_EQ(date.format(thursday), "11/20/14");
    EXPECT_EQ(removingAllSpaces(time.format(thursday)), "2:15PM");
    EXPECT_EQ(both.format(thursday), "20/11/2014, 14:15");
    EXPECT_EQ(none.format(thursday), "");
    EXPECT_EQ(none.parse("11/20/14"), std::nullopt);
    // A date without a time is read as midnight in the formatter's zone, here 00:00 GMT on 20
    // November.
    EXPECT_EQ(date.parse("11/20/14"), utc(1416441600));
}

TEST_F(DateFormatterTest, RelativeFormattingNamesNearDaysByTheClockAndZone)
{
    // "Now" is 23:30 UTC on Nov 20, already 05:00 on Nov 21 at +05:30.
    clock->setNow(utc(1416441600 + 23.5 * 3600));
    auto relative = DateFormatter::withStyles(DateFormatter::Style::Short, DateFormatter::Style::None, Locale::named("en_US"));
    relative.setDoesRelativeDateFormatting(true);

    struct Case {
        int offset;
        Date date;
        const char* expected;
    };
    // Calendar days count, not elapsed hours: 01:00 on Nov 21 is "Tomorrow" although it is only 90
    // minutes after now. Two days ahead falls back to the short date. At +05:30 thursday is 19:45
    // on Nov 20 while now is Nov 21, so it becomes "Yesterday".
    const Case cases[] = {
        { 0, thursday, "Today" },
        { 0, utc(1416441600 + 86400 + 3600), "Tomorrow" },
        { 0, utc(1416441600 - 3600), "Yesterday" },
        { 0, utc(1416441600 + 2 * 86400 + 3600), "11/22/14" },
        { 19800, utc(1416441600 + 86400 + 12 * 3600), "Today" },
        { 19800, thursday, "Yesterday" },
    };
    for (const auto& c : cases) {
        // Moves both now and the date to the new zone; the day name compares the two there.
        relative.setTimeZone(TimeZone::fixedOffset(c.offset));
        EXPECT_EQ(relative.format(c.date), c.expected) << c.offset << " " << c.date.timeIntervalSince1970();
    }

    auto withTime = DateFormatter::withStyles(DateFormatter::Style::Short, DateFormatter::Style::Short, Locale::named("en_US"));
    withTime.setDoesRelativeDateFormatting(true);
    withTime.setTimeZone(TimeZone::gmt());
    // Only the date part turns into a word; the time is printed as usual.
    EXPECT_EQ(removingAllSpaces(withTime.format(thursday)), "Today,2:15PM");

    auto german = DateFormatter::withStyles(DateFormatter::Style::Short, DateFormatter::Style::None, Locale::named("de_DE"));
    german.setDoesRelativeDateFormatting(true);
    german.setTimeZone(TimeZone::gmt());
    EXPECT_EQ(german.format(thursday), "Heute");
}

TEST_F(DateFormatterTest, CopiesAreIndependent)
{
    auto original = DateFormatter::fromTemplate("HH", Locale::named("en_US"));
    original.setTimeZone(TimeZone::gmt());
    DateFormatter copy = original;
    // Must not reach the original: if the two shared one underlying formatter, the original would
    // print 15 as well.
    copy.setTimeZone(TimeZone::fixedOffset(3600));
    EXPECT_EQ(original.format(thursday), "14");
    EXPECT_EQ(copy.format(thursday), "15");
    EXPECT_EQ(copy.pattern(), "HH");
}

TEST_F(DateFormatterTest, InvalidPatternFormatsNothing)
{
    // Letters that are no field must be quoted.
    for (const char* pattern : { "yyyy-MM-ddTHH", "HH:mm j" }) {
        // Building with a bad pattern does not fail; the error shows in the empty results of
        // format and parse.
        DateFormatter formatter(pattern, Locale::posix(), TimeZone::gmt());
        EXPECT_EQ(formatter.format(thursday), "") << pattern;
        EXPECT_EQ(formatter.parse("2014-11-20T"), std::nullopt) << pattern;
    }
}
