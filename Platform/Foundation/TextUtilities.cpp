/*
 * Formats, converts and quotes text for the rest of the platform code. Number formatting and
 * reading are pinned to the C locale, so a decimal comma in the user's locale can't change them.
 * Case mapping and space removal go through ICU's UTF-16 strings and back to UTF-8. The value
 * readers never fail: they skip leading white space, take the longest prefix they understand,
 * ignore what follows and give zero or false when there is none.
 */
#include "Platform/Foundation/TextUtilities.h"

#include "Platform/Foundation/ICUSupport.h"

#include <unicode/uchar.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace plat {

namespace {

// Built on first use and kept for the life of the process, so callers never free it.
locale_t cLocale()
{
    static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

// Swaps the calling thread's locale for the C locale for the life of the object.
class CLocaleScope {
public:
    // uselocale affects the calling thread alone, so other threads keep their locale meanwhile;
    // the previous one has to be put back on the same thread.
    CLocaleScope()
        : m_previous(uselocale(cLocale()))
    {
    }
    ~CLocaleScope() { uselocale(m_previous); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t m_previous;
};

bool isWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string_view skipWhiteSpace(std::string_view text)
{
    size_t start = 0;
    while (start < text.size() && isWhiteSpace(text[start]))
        ++start;
    return text.substr(start);
}

}

std::string formatC(const char* format, ...)
{
    CLocaleScope scope;
    va_list arguments;
    va_start(arguments, format);
    // The measuring pass uses up its argument list, so it gets a copy and the original is left for
    // the writing pass.
    va_list copy;
    va_copy(copy, arguments);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string result;
    if (length > 0) {
        // One byte more for the terminating null that vsnprintf writes, cut off again afterwards:
        // "42" is measured as 2, written into 3 bytes and trimmed to 2. An empty result or a
        // formatting error leaves the string empty.
        result.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(result.data(), result.size(), format, arguments);
        result.resize(static_cast<size_t>(length));
    }
    va_end(arguments);
    return result;
}

// Maps the string as a whole, since the length may change: "straße" becomes "STRASSE".
std::string uppercase(std::string_view text, const Locale& locale)
{
    return icu_support::toUTF8(icu_support::fromUTF8(text).toUpper(icu_support::locale(locale)));
}

std::string lowercase(std::string_view text, const Locale& locale)
{
    return icu_support::toUTF8(icu_support::fromUTF8(text).toLower(icu_support::locale(locale)));
}

std::string capitalized(std::string_view text, const Locale& locale)
{
    // Title-casing by word boundaries: the first letter of each word upper, the rest lower.
    return icu_support::toUTF8(icu_support::fromUTF8(text).toTitle(nullptr, icu_support::locale(locale)));
}

// Drops the Unicode space separators, among them the no-break space U+00A0. Tabs and newlines are
// control characters in Unicode and stay.
std::string removingAllSpaces(std::string_view text)
{
    icu::UnicodeString input = icu_support::fromUTF8(text);
    icu::UnicodeString output;
    for (int32_t i = 0; i < input.length();) {
        UChar32 c = input.char32At(i);
        if (u_charType(c) != U_SPACE_SEPARATOR)
            output.append(c);
        // Steps by whole code points, so a surrogate pair is never split.
        i += U16_LENGTH(c);
    }
    return icu_support::toUTF8(output);
}

std::int64_t integerValueOfString(std::string_view text)
{
    text = skipWhiteSpace(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Accumulated as a negative number, whose range holds the int64 minimum.
    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    std::int64_t value = 0;
    bool saturated = false;
    for (char c : text) {
        if (!isDigit(c))
            break;
        int digit = c - '0';
        // Tests before multiplying, because signed overflow is undefined. With value at
        // -922337203685477580, a digit 8 still fits and gives the minimum; for a digit 9 the limit
        // is -922337203685477579, so the result saturates.
        if (saturated || value < (lowest + digit) / 10) {
            saturated = true;
            continue;
        }
        value = value * 10 - digit;
    }
    if (saturated)
        return negative ? lowest : std::numeric_limits<std::int64_t>::max();
    // The minimum has no positive counterpart: "9223372036854775808" reaches it without saturating
    // and must become the maximum instead of being negated.
    if (!negative)
        return value == lowest ? std::numeric_limits<std::int64_t>::max() : -value;
    return value;
}

double doubleValueOfString(std::string_view text)
{
    text = skipWhiteSpace(text);
    // Only the decimal form is read (no hexadecimal, "inf" or "nan"): take the longest prefix of
    // sign, digits, point and exponent, then let the C library convert it exactly.
    size_t end = 0;
    if (end < text.size() && (text[end] == '+' || text[end] == '-'))
        ++end;
    size_t digits = 0;
    while (end < text.size() && isDigit(text[end]))
        ++end, ++digits;
    if (end < text.size() && text[end] == '.') {
        ++end;
        while (end < text.size() && isDigit(text[end]))
            ++end, ++digits;
    }
    // A sign or a point alone is not a number.
    if (digits == 0)
        return 0;
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        size_t exponent = end + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-'))
            ++exponent;
        // The exponent counts only if a digit follows: "12.5e+ km" is read as 12.5.
        if (exponent < text.size() && isDigit(text[exponent])) {
            while (exponent < text.size() && isDigit(text[exponent]))
                ++exponent;
            end = exponent;
        }
    }
    // The copy ends the number where the scan did and supplies the terminating null that strtod_l
    // needs and a view doesn't promise.
    std::string number(text.substr(0, end));
    return strtod_l(number.c_str(), nullptr, cLocale());
}

// Decides by the first character after an optional sign and zeros: "0012" and "Yes" are true,
// while "-0", "no" and "0.5" are false.
bool boolValueOfString(std::string_view text)
{
    text = skipWhiteSpace(text);
    if (!text.empty() && (text.front() == '+' || text.front() == '-'))
        text.remove_prefix(1);
    while (!text.empty() && text.front() == '0')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    char c = text.front();
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

std::string quotedForMessage(std::string_view text)
{
    static constexpr char Hex[] = "0123456789abcdef";
    std::string quoted = "\"";
    for (char c : text) {
        // Unsigned, so that bytes of 0x80 and up don't count as below 0x20; they pass unchanged
        // and UTF-8 text stays readable. A newline becomes \x0a.
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            quoted += "\\x";
            quoted += Hex[byte >> 4];
            quoted += Hex[byte & 0xf];
        } else {
            if (c == '"' || c == '\\')
                quoted += '\\';
            quoted += c;
        }
    }
    quoted += '"';
    return quoted;
}

void appendUTF8(std::string& out, std::uint32_t codePoint)
{
    // Surrogates and values past the Unicode range have no valid UTF-8 form and become U+FFFD; the
    // string table parser relies on this for unpaired surrogates.
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        codePoint = 0xFFFD;
    if (codePoint < 0x80) {
        out += char(codePoint);
    } else if (codePoint < 0x800) {
        out += char(0xC0 | (codePoint >> 6));
        out += char(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        // The lead byte carries the top bits and each following byte six more: U+20AC becomes E2
        // 82 AC.
        out += char(0xE0 | (codePoint >> 12));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    } else {
        out += char(0xF0 | (codePoint >> 18));
        out += char(0x80 | ((codePoint >> 12) & 0x3F));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    }
}

}
