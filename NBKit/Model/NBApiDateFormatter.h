#pragma once

#include "Platform/Foundation/Date.h"

#include <optional>
#include <string_view>

/// Reads the weather service's date texts: the pattern "yyyy-MM-dd'T'HH:mm:ssZZZZ" in the
/// "en_US_POSIX" locale with no time zone set, so the offset written in the text decides the
/// instant ("2014-11-20T09:15:00-05:00" is 14:15 UTC).
///
/// The offset may be written "±HH:MM", "±HHMM", "Z", "GMT" or "GMT±HH:MM", as the pattern's
/// localized-GMT form reads them. Fields out of range (month 13, 30 February, hour 24) do not
/// parse. Parsing is done here rather than through the general date formatter because a forecast
/// answer holds hundreds of these texts and the general formatter is far slower.
///
/// Stateless and cheap to copy; any thread.
class NBApiDateFormatter {
public:
    std::optional<plat::Date> parse(std::string_view text) const;

    /// The offset from GMT, in seconds, written at the end of an API date text, if the text ends
    /// in a strict "±HH:MM" or "Z" (hours up to 23, minutes up to 59).
    static std::optional<int> trailingOffset(std::string_view text);
};
