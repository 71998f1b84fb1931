#include "Platform/Foundation/TextUtilities.h"
#include "Platform/Graphics/Font.h"
#include "UIToolkit/NBCalendarAdditions.h"
#include "UIToolkit/NBDateAdditions.h"
#include "UIToolkit/NBDateUtilities.h"
#include "tests/UIToolkit/ToolkitTestSupport.h"

using veldrin::test::ToolkitTest;

namespace {

class NBDateUtilitiesTest : public ToolkitTest { };

// 2014-11-20 00:00:00 UTC, a Thursday.
constexpr double Nov20 = 1416441600;
constexpr double Hour = 3600;

}

TEST_F(NBDateUtilitiesTest, FriendlyHourRoundsToTheNearestHourInTheGivenZone)
{
    struct Case {
        double utcHours; // on 20 November; New York is 5 hours behind
        const char* text;
    } cases[] = {
        { 16.5, "NOON" },        // 11:30 rounds up to noon
        { 17.0 + 29.0 / 60, "NOON" }, // 12:29
        { 19.0 + 29.0 / 60, "2PM" },  // 14:29
        { 19.5, "3PM" },         // 14:30
        { 4.75, "12AM" },        // 23:45 the evening before rounds to midnight
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::removingAllSpaces(NBDateUtilities::friendlyHourOfDayStringFromDate(utc(Nov20 + c.utcHours * Hour), newYork())),
            c.text)
            << c.utcHours;
}

TEST_F(NBDateUtilitiesTest, FriendlyHourWithoutAZoneReadsAndFormatsInTheDevicesZone)
{
    // A call with a zone leaves the shared calendar in New York; a later call without one must not
    // read the hour there and format it in the device's zone.
    plat::TimeZone::setDevice(tokyo());
    NBDateUtilities::friendlyHourOfDayStringFromDate(utc(Nov20), newYork());
    EXPECT_EQ(NBDateUtilities::friendlyHourOfDayStringFromDate(utc(Nov20 + 2.75 * Hour), std::nullopt), "NOON"); // 11:45 in Tokyo
    EXPECT_EQ(plat::removingAllSpaces(NBDateUtilities::friendlyHourOfDayStringFromDate(utc(Nov20 + 5.1 * Hour), std::nullopt)),
        "2PM");
}

TEST_F(NBDateUtilitiesTest, NoonIsTheTablesWordForOtherLanguages)
{
    useLocale("fr_FR", { "fr-FR" });
    EXPECT_EQ(NBDateUtilities::friendlyHourOfDayStringFromDate(utc(Nov20 + 17 * Hour), newYork()), "Noon");
}

TEST_F(NBDateUtilitiesTest, DayOfWeekFallsBackToTheShortNameWhenTooLong)
{
    const plat::Date wednesday = utc(Nov20 - 12 * Hour);
    EXPECT_EQ(NBDateUtilities::dayOfWeekStringFromDate(wednesday, newYork(), 20), "Wednesday");
    EXPECT_EQ(NBDateUtilities::dayOfWeekStringFromDate(wednesday, newYork(), 9), "Wednesday");
    EXPECT_EQ(NBDateUtilities::dayOfWeekStringFromDate(wednesday, newYork(), 3), "Wed");
    // Lengths count characters, not bytes: the Chinese full name has three.
    useLocale("zh_CN", { "zh-Hans" });
    EXPECT_EQ(NBDateUtilities::dayOfWeekStringFromDate(wednesday, newYork(), 3), "星期三");
}

TEST_F(NBDateUtilitiesTest, RelativeDayWordsOnlyWhenWordlessAndShortEnough)
{
    const plat::Date now = plat::Date::now(); // Sunday evening in New York
    EXPECT_EQ(NBDateUtilities::relativeDayOfWeekStringFromDate(now, newYork(), 10), "Today");
    EXPECT_EQ(NBDateUtilities::relativeDayOfWeekStringFromDate(now.addingTimeInterval(24 * Hour), newYork(), 10), "Tomorrow");
    EXPECT_EQ(NBDateUtilities::relativeDayOfWeekStringFromDate(now, newYork(), 3), "Sun");
    // A plain date has digits: the weekday instead.
    EXPECT_EQ(NBDateUtilities::relativeDayOfWeekStringFromDate(now.addingTimeInterval(72 * Hour), newYork(), 10), "Wednesday");
}

