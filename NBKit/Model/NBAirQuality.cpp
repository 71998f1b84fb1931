/*
 * Hashes, archives and describes one air-quality entry. All four functions cover the same five
 * members, so a member added to the class needs a line in each, while the defaulted operator==
 * picks it up by itself.
 */
#include "NBKit/Model/NBAirQuality.h"

#include "NBKit/Model/NBRecordArchiving.h"

std::size_t NBAirQuality::hash() const
{
    NBHasher hasher;
    hasher.add(m_name);
    hasher.add(m_airQualityValue);
    hasher.add(m_category);
    hasher.add(m_categoryValue);
    hasher.add(m_type);
    return hasher.value();
}

void NBAirQuality::encode(plat::KeyedArchiver& archiver) const
{
    nb_encodeField(archiver, "name", m_name);
    nb_encodeField(archiver, "airQualityValue", m_airQualityValue);
    nb_encodeField(archiver, "category", m_category);
    nb_encodeField(archiver, "categoryValue", m_categoryValue);
    nb_encodeField(archiver, "type", m_type);
}

// The keys repeat those written by encode; renaming them on one side alone would lose the values
// of existing archives.
NBAirQuality NBAirQuality::decode(const plat::KeyedUnarchiver& unarchiver)
{
    NBAirQuality record;
    nb_decodeField(unarchiver, "name", record.m_name);
    nb_decodeField(unarchiver, "airQualityValue", record.m_airQualityValue);
    nb_decodeField(unarchiver, "category", record.m_category);
    nb_decodeField(unarchiver, "categoryValue", record.m_categoryValue);
    nb_decodeField(unarchiver, "type", record.m_type);
    return record;
}

// The fields appear in an order of their own, not in declaration order, and the "value" label
// stands for m_airQualityValue.
std::string NBAirQuality::description() const
{
    // Starting from a std::string makes the + operators that follow string concatenation.
    return std::string("<NBAirQuality: value: ")
        + nb_describe(m_airQualityValue)
        + "; categoryValue: "
        + nb_describe(m_categoryValue)
        + "; name: "
        + nb_describe(m_name)
        + "; category: "
        + nb_describe(m_category)
        + "; type: "
        + nb_describe(m_type)
        + ";>";
}
