/*
 * Gives an area record its hash, archived form, log text and display name. A new field has to be
 * added by hand to `hash`, `encode`, `decode` and `description`, while the defaulted `==` picks it
 * up by itself.
 */
#include "NBKit/Model/NBArea.h"

#include "NBKit/Model/NBRecordArchiving.h"

std::size_t NBArea::hash() const
{
    NBHasher hasher;
    hasher.add(m_areaId);
    hasher.add(m_englishName);
    hasher.add(m_localizedName);
    return hasher.value();
}

void NBArea::encode(plat::KeyedArchiver& archiver) const
{
    nb_encodeField(archiver, "areaId", m_areaId);
    nb_encodeField(archiver, "englishName", m_englishName);
    nb_encodeField(archiver, "localizedName", m_localizedName);
}

// Each key must match the one `encode` writes.
NBArea NBArea::decode(const plat::KeyedUnarchiver& unarchiver)
{
    NBArea record;
    nb_decodeField(unarchiver, "areaId", record.m_areaId);
    nb_decodeField(unarchiver, "englishName", record.m_englishName);
    nb_decodeField(unarchiver, "localizedName", record.m_localizedName);
    return record;
}

std::string NBArea::description() const
{
    return std::string("<NBArea: areaId: ")
        + nb_describe(m_areaId)
        + "; englishName: "
        + nb_describe(m_englishName)
        + "; localizedName: "
        + nb_describe(m_localizedName)
        + ";>";
}

const std::optional<std::string>& NBArea::preferredName() const
{
    // Returns a reference to one of the two members, valid only while the area lives; it may be an
    // empty optional.
    return m_localizedName && !m_localizedName->empty() ? m_localizedName : m_englishName;
}
