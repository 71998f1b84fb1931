/*
 * Hashes an alert area, and saves and restores it through a keyed archive. The three functions
 * walk the same nine members as the defaulted comparison in the header, so a new member has to be
 * added to each of them by hand.
 */
#include "NBKit/Model/NBAffectedArea.h"

#include "NBKit/Model/NBRecordArchiving.h"

// Takes in just the members that operator== compares. Adding something outside that comparison
// could give equal records different hashes.
std::size_t NBAffectedArea::hash() const
{
    NBHasher hasher;
    hasher.add(m_name);
    hasher.add(m_startTime);
    hasher.add(m_epochStartTime);
    hasher.add(m_endTime);
    hasher.add(m_epochEndTime);
    hasher.add(m_lastActionLocalized);
    hasher.add(m_lastActionEnglish);
    hasher.add(m_text);
    hasher.add(m_summary);
    return hasher.value();
}

void NBAffectedArea::encode(plat::KeyedArchiver& archiver) const
{
    nb_encodeField(archiver, "name", m_name);
    nb_encodeField(archiver, "startTime", m_startTime);
    nb_encodeField(archiver, "epochStartTime", m_epochStartTime);
    nb_encodeField(archiver, "endTime", m_endTime);
    nb_encodeField(archiver, "epochEndTime", m_epochEndTime);
    nb_encodeField(archiver, "lastActionLocalized", m_lastActionLocalized);
    nb_encodeField(archiver, "lastActionEnglish", m_lastActionEnglish);
    nb_encodeField(archiver, "text", m_text);
    nb_encodeField(archiver, "summary", m_summary);
}

// Starts from a default record and writes the private members directly rather than through the
// setters. Each key must match the spelling in encode, or the saved value is not found under it.
NBAffectedArea NBAffectedArea::decode(const plat::KeyedUnarchiver& unarchiver)
{
    NBAffectedArea record;
    nb_decodeField(unarchiver, "name", record.m_name);
    nb_decodeField(unarchiver, "startTime", record.m_startTime);
    nb_decodeField(unarchiver, "epochStartTime", record.m_epochStartTime);
    nb_decodeField(unarchiver, "endTime", record.m_endTime);
    nb_decodeField(unarchiver, "epochEndTime", record.m_epochEndTime);
    nb_decodeField(unarchiver, "lastActionLocalized", record.m_lastActionLocalized);
    nb_decodeField(unarchiver, "lastActionEnglish", record.m_lastActionEnglish);
    nb_decodeField(unarchiver, "text", record.m_text);
    nb_decodeField(unarchiver, "summary", record.m_summary);
    return record;
}
