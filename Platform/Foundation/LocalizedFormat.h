#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace plat {

/// One value for a format text: a text fills "%@", a whole number fills "%d".
class FormatArgument {
public:
    FormatArgument(std::string_view text)
        : m_value(std::string(text))
    {
    }
    FormatArgument(const std::string& text)
        : m_value(text)
    {
    }
    FormatArgument(const char* text)
        : m_value(std::string(text))
    {
    }
    FormatArgument(std::int64_t number)
        : m_value(number)
    {
    }
    FormatArgument(int number)
        : m_value(std::int64_t { number })
    {
    }

    const std::variant<std::string, std::int64_t>& value() const { return m_value; }

private:
    std::variant<std::string, std::int64_t> m_value;
};

/// Fills a format text from the string tables with typed values, in order: "%@" takes a text, "%d"
/// a whole number, and "%%" stands for a percent sign. Texts come from translators, so they are
/// checked rather than trusted: when the specifiers do not match the values in number and kind, or
/// the text holds any other specifier, the answer is the format text as it stands, unfilled, and
/// one warning names it. Nothing is ever read beyond the values given.
std::string localizedFormat(std::string_view format, std::initializer_list<FormatArgument> arguments);

}
