/*
 * Hashes one forecast day and moves it to and from a keyed archive. The three bodies list the same
 * fifteen fields in the same order, which makes it easy to check them against each other. Nested
 * records such as the sun, the moon and the two half days go through the same helper calls as the
 * plain fields.
 */
#include "NBKit/Model/NBDailyForecast.h"

#include "NBKit/Model/NBRecordArchiving.h"

// Covers the same members as the defaulted equality, so equal days give equal hashes. A member
// left out here would still be legal but would make days that differ only there collide.
std::size_t NBDailyForecast::hash() const
{
    NBHasher hasher;
    hasher.add(m_date);
    hasher.add(m_timeZone);
    hasher.add(m_epochDate);
    hasher.add(m_hoursOfSun);
    hasher.add(m_mobileLink);
    hasher.add(m_link);
    hasher.add(m_sun);
    hasher.add(m_moon);
    hasher.add(m_temperature);
    hasher.add(m_thermaraTemperature);
    hasher.add(m_thermaraShadeTemperature);
    hasher.add(m_day);
    hasher.add(m_night);
    hasher.add(m_airAndPollen);
    hasher.add(m_sources);
    return hasher.value();
}

void NBDailyForecast::encode(plat::KeyedArchiver& archiver) const
{
    nb_encodeField(archiver, "date", m_date);
    nb_encodeField(archiver, "timeZone", m_timeZone);
    nb_encodeField(archiver, "epochDate", m_epochDate);
    nb_encodeField(archiver, "hoursOfSun", m_hoursOfSun);
    nb_encodeField(archiver, "mobileLink", m_mobileLink);
    nb_encodeField(archiver, "link", m_link);
    nb_encodeField(archiver, "sun", m_sun);
    nb_encodeField(archiver, "moon", m_moon);
    nb_encodeField(archiver, "temperature", m_temperature);
    // The three temperature ranges share one type, so the compiler can't notice exchanged keys;
    // the pairing of key and member here has to be the same in decode.
    nb_encodeField(archiver, "thermaraTemperature", m_thermaraTemperature);
    nb_encodeField(archiver, "thermaraShadeTemperature", m_thermaraShadeTemperature);
    nb_encodeField(archiver, "day", m_day);
    nb_encodeField(archiver, "night", m_night);
    nb_encodeField(archiver, "airAndPollen", m_airAndPollen);
    nb_encodeField(archiver, "sources", m_sources);
}

NBDailyForecast NBDailyForecast::decode(const plat::KeyedUnarchiver& unarchiver)
{
    // Decoding starts from a default record and fills its members directly, without the setters.
    NBDailyForecast record;
    nb_decodeField(unarchiver, "date", record.m_date);
    nb_decodeField(unarchiver, "timeZone", record.m_timeZone);
    nb_decodeField(unarchiver, "epochDate", record.m_epochDate);
    nb_decodeField(unarchiver, "hoursOfSun", record.m_hoursOfSun);
    nb_decodeField(unarchiver, "mobileLink", record.m_mobileLink);
    nb_decodeField(unarchiver, "link", record.m_link);
    nb_decodeField(unarchiver, "sun", record.m_sun);
    nb_decodeField(unarchiver, "moon", record.m_moon);
    nb_decodeField(unarchiver, "temperature", record.m_temperature);
    nb_decodeField(unarchiver, "thermaraTemperature", record.m_thermaraTemperature);
    nb_decodeField(unarchiver, "thermaraShadeTemperature", record.m_thermaraShadeTemperature);
    nb_decodeField(unarchiver, "day", record.m_day);
    nb_decodeField(unarchiver, "night", record.m_night);
    nb_decodeField(unarchiver, "airAndPollen", record.m_airAndPollen);
    // The field is an optional list, so no list and an empty list are two different values of the
    // record.
    nb_decodeField(unarchiver, "sources", record.m_sources);
    return record;
}
