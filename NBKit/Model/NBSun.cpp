/*
 * Compares, hashes and archives a day's sunrise and sunset, covering the same four fields in each
 * operation.
 */
#include "NBKit/Model/NBSun.h"

#include "NBKit/Model/NBRecordArchiving.h"

// Dates and epoch numbers are compared separately, so suns with equal dates but different epoch
// values are unequal.
bool NBSun::operator==(const NBSun& other) const
{
    return m_rise == other.m_rise
        && m_epochRise == other.m_epochRise
        && m_set == other.m_set
        && m_epochSet == other.m_epochSet;
}

// Must cover no field that equality ignores, or equal suns could hash differently.
std::size_t NBSun::hash() const
{
    NBHasher hasher;
    hasher.add(m_rise);
    hasher.add(m_epochRise);
    hasher.add(m_set);
    hasher.add(m_epochSet);
    return hasher.value();
}

void NBSun::encode(plat::KeyedArchiver& archiver) const
{
    nb_encodeField(archiver, "rise", m_rise);
    nb_encodeField(archiver, "epochRise", m_epochRise);
    nb_encodeField(archiver, "set", m_set);
    nb_encodeField(archiver, "epochSet", m_epochSet);
}

// Reads the keys written by encode; a missing one leaves its field absent.
NBSun NBSun::decode(const plat::KeyedUnarchiver& unarchiver)
{
    NBSun record;
    nb_decodeField(unarchiver, "rise", record.m_rise);
    nb_decodeField(unarchiver, "epochRise", record.m_epochRise);
    nb_decodeField(unarchiver, "set", record.m_set);
    nb_decodeField(unarchiver, "epochSet", record.m_epochSet);
    return record;
}
