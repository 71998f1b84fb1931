/*
 * Fills a format text with typed values in one pass, or returns it unchanged with a warning when
 * the two do not agree. The helper gives a complete result or none, so a half-filled text never
 * reaches the caller.
 */
#include "Platform/Foundation/LocalizedFormat.h"

#include "Platform/Foundation/Log.h"

#include <optional>

namespace plat {

namespace {

std::optional<std::string> filledFormat(std::string_view format, std::initializer_list<FormatArgument> arguments)
{
    std::string result;
    result.reserve(format.size() + 16);
    auto next = arguments.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c != '%') {
            result += c;
            continue;
        }
        // Steps onto the specifier. A percent sign at the very end has none, so the text is
        // refused.
        if (++i == format.size())
            return std::nullopt;
        char specifier = format[i];
        // Handled before the values are looked at, because it uses none: "100%% of %d" with 5
        // gives "100% of 5".
        if (specifier == '%') {
            result += '%';
            continue;
        }
        if (next == arguments.end())
            return std::nullopt;
        const auto& value = next->value();
        ++next;
        if (specifier == '@' && std::holds_alternative<std::string>(value))
            result += std::get<std::string>(value);
        else if (specifier == 'd' && std::holds_alternative<std::int64_t>(value))
            result += std::to_string(std::get<std::int64_t>(value));
        else
            return std::nullopt;
    }
    // A value left over is a mismatch too, as with "%d" and two numbers.
    if (next != arguments.end())
        return std::nullopt;
    return result;
}

}

std::string localizedFormat(std::string_view format, std::initializer_list<FormatArgument> arguments)
{
    if (auto filled = filledFormat(format, arguments))
        return std::move(*filled);
    log::warning("The format text \"" + std::string(format) + "\" does not match its " + std::to_string(arguments.size())
        + " value(s); it is shown unfilled");
    return std::string(format);
}

}
