#pragma once

#include "Platform/Foundation/Forward.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

/// printf-style formatting in the C locale: "%1.2f" always writes a "." decimal point, whatever
/// locale the process runs in. Safe from any thread.
std::string formatC(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// Case mapping by the language's rules (Turkish dotted i, German sharp s, ...). UTF-8 in and out.
std::string uppercase(std::string_view text, const Locale& locale);
std::string lowercase(std::string_view text, const Locale& locale);
/// The first letter of every word upper-cased, the other letters lower-cased.
std::string capitalized(std::string_view text, const Locale& locale);

/// Removes every Unicode space separator: the ASCII space, no-break space U+00A0, narrow no-break
/// space U+202F (which ICU puts before AM/PM), thin and other typographic spaces.
std::string removingAllSpaces(std::string_view text);

/// The phone's lenient string conversions. Each skips leading white space and takes an optional
/// sign, then reads as many digits as follow (doubles also a decimal point and exponent); no
/// digits gives 0. Integers saturate at the int64 limits.
std::int64_t integerValueOfString(std::string_view text);
double doubleValueOfString(std::string_view text);
/// True when, after leading white space, an optional sign and leading zeros, the first character
/// is "Y", "y", "T", "t" or a digit 1 to 9.
bool boolValueOfString(std::string_view text);

/// `text` in double quotes, for a message to a person about outside input: a control character (a
/// NUL, an escape, a line break) shows as "\xNN" and a quote or backslash is escaped, so the input
/// can neither hide in the message nor reach the terminal that shows it as a command.
std::string quotedForMessage(std::string_view text);

/// Appends the code point as UTF-8; one that is not a Unicode scalar value (a surrogate, or past
/// U+10FFFF) becomes U+FFFD.
void appendUTF8(std::string& out, std::uint32_t codePoint);

}
