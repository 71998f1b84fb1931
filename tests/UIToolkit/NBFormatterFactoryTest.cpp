/*
 * Checks the texts that the number and date formatters give in American and German locales and in
 * New York and Tokyo time. Temperatures follow their own rounding rule, while the decimal
 * formatters round ties to even. The shared date formatters are single instances that are set to
 * the zone of the latest call, so a caller has to format before another caller asks for a
 * different zone. Spaces are stripped before most time texts are compared, because the formatters
 * put special ones before AM and PM.
 */
#include "Platform/Foundation/TextUtilities.h"
#include "UIToolkit/NBFormatterFactory.h"
#include "tests/UIToolkit/ToolkitTestSupport.h"

#include <limits>

using veldrin::test::ToolkitTest;

namespace {

class NBFormatterFactoryTest : public ToolkitTest { };

// Thursday 2014-11-20 14:15:00 UTC.
const plat::Date thursday = plat::Date::fromTimeIntervalSince1970(1416492900);

}

TEST_F(NBFormatterFactoryTest, TemperaturesRoundHalvesAwayFromZeroWithoutANegativeZero)
{
    // A value that rounds to zero from below must read "0" and not "-0", which is why -0.4 and
    // -0.0 are both listed. The same table checks the text and the whole number, so the two cannot
    // drift apart.
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        { -0.4, "0" }, { -0.6, "-1" }, { 72.4, "72" }, { -0.0, "0" }, { -0.9, "-1" }, { 5.4, "5" }, { 5.6, "6" },
        // Halves go away from zero, not to the even neighbour as the platform's formatters do.
        { 0.5, "1" }, { -0.5, "-1" }, { 1.5, "2" }, { 2.5, "3" }, { -2.5, "-3" }, { 1234, "1234" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(NBFormatterFactory::temperatureStringWithNumber(c.value), c.text);
        // The whole value the screens scale and count with is the one the text shows.
        auto whole = NBFormatterFactory::wholeDegrees(c.value);
        // This has to be an assertion that stops the test, because the next line dereferences the
        // value.
        ASSERT_TRUE(whole);
        EXPECT_EQ(std::to_string(*whole), c.text);
    }
    // NaN, infinity and -1e300 have no counterpart in an integer type, so the answer is empty
    // instead of an undefined conversion.
    for (double none : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -1e300 })
        EXPECT_FALSE(NBFormatterFactory::wholeDegrees(none)) << none;
    EXPECT_FALSE(NBFormatterFactory::wholeDegrees(std::nullopt));
}

TEST_F(NBFormatterFactoryTest, DecimalFormattersShowTheirDigitsInTheUsersLocale)
{
    // Both the grouping and the rounding show here: 1013.26 gains a thousands separator and rounds
    // to one decimal.
    EXPECT_EQ(NBFormatterFactory::sharedNumberFormatterWithOneDecimalPlace().format(1013.26), "1,013.3");
    EXPECT_EQ(NBFormatterFactory::sharedNumberFormatterWithOneDecimalPlace().format(0.4), "0.4");
    EXPECT_EQ(NBFormatterFactory::sharedNumberFormatterWithTwoDecimalPlaces().format(0.4), "0.40");
    // 0.125 is exact in binary, so this is a real tie between 0.12 and 0.13, and the even last
    // digit wins.
    EXPECT_EQ(NBFormatterFactory::sharedNumberFormatterWithTwoDecimalPlaces().format(0.125), "0.12"); // half-even
    // Two ties again: 12.5 goes down to 12 and 13.5 goes up to 14, both even. Under the
    // temperature rule 12.5 would become 13.
    EXPECT_EQ(NBFormatterFactory::sharedWholeNumberFormatter().format(12.5), "12");
    EXPECT_EQ(NBFormatterFactory::sharedWholeNumberFormatter().format(13.5), "14");

    // The formatters are asked for again after the switch. German swaps the two separators, with a
    // dot for thousands and a comma for decimals.
    useLocale("de_DE", { "de-DE" });
    EXPECT_EQ(NBFormatterFactory::sharedNumberFormatterWithOneDecimalPlace().format(1013.26), "1.013,3");
    EXPECT_EQ(NBFormatterFactory::sharedNumberFormatterWithTwoDecimalPlaces().format(29.921), "29,92");
}

