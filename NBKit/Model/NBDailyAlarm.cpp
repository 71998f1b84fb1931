/*
 * Hashes one day's alarm record and moves it to and from a keyed archive. The hash, encode and
 * decode bodies each name the same five fields, so a field added to the class has to be added to
 * all three by hand.
 */
#include "NBKit/Model/NBDailyAlarm.h"

#include "NBKit/Model/NBRecordArchiving.h"

std::size_t NBDailyAlarm::hash() const
{
    NBHasher hasher;
    hasher.add(m_date);
    hasher.add(m_epochDate);
    hasher.add(m_mobileLink);
    hasher.add(m_link);
    hasher.add(m_alarms);
    return hasher.value();
}

void NBDailyAlarm::encode(plat::KeyedArchiver& archiver) const
{
    nb_encodeField(archiver, "date", m_date);
    nb_encodeField(archiver, "epochDate", m_epochDate);
    nb_encodeField(archiver, "mobileLink", m_mobileLink);
    nb_encodeField(archiver, "link", m_link);
    nb_encodeField(archiver, "alarms", m_alarms);
}

NBDailyAlarm NBDailyAlarm::decode(const plat::KeyedUnarchiver& unarchiver)
{
    NBDailyAlarm record;
    // Each key has to equal the one encode writes, letter for letter, because the key is the only
    // link between the two bodies.
    nb_decodeField(unarchiver, "date", record.m_date);
    nb_decodeField(unarchiver, "epochDate", record.m_epochDate);
    nb_decodeField(unarchiver, "mobileLink", record.m_mobileLink);
    nb_decodeField(unarchiver, "link", record.m_link);
    nb_decodeField(unarchiver, "alarms", record.m_alarms);
    return record;
}
