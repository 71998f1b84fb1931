/*
 * Hashes, archives, restores and describes an administrative area, handling level, localized name
 * and English name in the same order throughout.
 */
#include "NBKit/Model/NBSupplementalArea.h"

#include "NBKit/Model/NBRecordArchiving.h"

// A default area has level 0 and no names, so three zero contributions give 31^3 = 29791.
std::size_t NBSupplementalArea::hash() const
{
    NBHasher hasher;
    hasher.add(m_level);
    hasher.add(m_localizedName);
    hasher.add(m_englishName);
    return hasher.value();
}

void NBSupplementalArea::encode(plat::KeyedArchiver& archiver) const
{
    nb_encodeField(archiver, "level", m_level);
    nb_encodeField(archiver, "localizedName", m_localizedName);
    nb_encodeField(archiver, "englishName", m_englishName);
}

NBSupplementalArea NBSupplementalArea::decode(const plat::KeyedUnarchiver& unarchiver)
{
    NBSupplementalArea record;
    // A stored level outside the int range is clamped.
    nb_decodeField(unarchiver, "level", record.m_level);
    nb_decodeField(unarchiver, "localizedName", record.m_localizedName);
    nb_decodeField(unarchiver, "englishName", record.m_englishName);
    return record;
}

// A default area reads "<NBSupplementalArea: level: 0; localizedName: (null); englishName:
// (null);>".
std::string NBSupplementalArea::description() const
{
    return std::string("<NBSupplementalArea: level: ")
        + nb_describe(m_level)
        + "; localizedName: "
        + nb_describe(m_localizedName)
        + "; englishName: "
        + nb_describe(m_englishName)
        + ";>";
}
