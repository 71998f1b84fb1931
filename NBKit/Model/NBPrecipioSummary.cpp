/*
 * Implements comparison, hashing and archiving for one span of the minute forecast. Equality and
 * hash use three members, while the archive carries all five.
 */
#include "NBKit/Model/NBPrecipioSummary.h"

#include "NBKit/Model/NBRecordArchiving.h"

bool NBPrecipioSummary::operator==(const NBPrecipioSummary& other) const
{
    // Two spans with the same count, start and minutes text are equal even if one ends at minute
    // 10 and the other at 20.
    return m_countMinute == other.m_countMinute
        && m_startMinute == other.m_startMinute
        && m_minutesText == other.m_minutesText;
}

std::size_t NBPrecipioSummary::hash() const
{
    // The order differs from operator==, which does no harm: the same members are used, and every
    // span is hashed in this one order.
    NBHasher hasher;
    hasher.add(m_startMinute);
    hasher.add(m_countMinute);
    hasher.add(m_minutesText);
    return hasher.value();
}

void NBPrecipioSummary::encode(plat::KeyedArchiver& archiver) const
{
    nb_encodeField(archiver, "countMinute", m_countMinute);
    nb_encodeField(archiver, "startMinute", m_startMinute);
    // The end is stored as its own value and not worked out from start and count, so it has to be
    // archived too.
    nb_encodeField(archiver, "endMinute", m_endMinute);
    nb_encodeField(archiver, "minuteText", m_minuteText);
    nb_encodeField(archiver, "minutesText", m_minutesText);
}

NBPrecipioSummary NBPrecipioSummary::decode(const plat::KeyedUnarchiver& unarchiver)
{
    NBPrecipioSummary record;
    nb_decodeField(unarchiver, "countMinute", record.m_countMinute);
    nb_decodeField(unarchiver, "startMinute", record.m_startMinute);
    nb_decodeField(unarchiver, "endMinute", record.m_endMinute);
    nb_decodeField(unarchiver, "minuteText", record.m_minuteText);
    nb_decodeField(unarchiver, "minutesText", record.m_minutesText);
    return record;
}
