#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace weather {

/// Seconds since 1970-01-01 UTC; the whole service counts time this way.
using UnixTime = std::int64_t;

/// What the service says about a place's time zone at one instant.
struct ZoneMoment {
    int offsetSeconds { 0 };            // from GMT, daylight saving included
    bool isDaylightSaving { false };
    std::string abbreviation;           // "MST", or "GMT+5:30" where the zone has no short name
    std::optional<UnixTime> nextOffsetChange;
};

/// IANA time-zone arithmetic for the answers (ICU inside). Safe from any thread: each thread keeps
/// its own zone objects. An unknown zone identifier behaves as UTC.
namespace localtime {

/// `countryCode` picks the abbreviations people there use ("IST" in India); optional.
ZoneMoment zoneAt(const std::string& zoneId, UnixTime at, const std::string& countryCode = {});
int offsetAt(const std::string& zoneId, UnixTime at);

/// "2014-11-20T09:15:00-05:00": the instant as wall-clock time of the zone, with its offset.
std::string formatLocal(UnixTime at, int offsetSeconds);
std::string formatLocal(const std::string& zoneId, UnixTime at);
/// "2015-03-08T09:00:00Z".
std::string formatUTC(UnixTime at);
/// "Sun, 13 Dec 2026 08:40:00 GMT", the form of the "Expires" header.
std::string formatHTTPDate(UnixTime at);
/// "12/13/2026 08:10", the valid time of the map-overlay metadata (UTC).
std::string formatOverlayValidTime(UnixTime at);

/// "Monday": the weekday of the local calendar day that holds `at`, in English like every text of
/// the answers.
const char* weekdayName(UnixTime at, int offsetSeconds);
/// "5:00 PM" or "17:00": the local time of `at` on the clock people of the country read (ICU's
/// preference for the region: 12 hours in the US, Canada and India, 24 in most of Europe and
/// Japan), in English. Without a country, the clock of English as such (12 hours).
std::string formatClockTime(UnixTime at, int offsetSeconds, const std::string& countryCode);

/// Start of the local calendar day that contains `at`.
UnixTime startOfLocalDay(const std::string& zoneId, UnixTime at);
/// The local hour (0-23) of `at`.
int localHour(const std::string& zoneId, UnixTime at);

}

}