TEST_F(NBFormatterFactoryTest, SharedFormattersAreOneInstanceTakingEachCallersZone)
{
    // 14:15 UTC is 9:15 in New York and 23:15 in Tokyo. The first text is taken before the second
    // call, because that call moves the same instance to Tokyo.
    auto& first = NBFormatterFactory::sharedHourOfDayFormatterForTimeZone(newYork());
    EXPECT_EQ(plat::removingAllSpaces(first.format(thursday)), "9AM");
    auto& second = NBFormatterFactory::sharedHourOfDayFormatterForTimeZone(tokyo());
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(plat::removingAllSpaces(second.format(thursday)), "11PM");
    // No zone: the device's (New York here).
    EXPECT_EQ(plat::removingAllSpaces(NBFormatterFactory::sharedHourOfDayFormatterForTimeZone(std::nullopt).format(thursday)), "9AM");
    // The making methods hand out new formatters.
    auto made = NBFormatterFactory::createHourOfDayFormatter();
    EXPECT_NE(&made, &first);
}

TEST_F(NBFormatterFactoryTest, DateKindsInTwoZonesAndTwoLocales)
{
    // The instant falls on 20 November in both zones, so the day-only rows match in the two
    // English columns, and only the rows with an hour tell the zones apart.
    struct Case {
        const char* kind;
        plat::DateFormatter& (*formatter)(const NBFormatterFactory::Zone&);
        const char* newYorkEnglish;
        const char* tokyoEnglish;
        const char* tokyoGerman;
    } cases[] = {
        { "month day", NBFormatterFactory::sharedMonthDayFormatterForTimeZone, "11/20", "11/20", "20.11." },
        { "weekday", NBFormatterFactory::sharedDayOfWeekFormatterForTimeZone, "Thursday", "Thursday", "Donnerstag" },
        { "short weekday", NBFormatterFactory::sharedShortDayOfWeekFormatterForTimeZone, "Thu", "Thu", "Do" },
        { "24 hour", NBFormatterFactory::shared24HourTimeOfDayFormatterForTimeZone, "09", "23", "23Uhr" },
        { "hour minute", NBFormatterFactory::sharedHourMinuteFormatterForTimeZone, "9:15AM", "11:15PM", "23:15" },
        { "weekday and hour", NBFormatterFactory::sharedDayOfWeekWithHourOfDayFormatter, "Thursday,9AM", "Thursday,11PM",
            "Donnerstag,11UhrPM" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plat::removingAllSpaces(c.formatter(newYork()).format(thursday)), c.newYorkEnglish) << c.kind;
        EXPECT_EQ(plat::removingAllSpaces(c.formatter(tokyo()).format(thursday)), c.tokyoEnglish) << c.kind;
    }
    useLocale("de_DE", { "de-DE" });
    for (const auto& c : cases)
        EXPECT_EQ(plat::removingAllSpaces(c.formatter(tokyo()).format(thursday)), c.tokyoGerman) << c.kind;
}

TEST_F(NBFormatterFactoryTest, RelativeDatesUseDayWordsNearToday)
{
    // The fixed clock stands at 7:53 in the evening of 7 December 2014 in New York. Ten days later
    // is beyond the day words, so the plain date 12/17/14 appears.
    const plat::Date now = plat::Date::now();
    auto& relative = NBFormatterFactory::sharedRelativeDateFormatterForTimeZone(newYork());
    EXPECT_EQ(relative.format(now), "Today");
    EXPECT_EQ(relative.format(now.addingTimeInterval(86400)), "Tomorrow");
    EXPECT_EQ(relative.format(now.addingTimeInterval(10 * 86400)), "12/17/14");
    EXPECT_EQ(plat::removingAllSpaces(NBFormatterFactory::sharedShortDateAndTimeFormatterForTimeZone(newYork())
                                          .format(now.addingTimeInterval(10 * 86400))),
        "12/17/14,7:53PM");
}
