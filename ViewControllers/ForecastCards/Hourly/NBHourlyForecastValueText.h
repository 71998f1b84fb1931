#pragma once

#include <cstdint>
#include <optional>
#include <string>

class NBConditions;

/// The value texts of the hourly card: the hour strip's value under each hour and the value
/// riding on a zoomed graph bar. Main thread (they read the user's units).
class NBHourlyForecastValueText {
public:
    /// The strip cell's value for `cellType` (0 temperature "12°", 1 Thermara, 2 precipitation
    /// per cent without its sign): "--" stands for a missing temperature; other types, none.
    static std::optional<std::string> weatherDataText(const NBConditions& hour, std::uint32_t cellType);
    /// A zoomed bar's value text: every second hour (even index) carries its value, "--" when
    /// missing; others, and all bars while unzoomed, "".
    static std::string accessoryText(std::optional<double> value, std::uint32_t extremesType, std::size_t hourIndex, bool zoomed);
};
