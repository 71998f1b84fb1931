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
    static Date now();
    /// The phone platform's "distant past" and "distant future" (years 0001 and 4001).
    static constexpr Date distantPast() { return Date(-62135769600.0); }
    static constexpr Date distantFuture() { return Date(64092211200.0); }

    constexpr TimeInterval timeIntervalSince1970() const { return m_seconds; }
    constexpr TimeInterval timeIntervalSince(Date other) const { return m_seconds - other.m_seconds; }
    TimeInterval timeIntervalSinceNow() const;
    constexpr Date addingTimeInterval(TimeInterval seconds) const { return Date(m_seconds + seconds); }

    constexpr auto operator<=>(const Date&) const = default;

private:
    constexpr explicit Date(TimeInterval seconds)
        : m_seconds(seconds)
    {
    }

    TimeInterval m_seconds { 0 };
};

}
