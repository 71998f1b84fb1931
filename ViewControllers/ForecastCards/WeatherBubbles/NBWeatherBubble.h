#pragma once

#include <cstdint>

/// One kind of current-conditions bubble: 0 map, 1 humidity, 2 UV index, 3 wind speed, 4 wind
/// gusts, 5 wind direction, 6 cloud cover, 7 dew point, 8 pressure, 9 visibility. A value; stored
/// elsewhere as its type number. The bubbles card gives the kinds their titles and looks.
class NBWeatherBubble {
public:
    static constexpr std::int32_t KindCount = 10;

    explicit constexpr NBWeatherBubble(std::int32_t type)
        : m_type(type)
    {
    }

    /// Whether `type` names one of the kinds.
    static constexpr bool isKnownType(std::int64_t type) { return type >= 0 && type < KindCount; }

    std::int32_t type() const { return m_type; }

    bool operator==(const NBWeatherBubble&) const = default;

private:
    std::int32_t m_type;
};
