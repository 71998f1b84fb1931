#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/TimeZone.h"

#include <optional>

namespace plat {

/// Calendar fields of an instant, or amounts to add. Unset fields are none. `month` is 1...12,
/// `weekday` is 1 (Sunday) ... 7 (Saturday).
struct DateComponents {
    std::optional<int> year, month, day, hour, minute, second, weekday;

    bool operator==(const DateComponents&) const = default;
};

/// The Gregorian calendar in one time zone. A value; safe to use from any thread.
class Calendar {
public:
    static Calendar gregorian(TimeZone timeZone = TimeZone::device());

    TimeZone timeZone() const { return m_timeZone; }
    void setTimeZone(TimeZone timeZone) { m_timeZone = std::move(timeZone); }

    /// Every field of the instant, in this calendar's zone.
    DateComponents components(Date date) const;
    /// The instant of the given fields in this zone. Missing fields take their smallest value
    /// (year 1, month 1, day 1, midnight); out-of-range fields roll over (month 13 is January of
    /// the next year). `weekday` is ignored. None only when the fields give no representable date.
    std::optional<Date> dateFromComponents(const DateComponents&) const;
    /// Adds each set field as a calendar amount, largest unit first: adding one day across a
    /// daylight-saving change keeps the wall-clock time. `weekday` is ignored.
    Date dateByAdding(const DateComponents&, Date date) const;
    Date startOfDay(Date date) const;
    /// True when both instants fall on the same year, month and day in this calendar's zone.
    bool isSameDay(Date a, Date b) const;
    /// Whole days from `from` to `to` as calendar days are counted (23 hours is 0 days; negative
    /// when `to` is earlier), the day component of the difference.
    int daysBetween(Date from, Date to) const;

private:
    explicit Calendar(TimeZone timeZone)
        : m_timeZone(std::move(timeZone))
    {
    }

    TimeZone m_timeZone;
};

}
