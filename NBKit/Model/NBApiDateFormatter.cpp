/*
 * Converts fixed-layout date texts into instants with plain integer arithmetic. The parser walks
 * the text with one shared position, from the date through the time to the offset, and gives up at
 * the first mismatch. Only after the ranges are checked does it turn the date into a day count,
 * add the time of day and subtract the offset. A second entry point reads just the offset at the
 * end of a text.
 */
#include "NBKit/Model/NBApiDateFormatter.h"

#include <cstdint>

namespace {

// Reads exactly `count` ASCII digits at `pos`, advancing it.
std::optional<int> readDigits(std::string_view text, std::size_t& pos, std::size_t count)
{
    // Checked before the loop so that text[pos + i] stays inside the view.
    if (pos + count > text.size())
        return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        char c = text[pos + i];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    // Reached only when all the digits were good, so a failed read leaves the position where it
    // was.
    pos += count;
    return value;
}

bool expect(std::string_view text, std::size_t& pos, char c)
{
    if (pos >= text.size() || text[pos] != c)
        return false;
    ++pos;
    return true;
}

// Century years are leap only when divisible by 400: 2000 is, 1900 is not.
bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must already be known to lie in 1 to 12, because it indexes the table directly.
int daysInMonth(int year, int month)
{
    static constexpr int days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// Days from 1970-01-01 to the given proleptic Gregorian date (Howard Hinnant's algorithm).
std::int64_t daysFromCivil(int year, int month, int day)
{
    // Years are counted from March, so January and February belong to the previous one and the
    // leap day falls at the year's end.
    year -= month <= 2;
    // Subtracting 399 makes the division round down for negative years: January of year 0 becomes
    // year -1, which belongs to era -1.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    // March becomes month 0 and February 11. For 20 November the month is 8, giving (153 * 8 + 2)
    // / 5 + 19 = 264.
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // For 2014-11-20 this is 5 * 146097 + 5377 - 719468 = 16394 days.
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

// "±HH:MM" or "±HHMM" from `pos` to the end of the text.
std::optional<int> readSignedOffset(std::string_view text, std::size_t pos)
{
    if (pos >= text.size() || (text[pos] != '+' && text[pos] != '-'))
        return std::nullopt;
    const int sign = text[pos] == '-' ? -1 : 1;
    ++pos;
    auto hours = readDigits(text, pos, 2);
    if (!hours)
        return std::nullopt;
    if (pos < text.size() && text[pos] == ':')
        ++pos;
    auto minutes = readDigits(text, pos, 2);
    // Demanding the end of the text rejects anything trailing the offset, such as "+05:00x".
    if (!minutes || pos != text.size() || *hours > 23 || *minutes > 59)
        return std::nullopt;
    return sign * (*hours * 3600 + *minutes * 60);
}

}

std::optional<plat::Date> NBApiDateFormatter::parse(std::string_view text) const
{
    std::size_t pos = 0;
    auto year = readDigits(text, pos, 4);
    if (!year || !expect(text, pos, '-'))
        return std::nullopt;
    auto month = readDigits(text, pos, 2);
    if (!month || !expect(text, pos, '-'))
        return std::nullopt;
    auto day = readDigits(text, pos, 2);
    if (!day || !expect(text, pos, 'T'))
        return std::nullopt;
    auto hour = readDigits(text, pos, 2);
    if (!hour || !expect(text, pos, ':'))
        return std::nullopt;
    auto minute = readDigits(text, pos, 2);
    if (!minute || !expect(text, pos, ':'))
        return std::nullopt;
    auto second = readDigits(text, pos, 2);
    if (!second)
        return std::nullopt;
    // The month test has to precede daysInMonth; the short-circuit keeps a month of 0 or 13 out of
    // its table. A leap second written as 60 is refused.
    if (*month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*year, *month) || *hour > 23
        || *minute > 59 || *second > 59)
        return std::nullopt;

    // Stays unset unless one of the zone forms matches, so a text without a zone, or with
    // fractional seconds, does not parse.
    std::optional<int> offset;
    std::string_view zone = text.substr(pos);
    if (zone == "Z" || zone == "GMT")
        offset = 0;
    else if (zone.starts_with("GMT"))
        offset = readSignedOffset(text, pos + 3);
    else
        offset = readSignedOffset(text, pos);
    if (!offset)
        return std::nullopt;

    // The fields are first counted as if they were UTC. Removing the offset then gives the
    // instant: 09:15 at -05:00 is 33300 + 18000 = 51300 seconds, or 14:15.
    const std::int64_t local = daysFromCivil(*year, *month, *day) * 86400 + *hour * 3600
        + *minute * 60 + *second;
    return plat::Date::fromTimeIntervalSince1970(static_cast<double>(local - *offset));
}

// Looks only at the tail, so the date in front is not checked. The compact "-0500" and a bare
// "GMT" give no result here, although parse accepts both.
std::optional<int> NBApiDateFormatter::trailingOffset(std::string_view text)
{
    if (text.ends_with('Z'))
        return 0;
    if (text.size() < 6)
        return std::nullopt;
    // The last six characters would be "-05:00", with the colon at index 3.
    const std::size_t start = text.size() - 6;
    if (text[start + 3] != ':')
        return std::nullopt;
    return readSignedOffset(text, start);
}
