#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

/// One kind of current-conditions bubble: 0 map, 1 humidity, 2 UV index, 3 wind speed, 4 wind
/// gusts, 5 wind direction, 6 cloud cover, 7 dew point, 8 pressure, 9 visibility. A value; stored
/// elsewhere as its type number. Two bubbles are equal when they are the same kind.
///
/// The constructor takes any number, so a list read from outside may hold kinds that do not
/// exist; `withType` is the checked way in, and `isKnownType` tells a list's holder which to drop.
class NBWeatherBubble {
public:
    static constexpr std::int32_t KindCount = 10;

    enum Kind : std::int32_t {
        Map = 0,
        Humidity = 1,
        UVIndex = 2,
        WindSpeed = 3,
        WindGusts = 4,
        WindDirection = 5,
        CloudCover = 6,
        DewPoint = 7,
        Pressure = 8,
        Visibility = 9,
    };

    explicit constexpr NBWeatherBubble(std::int32_t type)
        : m_type(type)
    {
    }

    /// The bubble of a kind; none for a number that names no kind.
    static std::optional<NBWeatherBubble> withType(std::int64_t type)
    {
        return isKnownType(type) ? std::optional(NBWeatherBubble(static_cast<std::int32_t>(type))) : std::nullopt;
    }

    /// Whether `type` names one of the kinds.
    static constexpr bool isKnownType(std::int64_t type) { return type >= 0 && type < KindCount; }

    std::int32_t type() const { return m_type; }

    /// The kind's localized short title ("Map_Abbr5", "Humidity_Abbr10", ...); empty for a number
    /// that names no kind. The ten titles are looked up once, on first use.
    const std::string& title() const;
    /// The title, for logs.
    const std::string& description() const { return title(); }

    /// The type times 2654435761, in 32-bit unsigned arithmetic.
    std::uint32_t hash() const { return static_cast<std::uint32_t>(m_type) * 2654435761u; }

    bool operator==(const NBWeatherBubble&) const = default;

private:
    std::int32_t m_type;
};

template<>
struct std::hash<NBWeatherBubble> {
    std::size_t operator()(const NBWeatherBubble& bubble) const noexcept { return bubble.hash(); }
};
