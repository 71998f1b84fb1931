#pragma once

#include <compare>

namespace plat {

/// Seconds, as a double: durations and offsets on the run-loop clock.
using TimeInterval = double;

/// An instant, held as seconds since 1970-01-01 00:00:00 UTC. A value type: records compare and
/// archive it field by field. `now()` reads the main run loop's clock, so tests that install the
/// manual clock control every "now" in the product.
class Date {
public:
    constexpr Date() = default;

    static constexpr Date fromTimeIntervalSince1970(TimeInterval seconds) { return Date(seconds); }
    /// Seconds since 2001-01-01 00:00:00 UTC, the epoch property lists and keyed archives count from.
    static constexpr Date fromTimeIntervalSinceReferenceDate(TimeInterval seconds) { return Date(seconds + ReferenceDateOffset); }
    static Date now();
    /// The phone platform's "distant past" and "distant future" (years 0001 and 4001).
    static constexpr Date distantPast() { return Date(-62135769600.0); }
    static constexpr Date distantFuture() { return Date(64092211200.0); }

    constexpr TimeInterval timeIntervalSince1970() const { return m_seconds; }
    constexpr TimeInterval timeIntervalSinceReferenceDate() const { return m_seconds - ReferenceDateOffset; }
    constexpr TimeInterval timeIntervalSince(Date other) const { return m_seconds - other.m_seconds; }
    TimeInterval timeIntervalSinceNow() const;
    constexpr Date addingTimeInterval(TimeInterval seconds) const { return Date(m_seconds + seconds); }

    constexpr auto operator<=>(const Date&) const = default;

private:
    /// Seconds between 1970-01-01 and 2001-01-01.
    static constexpr TimeInterval ReferenceDateOffset = 978307200.0;

    constexpr explicit Date(TimeInterval seconds)
        : m_seconds(seconds)
    {
    }

    TimeInterval m_seconds { 0 };
};

}
