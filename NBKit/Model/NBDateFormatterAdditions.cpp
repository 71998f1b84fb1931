/*
 * Turns date texts of three sources into instants, and the end of an API date text into a time
 * zone. Each call builds its own formatter, so calls share no state here.
 */
#include "NBKit/Model/NBDateFormatterAdditions.h"

#include "NBKit/Model/NBApiDateFormatter.h"
#include "Platform/Foundation/DateFormatter.h"
#include "Platform/Foundation/Locale.h"

std::optional<plat::Date> nb_dateFromApi(std::string_view text)
{
    return NBApiDateFormatter().parse(text);
}

std::optional<plat::TimeZone> nb_timeZoneFromApi(std::string_view text)
{
    auto offset = NBApiDateFormatter::trailingOffset(text);
    // Tests whether an offset was found, not its value, so the zero offset of "Z" still gives GMT.
    if (!offset)
        return std::nullopt;
    return plat::TimeZone::fixedOffset(*offset);
}

std::optional<plat::Date> nb_dateFromHTTPHeader(std::string_view value)
{
    plat::DateFormatter formatter("EEE',' dd' 'MMM' 'yyyy HH':'mm':'ss zzz", plat::Locale::posix());
    return formatter.parse(value);
}

std::optional<plat::Date> nb_dateFromMapOverlayMetadata(std::string_view text)
{
    // The pattern has no zone field, so GMT has to be given here.
    plat::DateFormatter formatter("MM/dd/yyyy HH:mm", plat::Locale::named("en_us"), plat::TimeZone::gmt());
    return formatter.parse(text);
}
