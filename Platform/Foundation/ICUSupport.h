#pragma once

// Private to the Foundation sources that wrap ICU: never include this from a header.

#include "Platform/Foundation/Date.h"

#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <string>
#include <string_view>

namespace plat {

class Locale;
class TimeZone;

namespace icu_support {

inline icu::UnicodeString fromUTF8(std::string_view text)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

inline std::string toUTF8(const icu::UnicodeString& text)
{
    std::string result;
    text.toUTF8String(result);
    return result;
}

inline UDate toUDate(Date date) { return date.timeIntervalSince1970() * 1000.0; }
inline Date fromUDate(UDate udate) { return Date::fromTimeIntervalSince1970(udate / 1000.0); }

/// The zone's ICU object, shared and immutable (ICU's const time-zone calls are thread-safe).
const icu::TimeZone& zone(const TimeZone&);
icu::Locale locale(const Locale&);

}

}
