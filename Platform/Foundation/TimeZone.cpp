/*
 * Builds immutable time zone values over ICU and answers questions about their offset, daylight
 * saving and name. A zone comes from a second count or from a name, and names go through the
 * strict fixed-offset parser before ICU sees them. Both routes fill one Impl that copies share,
 * and a stored fixed offset lets the queries answer without ICU. The device zone is picked under
 * one mutex: an override wins, otherwise the environment's zone name is read and its resolved zone
 * cached.
 */
#include "Platform/Foundation/TimeZone.h"

#include "Platform/Foundation/ICUSupport.h"
#include "Platform/Foundation/Locale.h"

#include <unicode/simpletz.h>
#include <unicode/smpdtfmt.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace plat {

struct TimeZone::Impl {
    std::string identifier;
    // Set for zones built by fixedOffset(), GMT included. GMT holds 0 here, so test for presence
    // and not for a nonzero number.
    std::optional<int> fixedOffset;
    // Never null once built: fixedOffset() makes one and named() refuses a null result, so the
    // queries dereference it unchecked.
    std::unique_ptr<icu::TimeZone> zone;
};

namespace {

// Splits the magnitude into hours, minutes and seconds: 19800 gives 5, 30, 0 and "GMT+0530", while
// -12600 gives "GMT-0330".
std::string fixedIdentifier(int seconds)
{
    if (seconds == 0)
        return "GMT";
    char sign = seconds < 0 ? '-' : '+';
    long magnitude = std::labs(static_cast<long>(seconds));
    long hours = magnitude / 3600, minutes = magnitude / 60 % 60, secs = magnitude % 60;
    char buffer[32];
    // Seconds are written only when present, so 19815 reads "GMT+053015" and
    // parseFixedIdentifier() gets the same offset back.
    if (secs != 0)
        std::snprintf(buffer, sizeof buffer, "GMT%c%02ld%02ld%02ld", sign, hours, minutes, secs);
    else
        std::snprintf(buffer, sizeof buffer, "GMT%c%02ld%02ld", sign, hours, minutes);
    return buffer;
}

// "GMT+0530", "GMT-03", "GMT+053015", "GMT+05:30", "GMT+05:30:15": the identifiers of fixed offsets.
std::optional<int> parseFixedIdentifier(std::string_view id)
{
    // These aliases all become offset 0, so a zone named "UTC" reports "GMT" as its identifier.
    if (id == "GMT" || id == "UTC" || id == "Etc/GMT" || id == "Etc/UTC")
        return 0;
    // The shortest accepted form has a sign and two hour digits, as in "GMT+05".
    if (id.size() < 6 || id.substr(0, 3) != "GMT" || (id[3] != '+' && id[3] != '-'))
        return std::nullopt;
    int sign = id[3] == '-' ? -1 : 1;
    std::string_view rest = id.substr(4);
    // The character after the hours settles the style for the whole text, so a mix such as
    // "GMT+0530:15" is refused.
    bool withColons = rest.size() > 2 && rest[2] == ':';
    int parts[3] = { 0, 0, 0 };
    int count = 0;
    while (!rest.empty()) {
        // Digits are taken in pairs, three pairs at most. "GMT+053" leaves a lone "3" and fails
        // here.
        if (count == 3 || rest.size() < 2 || rest[0] < '0' || rest[0] > '9' || rest[1] < '0' || rest[1] > '9')
            return std::nullopt;
        parts[count++] = (rest[0] - '0') * 10 + (rest[1] - '0');
        rest.remove_prefix(2);
        if (withColons && !rest.empty()) {
            // A colon must have something after it, which refuses "GMT+05:".
            if (rest[0] != ':' || rest.size() == 1)
                return std::nullopt;
            rest.remove_prefix(1);
        }
    }
    if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59)
        return std::nullopt;
    return sign * (parts[0] * 3600 + parts[1] * 60 + parts[2]);
}

// The mutex guards both optionals; hold it for any read or write of them.
struct DeviceState {
    std::mutex mutex;
    std::optional<TimeZone> overridden;
    // The zone name last read, with the zone it resolved to.
    std::optional<std::pair<std::string, TimeZone>> fromEnvironment;
};

DeviceState& deviceState()
{
    // Allocated and never freed, so code running during static destruction can still ask for the
    // device zone.
    static DeviceState* state = new DeviceState;
    return *state;
}

std::string systemZoneName()
{
    // Read on each call, so a changed TZ takes effect. An empty value means GMT and does not fall
    // through to the system files.
    if (const char* tz = std::getenv("TZ")) {
        std::string_view name(tz);
        if (!name.empty() && name.front() == ':')
            name.remove_prefix(1);
        // Keeps what follows "zoneinfo/" (9 characters), so "/usr/share/zoneinfo/Europe/Paris"
        // gives "Europe/Paris".
        if (auto at = name.find("zoneinfo/"); at != std::string_view::npos)
            name.remove_prefix(at + 9);
        return name.empty() ? "GMT" : std::string(name);
    }
    // The system's zone is read once: it does not change under a running process here.
    static const std::string system = [] {
        // With an error code, a missing or non-link /etc/localtime raises no exception, and the
        // first line of /etc/timezone is tried next.
        std::error_code error;
        auto target = std::filesystem::read_symlink("/etc/localtime", error);
        if (!error) {
            std::string text = target.string();
            if (auto at = text.find("zoneinfo/"); at != std::string::npos)
                return text.substr(at + 9);
        }
        std::ifstream file("/etc/timezone");
        std::string line;
        if (file && std::getline(file, line) && !line.empty())
            return line;
        return std::string("GMT");
    }();
    return system;
}

}

