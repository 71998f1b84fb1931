/*
 * Hashes, archives and describes a wind record made of a direction and a speed.
 */
#include "NBKit/Model/NBWind.h"

#include "NBKit/Model/NBRecordArchiving.h"

std::size_t NBWind::hash() const
{
    NBHasher hasher;
    hasher.add(m_direction);
    hasher.add(m_speed);
    return hasher.value();
}

void NBWind::encode(plat::KeyedArchiver& archiver) const
{
    nb_encodeField(archiver, "direction", m_direction);
    nb_encodeField(archiver, "speed", m_speed);
}

NBWind NBWind::decode(const plat::KeyedUnarchiver& unarchiver)
{
    NBWind record;
    // These keys pair with the ones in encode; changing one side alone would leave previously
    // archived fields unread.
    nb_decodeField(unarchiver, "direction", record.m_direction);
    nb_decodeField(unarchiver, "speed", record.m_speed);
    return record;
}

std::string NBWind::description() const
{
    return std::string("<NBWind: direction: ")
        + nb_describe(m_direction)
        + "; speed: "
        + nb_describe(m_speed)
        + ";>";
}
