#pragma once

// Readers of the weather service's date texts and of the other date forms the data layer meets.
// Each may run on any thread.

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/TimeZone.h"

#include <optional>
#include <string_view>

/// An API date text, "yyyy-MM-dd'T'HH:mm:ssZZZZ" in "en_US_POSIX"; the offset in the text decides
/// the instant. None when it does not parse.
std::optional<plat::Date> nb_dateFromApi(std::string_view text);

/// The fixed-offset zone of the offset that ends an API date text: "-05:00" gives 5 hours behind
/// GMT, "+05:30" 5½ hours ahead, "-00:30" half an hour behind, "Z" GMT. The sign is the text's
/// own, and anything but a strict "±HH:MM" or "Z" ending gives none (a time such as "15:00Z" is
/// not mistaken for an offset of 15 hours).
std::optional<plat::TimeZone> nb_timeZoneFromApi(std::string_view text);

/// An HTTP header date, "EEE',' dd' 'MMM' 'yyyy HH':'mm':'ss zzz" in "en_US_POSIX"
/// ("Sun, 06 Nov 1994 08:49:37 GMT"); none when it does not parse.
std::optional<plat::Date> nb_dateFromHTTPHeader(std::string_view value);

/// A map-overlay valid time, "MM/dd/yyyy HH:mm" read in GMT.
std::optional<plat::Date> nb_dateFromMapOverlayMetadata(std::string_view text);
