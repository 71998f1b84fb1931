/*
 * Hashes and archives a day's temperature range by delegating to its two nested measurements.
 */
#include "NBKit/Model/NBTemperatureRange.h"

#include "NBKit/Model/NBRecordArchiving.h"

std::size_t NBTemperatureRange::hash() const
{
    NBHasher hasher;
    hasher.add(m_minimum);
    hasher.add(m_maximum);
    return hasher.value();
}

void NBTemperatureRange::encode(plat::KeyedArchiver& archiver) const
{
    nb_encodeField(archiver, "minimum", m_minimum);
    nb_encodeField(archiver, "maximum", m_maximum);
}

NBTemperatureRange NBTemperatureRange::decode(const plat::KeyedUnarchiver& unarchiver)
{
    NBTemperatureRange record;
    // A measurement missing from the archive becomes an empty one, so minimum and maximum exist
    // either way.
    nb_decodeField(unarchiver, "minimum", record.m_minimum);
    nb_decodeField(unarchiver, "maximum", record.m_maximum);
    return record;
}
