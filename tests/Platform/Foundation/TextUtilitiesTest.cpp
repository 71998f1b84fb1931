/*
 * Tests the free text functions: C-style formatting, case mapping, removal of spaces and tolerant
 * conversion of text to numbers and booleans. Formatting must not depend on the thread's C locale,
 * while case mapping must follow the locale passed in. The conversions have no failure result:
 * they read as far as the text makes sense and otherwise give zero or false.
 */
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/TextUtilities.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <limits>
#include <locale.h>

using namespace plat;

TEST(TextUtilitiesTest, FormatCAlwaysWritesAPoint)
{
    EXPECT_EQ(formatC("%1.2f,%1.2f", 37.33182, -122.03118), "37.33,-122.03");
    EXPECT_EQ(formatC("%1.4f,%1.4f", 51.5, -0.12756), "51.5000,-0.1276");
    EXPECT_EQ(formatC("%ld.%ld.%ld.%ld.%s", 2L, 163L, 395L, 10L, "202611130900"), "2.163.395.10.202611130900");
    EXPECT_EQ(formatC("%d Day %2.2f %s", 3, 0.5, "x"), "3 Day 0.50 x");
    EXPECT_EQ(formatC("%s", ""), "");
    // Long enough to show that the result is not cut to a small fixed buffer.
    std::string longText(5000, 'x');
    EXPECT_EQ(formatC("<%s>", longText.c_str()), "<" + longText + ">");
}

TEST(TextUtilitiesTest, FormatCIgnoresALocaleWithADecimalComma)
{
    locale_t german = nullptr;
    // Locale names differ between systems, and newlocale returns null for one that is not
    // installed, so the first that loads is used.
    for (const char* name : { "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8" }) {
        if ((german = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(0))))
            break;
    }
    if (!german)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    locale_t previous = uselocale(german);
    char native[32];
    // A control: if the C library did not write "1,50" here, the locale would not be in effect and
    // the formatC result would prove nothing.
    std::snprintf(native, sizeof native, "%1.2f", 1.5);
    std::string formatted = formatC("%1.2f", 1.5);
    // The previous locale goes back before the other is freed, since freeing one still in use is
    // undefined.
    uselocale(previous);
    freelocale(german);
    EXPECT_STREQ(native, "1,50");
    EXPECT_EQ(formatted, "1.50");
}

TEST(TextUtilitiesTest, CaseMappingFollowsTheLanguage)
{
    struct Case {
        const char* text;
        const char* locale;
        const char* upper;
        const char* lower;
        const char* capital;
    };
    // Turkish maps a small i to the dotted capital U+0130. Upper case can lengthen text, as ß
    // becomes SS, so mapping character by character in place would not do. A word that starts with
    // a digit keeps its letters small when capitalized.
    const Case cases[] = {
        { "partly cloudy", "en_US", "PARTLY CLOUDY", "partly cloudy", "Partly Cloudy" },
        { "hEAVY rAIN", "en_US", "HEAVY RAIN", "heavy rain", "Heavy Rain" },
        { "istanbul", "tr_TR", "\u0130STANBUL", "istanbul", "\u0130stanbul" },
        { "Straße", "de_DE", "STRASSE", "straße", "Straße" },
        { "ÉTÉ", "fr_FR", "ÉTÉ", "été", "Été" },
        { "3pm", "en_US", "3PM", "3pm", "3pm" },
        { "", "en_US", "", "", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Locale locale = Locale::named(c.locale);
        EXPECT_EQ(uppercase(c.text, locale), c.upper);
        EXPECT_EQ(lowercase(c.text, locale), c.lower);
        EXPECT_EQ(capitalized(c.text, locale), c.capital);
    }
}

TEST(TextUtilitiesTest, RemovingAllSpacesTakesEveryUnicodeSpaceSeparator)
{
    EXPECT_EQ(removingAllSpaces("10:45 PM"), "10:45PM");
    EXPECT_EQ(removingAllSpaces("10:45\u202FPM"), "10:45PM");
    EXPECT_EQ(removingAllSpaces("3\u00A0pm"), "3pm");
    EXPECT_EQ(removingAllSpaces(" a\u2009b\u3000c\u2007d "), "abcd");
    // Only space separators: other characters, also non-ASCII ones, stay.
    EXPECT_EQ(removingAllSpaces("Mañana°\u00B7x"), "Mañana°\u00B7x");
}

TEST(TextUtilitiesTest, LenientNumberConversions)
{
    struct Case {
        const char* text;
        std::int64_t integer;
        double real;
    };
    // The integer column stops at the first character that is not a digit, so "1e3" is 1 there and
    // 1000 as a real. An exponent without digits is dropped, as in "3e", and a sign must stand
    // directly before the number. Integers out of range stop at the nearest limit.
    const Case cases[] = {
        { "12abc", 12, 12 },
        { "abc", 0, 0 },
        { "", 0, 0 },
        { "  \t\n-42", -42, -42 },
        { "+7.9", 7, 7.9 },
        { "-0.5", 0, -0.5 },
        { ".5", 0, 0.5 },
        { "1e3", 1, 1000 },
        { "2.5E-1x", 2, 0.25 },
        { "3e", 3, 3 },
        { "- 5", 0, 0 },
        { "--5", 0, 0 },
        { "0x1A", 0, 0 },
        { "inf", 0, 0 },
        { "1,013.3", 1, 1 },
        { "99999999999999999999", std::numeric_limits<std::int64_t>::max(), 1e20 },
        { "-99999999999999999999", std::numeric_limits<std::int64_t>::min(), -1e20 },
        { "-9223372036854775808", std::numeric_limits<std::int64_t>::min(), -9223372036854775808.0 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(integerValueOfString(c.text), c.integer) << '"' << c.text << '"';
        EXPECT_DOUBLE_EQ(doubleValueOfString(c.text), c.real) << '"' << c.text << '"';
    }
}

TEST(TextUtilitiesTest, LenientBoolConversion)
{
    // Both lists fit one rule: skip white space, a sign and leading zeros, then look at one
    // character, which must be Y, T, their small forms or a digit from 1 to 9. "+0002" reaches the
    // 2 and is true; "0.5" reaches the point and is false.
    for (const char* text : { "YES", "yes", "Y", "true", "True", "t", "1", "7", " 1", "-1", "+0002", "00009x", "\ttrue" })
        EXPECT_TRUE(boolValueOfString(text)) << '"' << text << '"';
    for (const char* text : { "NO", "no", "false", "F", "0", "000", "", "  ", "-", "+0", "x1", "on", "0.5" })
        EXPECT_FALSE(boolValueOfString(text)) << '"' << text << '"';
}
