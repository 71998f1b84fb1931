/*
 * Hashes, archives and describes one alarm. The three measurement sets are handed whole to the
 * helpers, so their inner fields are not listed here.
 */
#include "NBKit/Model/NBAlarm.h"

#include "NBKit/Model/NBRecordArchiving.h"

std::size_t NBAlarm::hash() const
{
    NBHasher hasher;
    hasher.add(m_alarmType);
    hasher.add(m_value);
    hasher.add(m_day);
    hasher.add(m_night);
    return hasher.value();
}

void NBAlarm::encode(plat::KeyedArchiver& archiver) const
{
    nb_encodeField(archiver, "alarmType", m_alarmType);
    nb_encodeField(archiver, "value", m_value);
    nb_encodeField(archiver, "day", m_day);
    nb_encodeField(archiver, "night", m_night);
}

// Reads the four keys that encode writes. The record begins with alarm type 0, which is the code
// for ice and not a neutral value.
NBAlarm NBAlarm::decode(const plat::KeyedUnarchiver& unarchiver)
{
    NBAlarm record;
    nb_decodeField(unarchiver, "alarmType", record.m_alarmType);
    nb_decodeField(unarchiver, "value", record.m_value);
    nb_decodeField(unarchiver, "day", record.m_day);
    nb_decodeField(unarchiver, "night", record.m_night);
    return record;
}

std::string NBAlarm::description() const
{
    return std::string("alarmType :")
        + nb_describe(m_alarmType)
        + ", value :"
        + nb_describe(m_value)
        + ", day :"
        + nb_describe(m_day)
        + ", night :"
        + nb_describe(m_night);
}
