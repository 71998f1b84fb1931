/*
 * Implements hashing, archiving and the log text for a pressure tendency; comparison is defaulted
 * in the header.
 */
#include "NBKit/Model/NBPressureTendency.h"

#include "NBKit/Model/NBRecordArchiving.h"

std::size_t NBPressureTendency::hash() const
{
    // Lists both members by hand, while the defaulted comparison picks up new ones by itself. A
    // new member has to be added to encode() and decode() as well, or it is lost in the archive.
    NBHasher hasher;
    hasher.add(m_localizedText);
    hasher.add(m_pressureTendencyCode);
    return hasher.value();
}

void NBPressureTendency::encode(plat::KeyedArchiver& archiver) const
{
    nb_encodeField(archiver, "localizedText", m_localizedText);
    nb_encodeField(archiver, "pressureTendencyCode", m_pressureTendencyCode);
}

NBPressureTendency NBPressureTendency::decode(const plat::KeyedUnarchiver& unarchiver)
{
    NBPressureTendency record;
    nb_decodeField(unarchiver, "localizedText", record.m_localizedText);
    nb_decodeField(unarchiver, "pressureTendencyCode", record.m_pressureTendencyCode);
    return record;
}

std::string NBPressureTendency::description() const
{
    // The log label is the shorter "code", not the archive key "pressureTendencyCode".
    return std::string("<NBPressureTendency: localizedText: ")
        + nb_describe(m_localizedText)
        + "; code: "
        + nb_describe(m_pressureTendencyCode)
        + ";>";
}
