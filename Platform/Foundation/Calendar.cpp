/*
 * Converts between instants and wall-clock fields and does calendar arithmetic through ICU's
 * Gregorian calendar. An operation borrows the thread's ICU calendar from `calendarIn`, loads it
 * with an instant or with fields, and reads the answer back before it returns; `isSameDay` gets
 * there through `components`. `Calendar` values on one thread share that ICU object, so its state
 * must not be relied on once another operation has run. When no ICU calendar can be made, the
 * result is empty fields, none, the date passed in, or zero.
 */
#include "Platform/Foundation/Calendar.h"

#include "Platform/Foundation/ICUSupport.h"

#include <unicode/gregocal.h>

#include <cmath>

namespace plat {

namespace {

// One ICU calendar per thread, switched to the zone each call asks for: making a calendar costs
// far more than the calls made on it. Every operation sets the time or clears the fields first.
icu::GregorianCalendar* calendarIn(const TimeZone& zone)
{
    thread_local std::unique_ptr<icu::GregorianCalendar> calendar;
    // The identifier the calendar was last set to; it must change together with the calendar's
    // zone, or a later call would compute in the wrong one.
    thread_local std::string calendarZone;
    if (!calendar) {
        UErrorCode status = U_ZERO_ERROR;
        calendar = std::make_unique<icu::GregorianCalendar>(icu_support::zone(zone), icu::Locale::getRoot(), status);
        if (U_FAILURE(status)) {
            // Nothing half-made is kept, so the next call on this thread tries again.
            calendar.reset();
            return nullptr;
        }
        calendarZone = zone.identifier();
    } else if (calendarZone != zone.identifier()) {
        calendar->setTimeZone(icu_support::zone(zone));
        calendarZone = zone.identifier();
    }
    return calendar.get();
}

// ICU keeps milliseconds; the sub-millisecond rest of an instant is carried over unchanged, so a
// calendar step never moves an instant by a rounding error.
double subMillisecond(Date date)
{
    double milliseconds = icu_support::toUDate(date);
    // `floor` rounds down before 1970 too: -0.25 ms splits into -1 and 0.75, which add up to -0.25
    // again in `timeOf`.
    return milliseconds - std::floor(milliseconds);
}

void setTime(icu::Calendar& calendar, Date date)
{
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(std::floor(icu_support::toUDate(date)), status);
}

Date timeOf(const icu::Calendar& calendar, double rest)
{
    UErrorCode status = U_ZERO_ERROR;
    UDate milliseconds = calendar.getTime(status);
    return icu_support::fromUDate(milliseconds + rest);
}

}

Calendar Calendar::gregorian(TimeZone timeZone)
{
    return Calendar(std::move(timeZone));
}

DateComponents Calendar::components(Date date) const
{
    auto* calendar = calendarIn(m_timeZone);
    if (!calendar)
        return {};
    setTime(*calendar, date);
    UErrorCode status = U_ZERO_ERROR;
    DateComponents components;
    int era = calendar->get(UCAL_ERA, status);
    int year = calendar->get(UCAL_YEAR, status);
    // Years before AD 1 run on through zero: 1 BC is 0 and 2 BC is -1, the numbering
    // `UCAL_EXTENDED_YEAR` takes in `dateFromComponents`.
    components.year = era == icu::GregorianCalendar::BC ? 1 - year : year;
    // ICU counts months from 0.
    components.month = calendar->get(UCAL_MONTH, status) + 1;
    components.day = calendar->get(UCAL_DATE, status);
    components.hour = calendar->get(UCAL_HOUR_OF_DAY, status);
    components.minute = calendar->get(UCAL_MINUTE, status);
    components.second = calendar->get(UCAL_SECOND, status);
    components.weekday = calendar->get(UCAL_DAY_OF_WEEK, status);
    // ICU calls do nothing once `status` holds a failure, so one check covers all the reads.
    return U_SUCCESS(status) ? components : DateComponents {};
}

std::optional<Date> Calendar::dateFromComponents(const DateComponents& components) const
{
    auto* calendar = calendarIn(m_timeZone);
    if (!calendar)
        return std::nullopt;
    // Drops what the previous operation left, milliseconds included, which are not set below.
    calendar->clear();
    calendar->set(UCAL_EXTENDED_YEAR, components.year.value_or(1));
    calendar->set(UCAL_MONTH, components.month.value_or(1) - 1);
    calendar->set(UCAL_DATE, components.day.value_or(1));
    calendar->set(UCAL_HOUR_OF_DAY, components.hour.value_or(0));
    calendar->set(UCAL_MINUTE, components.minute.value_or(0));
    calendar->set(UCAL_SECOND, components.second.value_or(0));
    UErrorCode status = U_ZERO_ERROR;
    UDate milliseconds = calendar->getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return icu_support::fromUDate(milliseconds);
}

Date Calendar::dateByAdding(const DateComponents& components, Date date) const
{
    auto* calendar = calendarIn(m_timeZone);
    if (!calendar)
        return date;
    setTime(*calendar, date);
    UErrorCode status = U_ZERO_ERROR;
    // The order affects the result, because adding a month pins the day to the month's length: 30
    // January 2023 plus one month and one day goes to 28 February, then 1 March. Day first would
    // end on 28 February.
    const std::pair<UCalendarDateFields, std::optional<int>> steps[] = {
        { UCAL_EXTENDED_YEAR, components.year }, { UCAL_MONTH, components.month }, { UCAL_DATE, components.day },
        { UCAL_HOUR_OF_DAY, components.hour }, { UCAL_MINUTE, components.minute }, { UCAL_SECOND, components.second },
    };
    for (auto& [field, amount] : steps) {
        if (amount && *amount != 0)
            calendar->add(field, *amount, status);
    }
    if (U_FAILURE(status))
        return date;
    return timeOf(*calendar, subMillisecond(date));
}

Date Calendar::startOfDay(Date date) const
{
    auto* calendar = calendarIn(m_timeZone);
    if (!calendar)
        return date;
    setTime(*calendar, date);
    // Where midnight is skipped by a daylight-saving change, ICU resolves the missing wall time to
    // the first instant of the day.
    calendar->set(UCAL_HOUR_OF_DAY, 0);
    calendar->set(UCAL_MINUTE, 0);
    calendar->set(UCAL_SECOND, 0);
    calendar->set(UCAL_MILLISECOND, 0);
    // No remainder is added back: a day starts on a whole millisecond.
    return timeOf(*calendar, 0);
}

bool Calendar::isSameDay(Date a, Date b) const
{
    DateComponents first = components(a), second = components(b);
    return first.year == second.year && first.month == second.month && first.day == second.day;
}

int Calendar::daysBetween(Date from, Date to) const
{
    auto* calendar = calendarIn(m_timeZone);
    if (!calendar)
        return 0;
    setTime(*calendar, from);
    UErrorCode status = U_ZERO_ERROR;
    // `fieldDifference` moves the calendar towards `to` as it counts, so the calendar no longer
    // holds `from` afterwards. Noon on 1 March to 11:00 on 3 March gives 1.
    int days = calendar->fieldDifference(std::floor(icu_support::toUDate(to)), UCAL_DATE, status);
    return U_SUCCESS(status) ? days : 0;
}

}
