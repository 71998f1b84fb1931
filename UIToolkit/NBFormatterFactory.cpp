/*
 * Hands out number and date formatters and turns temperatures into display text. A shared accessor
 * looks up its slot in one static struct, fills it through the matching create method if it is
 * empty, and returns a reference to the stored object. Date accessors also write the caller's zone
 * into that object before returning it, so two callers with different zones work on the same
 * instance. Temperature text goes through `wholeDegrees` first and reaches the shared formatter as
 * an int whenever that succeeds. Created formatters read the current locale once, when they are
 * made, so a locale change takes effect only after `resetSharedFormatters`.
 */
#include "UIToolkit/NBFormatterFactory.h"

#include "NBKit/Model/NBMeasurement.h"
#include "Platform/Foundation/Locale.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

using plat::DateFormatter;
using plat::Locale;
using plat::NumberFormatter;

namespace {

// One slot per kind of formatter; a null slot means that kind has not been asked for since the
// start or the last reset.
struct SharedFormatters {
    std::unique_ptr<NumberFormatter> temperature, oneDecimal, twoDecimals, wholeNumber;
    std::unique_ptr<DateFormatter> monthDay, dayOfWeek, shortDayOfWeek, hourOfDay, hour24, relative, hourMinute,
        shortDateAndTime, dayOfWeekWithHour;
};

// The function-local static is constructed on the first call, so no formatter work happens at
// program start. That construction is guarded by the language, but filling the slots afterwards is
// not.
SharedFormatters& shared()
{
    static SharedFormatters formatters;
    return formatters;
}

// `make` runs only while the slot is empty. Callers spell out `F`, because a lambda or a function
// pointer converts to `std::function<F()>` only when `F` need not be deduced from it.
template<typename F>
F& lazily(std::unique_ptr<F>& slot, const std::function<F()>& make)
{
    if (!slot)
        slot = std::make_unique<F>(make());
    return *slot;
}

DateFormatter& zoned(std::unique_ptr<DateFormatter>& slot, DateFormatter (*make)(), const NBFormatterFactory::Zone& zone)
{
    DateFormatter& formatter = lazily<DateFormatter>(slot, make);
    // Set on every call, not just at creation, because the previous caller may have left another
    // zone. A reference obtained earlier for the same kind changes with it: ask for Tokyo, then
    // Paris, and both references now format in Paris time.
    formatter.setTimeZone(zone);
    return formatter;
}

}

NumberFormatter& NBFormatterFactory::sharedTemperatureFormatter()
{
    return lazily<NumberFormatter>(shared().temperature, createTemperatureFormatter);
}

NumberFormatter& NBFormatterFactory::sharedNumberFormatterWithOneDecimalPlace()
{
    // The arguments are minimum integer digits, minimum fraction digits and maximum fraction
    // digits. Equal fraction limits fix the number of decimals, so 3 comes out with one decimal,
    // as 3.0 in a locale that uses a point.
    return lazily<NumberFormatter>(shared().oneDecimal, [] { return createDecimalFormatterWithMinimumDigitsBeforeDecimal(1, 1, 1); });
}

NumberFormatter& NBFormatterFactory::sharedNumberFormatterWithTwoDecimalPlaces()
{
    return lazily<NumberFormatter>(shared().twoDecimals, [] { return createDecimalFormatterWithMinimumDigitsBeforeDecimal(1, 2, 2); });
}

NumberFormatter& NBFormatterFactory::sharedWholeNumberFormatter()
{
    // The half-even rounding of this formatter differs from `wholeDegrees`: 2.5 shows as 2 here
    // but becomes 3 there, so temperatures should not be sent through it.
    return lazily<NumberFormatter>(shared().wholeNumber, [] { return createDecimalFormatterWithMinimumDigitsBeforeDecimal(1, 0, 0); });
}

DateFormatter& NBFormatterFactory::sharedMonthDayFormatterForTimeZone(const Zone& zone)
{
    return zoned(shared().monthDay, createMonthDayFormatter, zone);
}

DateFormatter& NBFormatterFactory::sharedDayOfWeekFormatterForTimeZone(const Zone& zone)
{
    return zoned(shared().dayOfWeek, createDayOfWeekFormatter, zone);
}

DateFormatter& NBFormatterFactory::sharedShortDayOfWeekFormatterForTimeZone(const Zone& zone)
{
    return zoned(shared().shortDayOfWeek, createShortDayOfWeekFormatter, zone);
}

DateFormatter& NBFormatterFactory::sharedHourOfDayFormatterForTimeZone(const Zone& zone)
{
    return zoned(shared().hourOfDay, createHourOfDayFormatter, zone);
}

DateFormatter& NBFormatterFactory::shared24HourTimeOfDayFormatterForTimeZone(const Zone& zone)
{
    return zoned(shared().hour24, create24HourTimeOfDayFormatter, zone);
}

DateFormatter& NBFormatterFactory::sharedRelativeDateFormatterForTimeZone(const Zone& zone)
{
    return zoned(shared().relative, createRelativeDateFormatter, zone);
}

DateFormatter& NBFormatterFactory::sharedHourMinuteFormatterForTimeZone(const Zone& zone)
{
    return zoned(shared().hourMinute, createHourMinuteFormatter, zone);
}

