#pragma once

#include <compare>
#include <cstdint>

namespace plat {

/// A point of a media timeline as a rational number: `value` / `timescale` seconds. The video
/// player counts in frames of a 30 frames-per-second video (timescale 30); times on other scales
/// compare by the seconds they stand for.
struct MediaTime {
    static constexpr std::int32_t DefaultTimescale = 30;

    std::int64_t value { 0 };
    std::int32_t timescale { DefaultTimescale };

    /// The nearest time on `timescale` to `seconds`.
    static MediaTime fromSeconds(double seconds, std::int32_t timescale = DefaultTimescale);
    double seconds() const { return timescale > 0 ? double(value) / timescale : 0; }

    friend bool operator==(const MediaTime& a, const MediaTime& b) { return a.value * b.timescale == b.value * a.timescale; }
    friend std::partial_ordering operator<=>(const MediaTime& a, const MediaTime& b)
    {
        return (a.value * b.timescale) <=> (b.value * a.timescale);
    }
};

}
