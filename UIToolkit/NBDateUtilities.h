#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/TimeZone.h"
#include "Platform/Graphics/AttributedString.h"

#include <cstddef>
#include <optional>
#include <string>

/// Day and hour labels of the forecast cards, on top of the shared formatters. Main thread only.
class NBDateUtilities {
public:
    using Zone = std::optional<plat::TimeZone>;

    /// The full weekday name in the zone; the short name when the full one is longer than
    /// `maximumStringLength` characters.
    static std::string dayOfWeekStringFromDate(plat::Date date, const Zone& timeZone, std::size_t maximumStringLength);
    /// The relative day word ("Today", "Tomorrow") when it has no digit and fits; otherwise the
    /// weekday as `dayOfWeekStringFromDate` gives it.
    static std::string relativeDayOfWeekStringFromDate(plat::Date date, const Zone& timeZone, std::size_t maximumStringLength);
    /// The hour label of a forecast hour, rounded to the nearest hour ("2 PM"; noon reads "NOON"
    /// in English). Without a zone the device's zone is used both to read the hour and to format it.
    static std::string friendlyHourOfDayStringFromDate(plat::Date date, const Zone& timeZone);
    /// A time text ("10:45 pm") in one case without spaces, its digits in the base font and the
    /// letters around them at 0.75 of its size. A text without digits is small throughout and
    /// `baselineOffset` (when given) receives the small font's descender minus the base font's;
    /// otherwise it receives 0.
    static plat::AttributedString attributedStringByFormattingTimeString(const std::string& timeString,
        const plat::TextAttributes& attributes, bool smallCase, double* baselineOffset);
    /// The shared calendar (Gregorian); the friendly hour moves it to the zone it reads in.
    static plat::Calendar& sharedCalendar();
};

/// True when the UTF-8 text has a decimal digit (of any script the formatters write).
bool nb_containsDecimalDigit(std::string_view text);
/// The number of characters (code points) of a UTF-8 text.
std::size_t nb_characterCount(std::string_view text);