DateFormatter& NBFormatterFactory::sharedhortDateAndTimeFormatterForTimeZone(const Zone& zone)
{
    return zoned(shared().shortDateAndTime, createShortDateAndTimeFormatter, zone);
}

DateFormatter& NBFormatterFactory::sharedDayOfWeekWithHourOfDayFormatter(const Zone& zone)
{
    return zoned(shared().dayOfWeekWithHour, createDayOfWeekWithHourOfDayFormatter, zone);
}

NumberFormatter NBFormatterFactory::createTemperatureFormatter()
{
    NumberFormatter formatter(NumberFormatter::Style::None, Locale::current());
    // With no fraction digits, a double that reaches this formatter directly is rounded by the
    // formatter's own rule; `temperatureStringWithNumber` avoids that by passing an int.
    formatter.setMaximumFractionDigits(0);
    return formatter;
}

NumberFormatter NBFormatterFactory::createDecimalFormatterWithMinimumDigitsBeforeDecimal(int minimumIntegerDigits,
    int afterDecimal, int maximumDigitsAfterDecimal)
{
    NumberFormatter formatter(NumberFormatter::Style::Decimal, Locale::current());
    // A minimum of 1 keeps the zero in front of the separator, so one half reads 0.5 and not .5.
    formatter.setMinimumIntegerDigits(minimumIntegerDigits);
    formatter.setMaximumFractionDigits(maximumDigitsAfterDecimal);
    formatter.setMinimumFractionDigits(afterDecimal);
    return formatter;
}

DateFormatter NBFormatterFactory::createMonthDayFormatter()
{
    // A template names only the wanted fields; the locale decides their order and separators. The
    // fourth of July can therefore read 7/4 in one locale and 4/7 in another.
    return DateFormatter::fromTemplate("dM", Locale::current());
}

DateFormatter NBFormatterFactory::createDayOfWeekFormatter()
{
    return DateFormatter::fromTemplate("EEEE", Locale::current());
}

DateFormatter NBFormatterFactory::createShortDayOfWeekFormatter()
{
    return DateFormatter::fromTemplate("EEE", Locale::current());
}

DateFormatter NBFormatterFactory::createHourOfDayFormatter()
{
    return DateFormatter::fromTemplate("ha", Locale::current());
}

DateFormatter NBFormatterFactory::create24HourTimeOfDayFormatter()
{
    // Capital H asks for the 24-hour clock and the doubled letter for two digits, so nine in the
    // morning is 09 and nine in the evening 21.
    return DateFormatter::fromTemplate("HH", Locale::current());
}

DateFormatter NBFormatterFactory::createRelativeDateFormatter()
{
    auto formatter = DateFormatter::withStyles(DateFormatter::Style::Short, DateFormatter::Style::None, Locale::current());
    // Relative wording replaces the date part, which is why this formatter has a date style and no
    // time style.
    formatter.setDoesRelativeDateFormatting(true);
    return formatter;
}

DateFormatter NBFormatterFactory::createHourMinuteFormatter()
{
    return DateFormatter::withStyles(DateFormatter::Style::None, DateFormatter::Style::Short, Locale::current());
}

DateFormatter NBFormatterFactory::createShortDateAndTimeFormatter()
{
    return DateFormatter::withStyles(DateFormatter::Style::Short, DateFormatter::Style::Short, Locale::current());
}

DateFormatter NBFormatterFactory::createDayOfWeekWithHourOfDayFormatter()
{
    return DateFormatter::fromTemplate("EEEE, ha", Locale::current());
}

std::optional<int> NBFormatterFactory::wholeDegrees(std::optional<double> number)
{
    // The finite test has to come before the range test: comparisons with NaN are false, so NaN
    // would pass the range test and reach the cast.
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    // std::round takes halves away from zero, where the formatter would take them to the even
    // neighbour.
    const double whole = std::round(*number);
    // Casting a double outside the range of int is undefined behaviour, so a value such as 1e10 is
    // answered with none. Testing the rounded value means the number checked is the very one that
    // is cast.
    if (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(whole);
}

std::optional<int> NBFormatterFactory::wholeDegrees(const NBMeasurement& temperature)
{
    return wholeDegrees(temperature.nb_measurementForCurrentUnitPreference().value());
}

std::string NBFormatterFactory::temperatureStringWithNumber(double number)
{
    // A whole number formats as itself, and as an int it has no negative zero.
    if (auto whole = wholeDegrees(number))
        return sharedTemperatureFormatter().format(*whole);
    return sharedTemperatureFormatter().format(number);
}

std::string NBFormatterFactory::temperatureStringOrMissing(std::optional<double> number)
{
    return number ? temperatureStringWithNumber(*number) : std::string(MissingValue);
}

std::string NBFormatterFactory::temperatureStringWithMeasurement(const NBMeasurement& measurement)
{
    // The conversion to the user's unit comes before the rounding; rounding first would carry the
    // error into the other unit. 20.5 °C is 68.9 °F and shows 69, whereas 21 °C would have given
    // 70.
    return temperatureStringOrMissing(measurement.nb_measurementForCurrentUnitPreference().value());
}

void NBFormatterFactory::resetSharedFormatters()
{
    // Assigning an empty struct destroys the stored formatters, so references obtained before the
    // reset must not be used afterwards.
    shared() = SharedFormatters {};
}
