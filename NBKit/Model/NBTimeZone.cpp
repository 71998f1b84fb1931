/*
 * Hashes, archives, restores and describes a location's time zone, and turns its offset in hours
 * into a platform zone.
 */
#include "NBKit/Model/NBTimeZone.h"

#include "NBKit/Model/NBRecordArchiving.h"
#include <cmath>

std::size_t NBTimeZone::hash() const
{
    NBHasher hasher;
    hasher.add(m_timeZoneCode);
    hasher.add(m_name);
    hasher.add(m_gmtOffset);
    // The flag contributes 1237 or 1231, so a cleared flag differs from an absent string, which
    // gives 0.
    hasher.add(m_dayLightSaving);
    hasher.add(m_nextOffsetChange);
    return hasher.value();
}

void NBTimeZone::encode(plat::KeyedArchiver& archiver) const
{
    nb_encodeField(archiver, "timeZoneCode", m_timeZoneCode);
    nb_encodeField(archiver, "name", m_name);
    nb_encodeField(archiver, "gmtOffset", m_gmtOffset);
    nb_encodeField(archiver, "dayLightSaving", m_dayLightSaving);
    nb_encodeField(archiver, "nextOffsetChange", m_nextOffsetChange);
}

NBTimeZone NBTimeZone::decode(const plat::KeyedUnarchiver& unarchiver)
{
    NBTimeZone record;
    nb_decodeField(unarchiver, "timeZoneCode", record.m_timeZoneCode);
    nb_decodeField(unarchiver, "name", record.m_name);
    nb_decodeField(unarchiver, "gmtOffset", record.m_gmtOffset);
    nb_decodeField(unarchiver, "dayLightSaving", record.m_dayLightSaving);
    nb_decodeField(unarchiver, "nextOffsetChange", record.m_nextOffsetChange);
    return record;
}

// The labels are for reading: the zone code appears as "code" but is archived as "timeZoneCode".
std::string NBTimeZone::description() const
{
    return std::string("<NBTimeZone: dayLightSaving: ")
        + nb_describe(m_dayLightSaving)
        + "; code: "
        + nb_describe(m_timeZoneCode)
        + "; name: "
        + nb_describe(m_name)
        + "; gmtOffset: "
        + nb_describe(m_gmtOffset)
        + "; nextOffsetChange: "
        + nb_describe(m_nextOffsetChange)
        + ";>";
}

plat::TimeZone NBTimeZone::nb_makeNSTimeZone() const
{
    // The finite test is needed because NaN would pass the 48-hour comparison. The limit, with ±48
    // itself allowed, keeps the seconds within ±172800, well inside an int.
    if (!m_gmtOffset || !std::isfinite(*m_gmtOffset) || std::fabs(*m_gmtOffset) > 48)
        return plat::TimeZone::gmt();
    // An offset of -3.5 hours gives -12600 seconds.
    return plat::TimeZone::fixedOffset(static_cast<int>(std::lround(*m_gmtOffset * 3600)));
}