TimeZone::TimeZone(std::shared_ptr<const Impl> impl)
    : m_impl(std::move(impl))
{
}

TimeZone TimeZone::gmt()
{
    static const TimeZone zone = fixedOffset(0);
    return zone;
}

TimeZone TimeZone::fixedOffset(int secondsFromGMT)
{
    auto impl = std::make_shared<Impl>();
    impl->identifier = fixedIdentifier(secondsFromGMT);
    impl->fixedOffset = secondsFromGMT;
    // ICU takes the offset in milliseconds.
    impl->zone = std::make_unique<icu::SimpleTimeZone>(secondsFromGMT * 1000, icu_support::fromUTF8(impl->identifier));
    return TimeZone(std::move(impl));
}

std::optional<TimeZone> TimeZone::named(const std::string& identifier)
{
    if (auto offset = parseFixedIdentifier(identifier))
        return fixedOffset(*offset);
    // Offsets are read by the rules above only; ICU's looser custom forms ("GMT+053") are refused.
    if (identifier.empty() || identifier.starts_with("GMT+") || identifier.starts_with("GMT-"))
        return std::nullopt;
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu_support::fromUTF8(identifier)));
    // ICU answers an unknown name with its "unknown" zone and not with null, so both must be
    // checked.
    if (!zone || *zone == icu::TimeZone::getUnknown())
        return std::nullopt;
    auto impl = std::make_shared<Impl>();
    impl->identifier = identifier;
    impl->zone = std::move(zone);
    return TimeZone(std::move(impl));
}

TimeZone TimeZone::device()
{
    auto& state = deviceState();
    std::lock_guard lock(state.mutex);
    if (state.overridden)
        return *state.overridden;
    std::string name = systemZoneName();
    // A name that does not resolve is cached as GMT under that name, so the failed lookup is not
    // repeated until the name changes.
    if (!state.fromEnvironment || state.fromEnvironment->first != name)
        state.fromEnvironment.emplace(name, named(name).value_or(gmt()));
    return state.fromEnvironment->second;
}

void TimeZone::setDevice(TimeZone zone)
{
    auto& state = deviceState();
    std::lock_guard lock(state.mutex);
    state.overridden = std::move(zone);
}

void TimeZone::resetDevice()
{
    auto& state = deviceState();
    std::lock_guard lock(state.mutex);
    state.overridden.reset();
}

const std::string& TimeZone::identifier() const
{
    return m_impl->identifier;
}

std::optional<int> TimeZone::fixedSecondsFromGMT() const
{
    return m_impl->fixedOffset;
}

int TimeZone::secondsFromGMT(Date at) const
{
    if (m_impl->fixedOffset)
        return *m_impl->fixedOffset;
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    // The false argument says the date is a UTC instant, not local time. New York in summer gives
    // raw -18000000 and dst 3600000, so the result is -14400 seconds.
    m_impl->zone->getOffset(icu_support::toUDate(at), false, raw, dst, status);
    return U_FAILURE(status) ? 0 : (raw + dst) / 1000;
}

bool TimeZone::isDaylightSavingTime(Date at) const
{
    if (m_impl->fixedOffset)
        return false;
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    m_impl->zone->getOffset(icu_support::toUDate(at), false, raw, dst, status);
    // An ICU failure counts as no daylight saving.
    return U_SUCCESS(status) && dst != 0;
}

std::string TimeZone::abbreviation(Date at) const
{
    if (m_impl->fixedOffset) {
        int seconds = *m_impl->fixedOffset;
        if (seconds == 0)
            return "GMT";
        long magnitude = std::labs(static_cast<long>(seconds));
        std::string text = "GMT";
        text += seconds < 0 ? '-' : '+';
        text += std::to_string(magnitude / 3600);
        // Minutes are written whenever seconds are, so 18030 reads "GMT+5:00:30" and cannot be
        // mistaken for five hours thirty minutes.
        if (magnitude % 3600 != 0) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, ":%02ld", magnitude / 60 % 60);
            text += buffer;
        }
        if (magnitude % 60 != 0) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, ":%02ld", magnitude % 60);
            text += buffer;
        }
        return text;
    }
    // The English short names ("EST", "PST"; "GMT+1" where English has none). One formatter per
    // thread: making one costs far more than using it.
    thread_local std::unique_ptr<icu::SimpleDateFormat> format;
    if (!format) {
        UErrorCode status = U_ZERO_ERROR;
        format = std::make_unique<icu::SimpleDateFormat>(u"z", icu::Locale("en_US"), status);
        if (U_FAILURE(status)) {
            // Dropping the failed formatter makes the next call on this thread try again.
            format.reset();
            return identifier();
        }
    }
    // The formatter still carries the zone of the thread's previous call, so it is set each time.
    format->setTimeZone(*m_impl->zone);
    icu::UnicodeString text;
    format->format(icu_support::toUDate(at), text);
    return icu_support::toUTF8(text);
}

bool TimeZone::operator==(const TimeZone& other) const
{
    // Zones made separately compare by identifier and offset; two names for the same rules are
    // therefore unequal.
    return m_impl == other.m_impl
        || (m_impl->identifier == other.m_impl->identifier && m_impl->fixedOffset == other.m_impl->fixedOffset);
}

const icu::TimeZone& icu_support::zone(const TimeZone& timeZone)
{
    // The reference lives only as long as some TimeZone sharing this Impl.
    return *timeZone.impl().zone;
}

}
