/*
 * Turns instants into zone offsets, calendar fields and the text forms of the answers, with ICU
 * supplying the zone rules and each region's clock preference. The usual path is to look up the
 * offset for a zone and instant, add it to the seconds, and break the sum down as if it were UTC,
 * so most formatting needs just an offset and no zone. Zone objects and clock preferences are
 * cached per thread and stay there until the thread ends.
 */
#include "tools/weather-service/LocalTime.h"

#include <unicode/basictz.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/tztrans.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <memory>

namespace weather::localtime {

namespace {

// ICU zone objects are not documented as safe for concurrent use, and the server answers on many
// threads: each thread keeps its own.
const icu::TimeZone& zoneNamed(const std::string& zoneId)
{
    thread_local std::map<std::string, std::unique_ptr<icu::TimeZone>> zones;
    auto it = zones.find(zoneId);
    if (it == zones.end()) {
        // For an identifier it does not know, ICU returns its "unknown" zone rather than null, so
        // both are tested. The UTC replacement is stored under the name that was asked for, so the
        // failed lookup happens once per thread.
        std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneId)));
        if (!zone || *zone == icu::TimeZone::getUnknown())
            zone.reset(icu::TimeZone::createTimeZone("UTC"));
        it = zones.emplace(zoneId, std::move(zone)).first;
    }
    // Map nodes do not move when others are added, so the reference stays valid for the life of
    // the thread. It must not be handed to another thread.
    return *it->second;
}

std::tm utcFields(UnixTime at)
{
    std::time_t t = static_cast<std::time_t>(at);
    std::tm fields {};
    // gmtime_r fills the caller's struct; plain gmtime would share one static buffer between
    // threads.
    gmtime_r(&t, &fields);
    return fields;
}

// Flooring division, so instants before 1970 fall into the right day too.
UnixTime floorDiv(UnixTime a, UnixTime b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}

int offsetAt(const std::string& zoneId, UnixTime at)
{
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    // ICU counts in milliseconds, and `false` says the instant is UTC, not local time. New York in
    // summer gives raw -18000000 and dst 3600000, hence -14400 seconds. A failure gives offset 0,
    // which reads as UTC.
    zoneNamed(zoneId).getOffset(static_cast<UDate>(at) * 1000.0, false, raw, dst, status);
    return U_SUCCESS(status) ? (raw + dst) / 1000 : 0;
}

ZoneMoment zoneAt(const std::string& zoneId, UnixTime at, const std::string& countryCode)
{
    const icu::TimeZone& zone = zoneNamed(zoneId);
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone.getOffset(static_cast<UDate>(at) * 1000.0, false, raw, dst, status);
    ZoneMoment moment;
    if (U_FAILURE(status))
        return moment;
    moment.offsetSeconds = (raw + dst) / 1000;
    moment.isDaylightSaving = dst != 0;

    icu::UnicodeString name;
    // The language stays English; the region decides whether ICU has a short name people there use
    // or falls back to the "GMT+5:30" form.
    icu::Locale locale = countryCode.empty() ? icu::Locale::getUS() : icu::Locale("en", countryCode.c_str());
    zone.getDisplayName(moment.isDaylightSaving, icu::TimeZone::SHORT, locale, name);
    name.toUTF8String(moment.abbreviation);

    // Transitions are known to BasicTimeZone, not to its base class, hence the cast. `false`
    // leaves out a change that falls exactly on `at`. A zone with no further change leaves the
    // field empty.
    if (auto* basic = dynamic_cast<const icu::BasicTimeZone*>(&zone)) {
        icu::TimeZoneTransition transition;
        if (basic->getNextTransition(static_cast<UDate>(at) * 1000.0, false, transition))
            moment.nextOffsetChange = static_cast<UnixTime>(transition.getTime() / 1000.0);
    }
    return moment;
}

std::string formatLocal(UnixTime at, int offsetSeconds)
{
    std::tm f = utcFields(at + offsetSeconds);
    // The sign is printed apart, because dividing a negative offset would put a minus on the
    // minutes too: -12600 gives '-', 3 and 30, so "-03:30".
    int magnitude = offsetSeconds < 0 ? -offsetSeconds : offsetSeconds;
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", f.tm_year + 1900, f.tm_mon + 1,
        f.tm_mday, f.tm_hour, f.tm_min, f.tm_sec, offsetSeconds < 0 ? '-' : '+', magnitude / 3600,
        (magnitude % 3600) / 60);
    return text;
}

