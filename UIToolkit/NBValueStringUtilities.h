#pragma once

#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/Font.h"

#include <optional>
#include <string>

class NBMeasurement;

namespace plat {
class NumberFormatter;
}

/// The white attributed strings of a weather reading: the value in the base font followed by its
/// unit, upper-cased, at 0.75 of that size. Negligible amounts are drawn at alpha 0.5.
/// Main thread only.
class NBValueStringUtilities {
public:
    /// Empty when there is no value text. Without a unit only the "\n" (when asked) follows, small.
    static plat::AttributedString valueStringWithValue(const std::optional<std::string>& value,
        const std::optional<std::string>& unitString, bool negligibleAmount, const plat::Font& baseFont, bool newLine);
    /// The number through `numberFormatter`, or its plain text without one.
    static plat::AttributedString valueStringWithNumber(std::optional<double> number,
        const std::optional<std::string>& unitString, bool faded, const plat::NumberFormatter* numberFormatter,
        const plat::Font& baseFont, bool newLine);
    /// A precipitation amount (0 rain, 1 snow, 2 ice) with the decimals of NBUnitFormatters; the
    /// negligible flag is also written to `negligibleAmount` when given.
    static plat::AttributedString valueStringWithPrecipitationMeasurement(const NBMeasurement& measurement,
        int precipitationType, const std::optional<std::string>& unitString, const plat::Font& baseFont, bool newLine,
        bool* negligibleAmount);
    /// The same with the measurement's own unit label as unit text.
    static plat::AttributedString valueStringWithPrecipitationMeasurement(const NBMeasurement& measurement,
        int precipitationType, const plat::Font& baseFont, bool newLine, bool* negligibleAmount);
    /// The title (with "\n" when asked) in white, or white at alpha 0.5 when faded.
    static plat::AttributedString titleStringWithTitle(const std::string& title, const std::optional<plat::Font>& font,
        bool faded, bool newLine);

    /// A number's plain text: "3" for 3.0, "0.25" for 0.25 (shortest exact form).
    static std::string plainNumberString(double number);
};
