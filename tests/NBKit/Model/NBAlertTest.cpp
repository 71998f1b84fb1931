/*
 * Checks the alert and daily-alarm parsers on JSON that mixes good members with wrong kinds and
 * stray elements. Each main test parses a fixture, checks the fields, then archives the records
 * and reads them back to compare them with the originals.
 */
#include "NBKit/Model/NBAlertParser.h"
#include "NBKit/Model/NBDailyAlarmParser.h"
#include "Platform/Foundation/KeyedArchive.h"
#include "tests/NBKit/Model/ModelTestSupport.h"

#include <gtest/gtest.h>

using veldrin::test::fixture;

namespace {

// Deliberately uneven input: numbers given as text, an empty localized description, an end time
// that is no date, and stray elements (17 and null) in both arrays.
const char* const AlertsJson = R"([{
  "CountryCode": "US", "AlertID": "123", "Description": {"Localized": "", "English": "Winter Storm Warning"},
  "Priority": "2", "Type": "WSW", "Source": "NWS", "MobileLink": "http://m.example/a", "Link": "http://example/a",
  "Area": [{"Name": "Erie", "StartTime": "2014-11-20T07:00:00-05:00", "EpochStartTime": 1416484800,
            "EndTime": "not a date", "EpochEndTime": "1416614400",
            "LastAction": {"Localized": "Neu", "English": "New"}, "Text": "Heavy snow", "Summary": "Snow"},
           17]
}, null])";

TEST(NBAlertParser, ReadsAlertsAndAreas)
{
    NBAlertParser parser;
    auto json = fixture(AlertsJson);
    auto alerts = parser.parseFromArray(&json);
    // The null element is skipped, not turned into an empty alert; the 17 among the areas goes the
    // same way.
    ASSERT_EQ(alerts.size(), 1u);
    const auto& alert = alerts[0];
    EXPECT_EQ(alert.alertId(), 123);
    EXPECT_EQ(alert.priority(), 2);
    // The localized text is present but empty, so the English one is used.
    EXPECT_EQ(alert.preferredDescription(), "Winter Storm Warning");
    ASSERT_EQ(alert.affectedAreas().size(), 1u);
    const auto& area = alert.affectedAreas()[0];
    EXPECT_EQ(area.startTime(), plat::Date::fromTimeIntervalSince1970(1416484800));
    // The unreadable date leaves only this field empty; the epoch value beside it is still read,
    // though it is text.
    EXPECT_FALSE(area.endTime());
    EXPECT_EQ(area.epochEndTime(), 1416614400);
    EXPECT_EQ(area.lastActionLocalized(), "Neu");
    EXPECT_EQ(area.lastActionEnglish(), "New");

    auto back = plat::unarchiveArray<NBAlert>(plat::archivedData(alerts));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, alerts);
    EXPECT_EQ((*back)[0].hash(), alert.hash());
}

TEST(NBAlertParser, MissingMembers)
{
    NBAlertParser parser;
    auto empty = fixture("{}");
    auto alert = parser.parseRecord(&empty);
    EXPECT_TRUE(alert.affectedAreas().empty());
    EXPECT_FALSE(alert.preferredDescription());
    EXPECT_FALSE(alert.alertId());

    // With both texts filled in, the localized one wins, the counterpart of the empty case above.
    auto localized = fixture(R"({"Description": {"Localized": "Sturmwarnung", "English": "Storm Warning"}})");
    EXPECT_EQ(parser.parseRecord(&localized).preferredDescription(), "Sturmwarnung");
}

TEST(NBAlarmTypeParser, ExactCaseSensitiveNames)
{
    NBAlarmTypeParser parser;
    // Matching is exact, so "windgusts" falls to 6 just as the unlisted "Hail" does, and so does a
    // null string.
    const std::pair<const char*, int> cases[] = {
        { "Ice", 0 }, { "Rain", 1 }, { "Snow", 2 }, { "Wind", 3 }, { "WindGusts", 4 },
        { "Thunderstorm", 5 }, { "windgusts", 6 }, { "Hail", 6 },
    };
    for (const auto& [text, type] : cases) {
        const std::string name = text;
        EXPECT_EQ(parser.parseFromString(&name), type) << text;
    }
    EXPECT_EQ(parser.parseFromString(nullptr), 6);
}

TEST(NBDailyAlarmParser, ReadsDaysAndAlarms)
{
    NBDailyAlarmParser parser;
    auto json = fixture(R"([{"Date": "2014-11-20T07:00:00-05:00", "EpochDate": 1416484800, "Alarms": [
        {"AlarmType": "Snow", "Value": {"Metric": {"Value": 30.5, "Unit": "cm", "UnitType": 4}},
         "Night": {"Imperial": {"Value": 8.0, "Unit": "in", "UnitType": 1}}},
        {"AlarmType": null}, "junk"]}, {}])");
    auto days = parser.parseFromArray(&json);
    // An empty object still counts as a day, with no date and no alarms.
    ASSERT_EQ(days.size(), 2u);
    // The "junk" string is dropped, but the alarm with a null type stays and gets type 6.
    ASSERT_EQ(days[0].alarms().size(), 2u);
    const auto& snow = days[0].alarms()[0];
    EXPECT_EQ(snow.alarmType(), 2);
    EXPECT_EQ(snow.value().metric().value(), 30.5);
    // Only "Night" and "Value" are given, so the day part must equal a default one and hold no
    // value.
    EXPECT_EQ(snow.day(), NBWeatherMeasurements {});
    EXPECT_FALSE(snow.day().metric().value());
    EXPECT_EQ(days[0].alarms()[1].alarmType(), 6);
    EXPECT_TRUE(days[1].alarms().empty());
    EXPECT_FALSE(days[1].date());

    auto back = plat::unarchiveArray<NBDailyAlarm>(plat::archivedData(days));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, days);
    // Only the start is compared, which leaves the later fields of the description open.
    EXPECT_TRUE(snow.description().starts_with("alarmType :2, value :<NBWeatherAttribute: metric: <NBWeatherUnit: unitType: 4; value: 30.5;>"));
}

}
