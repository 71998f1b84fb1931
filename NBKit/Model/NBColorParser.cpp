/*
 * Turns a JSON colour object into an opaque colour. The hex text is tried first; if it is missing
 * or unreadable, the three numbers are used, and all three must be present. Both ways divide each
 * component by its full-scale value before building the colour.
 */
#include "NBKit/Model/NBColorParser.h"

#include "NBKit/Model/NBTypesafeExtraction.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace {

// Gives -1 for anything but a digit or a lower-case a to f, so `colorFromHex` lowers its text
// first.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The hexadecimal number made of the leading hex digits of `text` (after white space).
std::optional<int> readComponent(std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])))
        ++pos;
    if (pos >= text.size() || hexDigit(text[pos]) < 0)
        return std::nullopt;
    int value = 0;
    // Stops at the first character that is no hex digit, so "1g" reads as 1.
    for (; pos < text.size() && hexDigit(text[pos]) >= 0; ++pos)
        value = value * 16 + hexDigit(text[pos]);
    return value;
}

}

std::optional<plat::Color> NBColorParser::colorFromHex(std::string_view hex)
{
    std::string text;
    text.reserve(hex.size());
    for (char c : hex)
        text.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    std::string_view digits = text;
    if (digits.starts_with('#'))
        digits.remove_prefix(1);
    if (digits.starts_with("0x"))
        digits.remove_prefix(2);
    // Six or more characters mean two digits per component, fewer mean one: "ff8000" gives
    // 255/255, 128/255 and 0, "f80" gives 15/15, 8/15 and 0. Characters after the third component
    // are ignored.
    const std::size_t perComponent = digits.size() > 5 ? 2 : 1;
    const float divisor = perComponent == 2 ? 255.0f : 15.0f;
    float components[3];
    for (std::size_t i = 0; i < 3; ++i) {
        // A text that is too short fails here: "f8" has nothing at index 2 for blue.
        const std::size_t start = i * perComponent;
        if (start >= digits.size())
            return std::nullopt;
        auto value = readComponent(digits.substr(start, perComponent));
        if (!value)
            return std::nullopt;
        components[i] = static_cast<float>(*value) / divisor;
    }
    return plat::Color::fromRGB(components[0], components[1], components[2], 1);
}

std::optional<plat::Color> NBColorParser::parseFromDictionary(const nlohmann::json* dictionary)
{
    if (const std::string* hex = nb_stringObjectForKey(dictionary, "Hex")) {
        if (auto color = colorFromHex(*hex))
            return color;
    }
    auto red = nb_numberObjectForKey(dictionary, "Red");
    auto green = nb_numberObjectForKey(dictionary, "Green");
    auto blue = nb_numberObjectForKey(dictionary, "Blue");
    if (!red || !green || !blue)
        return std::nullopt;
    // Each number's integer value; out-of-range values are clamped rather than overflowing.
    auto channel = [](double value) {
        // `value != value` holds only for NaN, which becomes 0; 127.9 becomes 127.
        const double integer = value != value ? 0 : std::trunc(std::clamp(value, -1e9, 1e9));
        return static_cast<float>(integer) / 255.0f;
    };
    return plat::Color::fromRGB(channel(*red), channel(*green), channel(*blue), 1);
}