std::string formatLocal(const std::string& zoneId, UnixTime at) { return formatLocal(at, offsetAt(zoneId, at)); }

std::string formatUTC(UnixTime at)
{
    std::tm f = utcFields(at);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", f.tm_year + 1900, f.tm_mon + 1, f.tm_mday,
        f.tm_hour, f.tm_min, f.tm_sec);
    return text;
}

std::string formatHTTPDate(UnixTime at)
{
    // Indexed by tm_wday, where Sunday is 0. The names are spelled out here so that the process
    // locale cannot change the header.
    static const char* const days[] = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };
    static const char* const months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct",
        "Nov", "Dec" };
    std::tm f = utcFields(at);
    char text[96];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", days[f.tm_wday], f.tm_mday,
        months[f.tm_mon], f.tm_year + 1900, f.tm_hour, f.tm_min, f.tm_sec);
    return text;
}

std::string formatOverlayValidTime(UnixTime at)
{
    std::tm f = utcFields(at);
    char text[96];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d", f.tm_mon + 1, f.tm_mday, f.tm_year + 1900,
        f.tm_hour, f.tm_min);
    return text;
}

const char* weekdayName(UnixTime at, int offsetSeconds)
{
    // 1970-01-01 was a Thursday.
    static const char* const names[] = { "Thursday", "Friday", "Saturday", "Sunday", "Monday", "Tuesday", "Wednesday" };
    // The second modulus keeps the index positive before 1970: one second before the epoch is day
    // -1, which becomes index 6, Wednesday.
    UnixTime days = floorDiv(at + offsetSeconds, 86400);
    return names[((days % 7) + 7) % 7];
}

namespace {

bool readsTwelveHours(const std::string& countryCode)
{
    // Asked once per country and thread: the pattern generator is costly to make and, like the
    // zones, not documented as safe to share.
    thread_local std::map<std::string, bool> answers;
    auto it = answers.find(countryCode);
    if (it == answers.end()) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(icu::Locale("en", countryCode.c_str()), status));
        UDateFormatHourCycle cycle = U_SUCCESS(status) ? generator->getDefaultHourCycle(status) : UDAT_HOUR_CYCLE_23;
        // The status is tested again because getDefaultHourCycle can fail too. Any failure counts
        // as the 24-hour clock, and that answer is cached as well.
        bool twelve = U_SUCCESS(status) && (cycle == UDAT_HOUR_CYCLE_12 || cycle == UDAT_HOUR_CYCLE_11);
        it = answers.emplace(countryCode, twelve).first;
    }
    return it->second;
}

}

std::string formatClockTime(UnixTime at, int offsetSeconds, const std::string& countryCode)
{
    std::tm f = utcFields(at + offsetSeconds);
    char text[32];
    // Shifting by 11 makes midnight and noon read 12: hour 0 gives 12, hour 12 gives 12, hour 13
    // gives 1.
    if (readsTwelveHours(countryCode))
        std::snprintf(text, sizeof text, "%d:%02d %s", (f.tm_hour + 11) % 12 + 1, f.tm_min, f.tm_hour < 12 ? "AM" : "PM");
    else
        std::snprintf(text, sizeof text, "%02d:%02d", f.tm_hour, f.tm_min);
    return text;
}

UnixTime startOfLocalDay(const std::string& zoneId, UnixTime at)
{
    int offset = offsetAt(zoneId, at);
    // This is midnight in wall-clock seconds, not yet an instant. In New York at noon on 8 March
    // 2015 the offset is -4 h, so the first guess at midnight is 04:00 UTC; the offset there is
    // still -5 h, and the result is 05:00 UTC.
    UnixTime localMidnight = floorDiv(at + offset, 86400) * 86400;
    // The offset at midnight may differ from the one at `at` on a day the clocks change.
    return localMidnight - offsetAt(zoneId, localMidnight - offset);
}

int localHour(const std::string& zoneId, UnixTime at)
{
    UnixTime local = at + offsetAt(zoneId, at);
    // The remainder is made positive first, so one second before the epoch gives 86399 and hour
    // 23.
    return static_cast<int>(((local % 86400) + 86400) % 86400 / 3600);
}

}
