/*
 * Pins down how numbers become text: rounding, digit counts, grouping and the marks a locale
 * brings. The helpers build a decimal formatter from three digit settings and run it over value
 * and text pairs, and the tests then change settings on live formatters and copies.
 */
#include "Platform/Foundation/NumberFormatter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace plat;

namespace {

NumberFormatter decimal(int minimumInteger, int minimumFraction, int maximumFraction, const char* locale = "en_US")
{
    NumberFormatter formatter(NumberFormatter::Style::Decimal, Locale::named(locale));
    formatter.setMinimumIntegerDigits(minimumInteger);
    formatter.setMinimumFractionDigits(minimumFraction);
    formatter.setMaximumFractionDigits(maximumFraction);
    formatter.setUsesGroupingSeparator(true);
    return formatter;
}

struct Case {
    double value;
    const char* expected;
};

// A failed check is reported at the line in this helper, so the input value is streamed to tell
// which pair broke.
void expectFormats(const NumberFormatter& formatter, const std::vector<Case>& cases)
{
    for (const auto& c : cases)
        EXPECT_EQ(formatter.format(c.value), c.expected) << c.value;
}

}

TEST(NumberFormatterTest, BareNumberWithoutFractionRoundsHalfToEven)
{
    NumberFormatter temperature(NumberFormatter::Style::None, Locale::named("en_US"));
    temperature.setMaximumFractionDigits(0);
    EXPECT_EQ(temperature.roundingMode(), NumberFormatter::RoundingMode::HalfEven);
    EXPECT_FALSE(temperature.usesGroupingSeparator());
    // No grouping mark appears here: 1234.6 gives "1235". Exact halves go to the even neighbour,
    // so 0.5 gives "0" while 1.5 and 2.5 both give "2".
    expectFormats(temperature, {
        { 72.4, "72" }, { 72.6, "73" }, { 0.5, "0" }, { 1.5, "2" }, { 2.5, "2" }, { -0.6, "-1" },
        { -0.4, "-0" }, // callers turn this into "0" themselves
        { 1234.6, "1235" }, { 0, "0" }, { -12, "-12" },
    });
}

TEST(NumberFormatterTest, DecimalStyleWithFixedFractionDigitsAndGrouping)
{
    // 0.25 and 0.35 both count as ties and go to the even digit, 2 and 4. The double nearest 0.35
    // lies slightly below it, so rounding its exact binary value would give "0.3" instead.
    expectFormats(decimal(1, 1, 1), { { 1013.26, "1,013.3" }, { 0.25, "0.2" }, { 0.35, "0.4" }, { 7, "7.0" }, { 0.04, "0.0" }, { -3.96, "-4.0" } });
    expectFormats(decimal(1, 2, 2), { { 3.14159, "3.14" }, { 5, "5.00" }, { 0.125, "0.12" }, { 29.92, "29.92" }, { 12345.678, "12,345.68" } });
    expectFormats(decimal(1, 0, 0), { { 1013.5, "1,014" }, { 1012.5, "1,012" }, { 0.4, "0" }, { 1000000, "1,000,000" } });
    // The locale decides the marks.
    expectFormats(decimal(1, 1, 1, "de_DE"), { { 1013.26, "1.013,3" } });
    // U+202F is the narrow no-break space, which French uses between groups.
    expectFormats(decimal(1, 1, 1, "fr_FR"), { { 1013.26, "1\u202F013,3" } });
}

TEST(NumberFormatterTest, SettingsCanBeChangedAndCopied)
{
    NumberFormatter formatter(NumberFormatter::Style::Decimal, Locale::named("en_US"));
    EXPECT_EQ(formatter.maximumFractionDigits(), 3);
    EXPECT_EQ(formatter.format(1234.56789), "1,234.568");

    // These setters run after a first format call, so a formatter must not freeze its settings on
    // first use. Down cuts 1234.56789 to "1234.5", where the half-even mode would give "1234.6".
    formatter.setUsesGroupingSeparator(false);
    formatter.setRoundingMode(NumberFormatter::RoundingMode::Down);
    formatter.setMaximumFractionDigits(1);
    EXPECT_EQ(formatter.format(1234.56789), "1234.5");

    NumberFormatter copy = formatter;
    copy.setLocale(Locale::named("de_DE"));
    EXPECT_EQ(copy.format(1234.56789), "1234,5"); // the digit settings survive a locale change
    EXPECT_EQ(formatter.format(1234.56789), "1234.5");

    NumberFormatter percent(NumberFormatter::Style::Percent, Locale::named("en_US"));
    EXPECT_EQ(percent.format(0.25), "25%");
}