TEST_F(NBDateUtilitiesTest, TimeStringsKeepDigitsLargeAndLettersSmall)
{
    const plat::Font base = plat::Font::system(20);
    plat::TextAttributes attributes;
    attributes.font = base;
    attributes.foregroundColor = plat::Color::white();

    double offset = -1;
    auto time = NBDateUtilities::attributedStringByFormattingTimeString("10:45 pm", attributes, false, &offset);
    EXPECT_EQ(time.string(), "10:45PM");
    EXPECT_EQ(time.attributesAt(0).font->pointSize(), 20);
    EXPECT_EQ(time.attributesAt(2).font->pointSize(), 20); // the colon between digits stays large
    EXPECT_EQ(time.attributesAt(5).font->pointSize(), 15);
    EXPECT_EQ(time.attributesAt(6).foregroundColor, plat::Color::white());
    EXPECT_EQ(offset, 0);

    // Narrow no-break spaces (as the formatters write before AM/PM) go too; small case lowers.
    auto lower = NBDateUtilities::attributedStringByFormattingTimeString("a.m.\u202F7", attributes, true, nullptr);
    EXPECT_EQ(lower.string(), "a.m.7");
    EXPECT_EQ(lower.attributesAt(0).font->pointSize(), 15);
    EXPECT_EQ(lower.attributesAt(4).font->pointSize(), 20);

    auto noon = NBDateUtilities::attributedStringByFormattingTimeString("Noon", attributes, false, &offset);
    EXPECT_EQ(noon.string(), "NOON");
    ASSERT_EQ(noon.runs().size(), 1u);
    EXPECT_EQ(noon.runs()[0].attributes.font->pointSize(), 15);
    EXPECT_DOUBLE_EQ(offset, base.withSize(15).descender() - base.descender());
    EXPECT_GT(offset, 0);
}

TEST_F(NBDateUtilitiesTest, DaysSinceNowCountsWholeCalendarDays)
{
    plat::TimeZone::setDevice(plat::TimeZone::gmt()); // now is 00:53 on 8 December
    const plat::Date now = plat::Date::now();
    EXPECT_EQ(nb_daysSinceNow(now.addingTimeInterval(-30 * Hour)), 1);
    EXPECT_EQ(nb_daysSinceNow(now.addingTimeInterval(-20 * Hour)), 0); // the previous calendar day, yet under a day
    EXPECT_EQ(nb_daysSinceNow(now.addingTimeInterval(30 * Hour)), -1);
    EXPECT_EQ(nb_daysBetween(now, now.addingTimeInterval(23 * Hour)), 0);
    EXPECT_EQ(nb_daysBetween(now, now.addingTimeInterval(-49 * Hour)), -2);
    EXPECT_EQ(nb_dateByPreservingYearMonthDayComponents(now).timeIntervalSince1970(), 1417996800); // 8 Dec 00:00 UTC
}

TEST_F(NBDateUtilitiesTest, SameDayComparesYearMonthAndDayInTheCalendarsZone)
{
    const auto gmt = plat::Calendar::gregorian(plat::TimeZone::gmt());
    const plat::Date jan5 = utc(1420416000); // 2015-01-05 00:00 UTC
    EXPECT_FALSE(dateIsSameDayAsDate(gmt, jan5, jan5.addingTimeInterval(31 * 24 * Hour))); // 5 February
    EXPECT_FALSE(dateIsSameDayAsDate(gmt, jan5, jan5.addingTimeInterval(365 * 24 * Hour))); // 5 January 2016
    EXPECT_TRUE(dateIsSameDayAsDate(gmt, jan5, jan5.addingTimeInterval(23 * Hour)));
    // 23:30 and 00:30 UTC fall on one evening in New York.
    const auto newYorkCalendar = plat::Calendar::gregorian(newYork());
    EXPECT_TRUE(dateIsSameDayAsDate(newYorkCalendar, jan5.addingTimeInterval(-0.5 * Hour), jan5.addingTimeInterval(0.5 * Hour)));
    EXPECT_FALSE(dateIsSameDayAsDate(gmt, jan5.addingTimeInterval(-0.5 * Hour), jan5.addingTimeInterval(0.5 * Hour)));

    EXPECT_EQ(timeOfDayInMinutes(gmt, jan5.addingTimeInterval(14 * Hour + 25 * 60)), 14 * 60 + 25);
    EXPECT_EQ(timeOfDayInMinutes(newYorkCalendar, jan5), 19 * 60);
}
