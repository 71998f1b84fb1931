#pragma once

#include "Platform/Foundation/DateFormatter.h"
#include "Platform/Foundation/NumberFormatter.h"
#include "Platform/Foundation/TimeZone.h"

#include <optional>
#include <string>

class NBMeasurement;

/// The shared number and date formatters every card, overlay, widget and list row uses.
///
/// One formatter per kind, made on first use with the current locale and kept for the life of the
/// process. The date accessors set the caller's zone on the one shared instance at every call (none
/// means the device's zone), because each location shows its times in its own zone: use the answer
/// before the next call with another zone.
///
/// Number formatters round half-even, the platform's default; temperatures are made whole before
/// they are formatted (`wholeDegrees`).
///
/// Main thread only.
class NBFormatterFactory {
public:
    static plat::NumberFormatter& sharedTemperatureFormatter();
    static plat::NumberFormatter& sharedNumberFormatterWithOneDecimalPlace();
    static plat::NumberFormatter& sharedNumberFormatterWithTwoDecimalPlaces();
    static plat::NumberFormatter& sharedWholeNumberFormatter();

    using Zone = std::optional<plat::TimeZone>;
    static plat::DateFormatter& sharedMonthDayFormatterForTimeZone(const Zone&);
    static plat::DateFormatter& sharedDayOfWeekFormatterForTimeZone(const Zone&);
    static plat::DateFormatter& sharedShortDayOfWeekFormatterForTimeZone(const Zone&);
    static plat::DateFormatter& sharedHourOfDayFormatterForTimeZone(const Zone&);
    static plat::DateFormatter& shared24HourTimeOfDayFormatterForTimeZone(const Zone&);
    static plat::DateFormatter& sharedRelativeDateFormatterForTimeZone(const Zone&);
    static plat::DateFormatter& sharedHourMinuteFormatterForTimeZone(const Zone&);
    /// The short date-and-time kind; the first spelling is the designed (misspelt) name.
    static plat::DateFormatter& sharedhortDateAndTimeFormatterForTimeZone(const Zone&);
    static plat::DateFormatter& sharedShortDateAndTimeFormatterForTimeZone(const Zone& zone)
    {
        return sharedhortDateAndTimeFormatterForTimeZone(zone);
    }
    static plat::DateFormatter& sharedDayOfWeekWithHourOfDayFormatter(const Zone&);

    // Each making method answers a new formatter.
    static plat::NumberFormatter createTemperatureFormatter();
    static plat::NumberFormatter createDecimalFormatterWithMinimumDigitsBeforeDecimal(int minimumIntegerDigits,
        int afterDecimal, int maximumDigitsAfterDecimal);
    static plat::DateFormatter createMonthDayFormatter();
    static plat::DateFormatter createDayOfWeekFormatter();
    static plat::DateFormatter createShortDayOfWeekFormatter();
    static plat::DateFormatter createHourOfDayFormatter();
    static plat::DateFormatter create24HourTimeOfDayFormatter();
    static plat::DateFormatter createRelativeDateFormatter();
    static plat::DateFormatter createHourMinuteFormatter();
    static plat::DateFormatter createShortDateAndTimeFormatter();
    static plat::DateFormatter createDayOfWeekWithHourOfDayFormatter();

    /// What a value that is missing shows, and the sign after a temperature.
    static constexpr const char* MissingValue = "--";
    static constexpr const char* DegreeSign = "\u00B0";

    /// A temperature in the whole degrees every screen shows, the phone's and the tablet's alike:
    /// the nearest whole number, a half away from zero (0.5 is 1, -0.5 is -1); none without a
    /// value, or for one that is not finite or lies beyond any whole number a screen could show.
    /// Rounded, not cut toward zero: a cut reads up to a degree low and loses the sign just below
    /// freezing (-0.9 would show as 0). The texts, the graphs' scales and the count-ups take their
    /// whole values here, so a number drawn beside another never disagrees with it.
    static std::optional<int> wholeDegrees(std::optional<double> number);
    /// A temperature's whole degrees in the user's unit.
    static std::optional<int> wholeDegrees(const NBMeasurement& temperature);
    /// The number's whole degrees (`wholeDegrees`) in the user's locale; a value that rounds to
    /// zero from below shows "0", not "-0". A value with no whole degrees reads as the platform
    /// writes it.
    static std::string temperatureStringWithNumber(double number);
    /// The same, or "--" without a number.
    static std::string temperatureStringOrMissing(std::optional<double> number);
    /// The measurement in the user's unit, or "--" without a value.
    static std::string temperatureStringWithMeasurement(const NBMeasurement& measurement);

    /// Forgets the shared formatters so the next call makes them again with the current locale
    /// (tests switch locales).
    static void resetSharedFormatters();
};
