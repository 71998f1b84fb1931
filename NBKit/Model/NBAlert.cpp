/*
 * Hashes and archives one alert, and chooses between its two descriptions. The hash and both
 * archive functions go through the same ten members as the defaulted comparison, so a new member
 * needs a line in each.
 */
#include "NBKit/Model/NBAlert.h"

#include "NBKit/Model/NBRecordArchiving.h"

std::size_t NBAlert::hash() const
{
    NBHasher hasher;
    hasher.add(m_countryCode);
    hasher.add(m_alertId);
    hasher.add(m_localizedDescription);
    hasher.add(m_englishDescription);
    hasher.add(m_priority);
    hasher.add(m_type);
    hasher.add(m_source);
    hasher.add(m_mobileLink);
    hasher.add(m_link);
    hasher.add(m_affectedAreas);
    return hasher.value();
}

void NBAlert::encode(plat::KeyedArchiver& archiver) const
{
    nb_encodeField(archiver, "countryCode", m_countryCode);
    nb_encodeField(archiver, "alertId", m_alertId);
    nb_encodeField(archiver, "localizedDescription", m_localizedDescription);
    nb_encodeField(archiver, "englishDescription", m_englishDescription);
    nb_encodeField(archiver, "priority", m_priority);
    nb_encodeField(archiver, "type", m_type);
    nb_encodeField(archiver, "source", m_source);
    nb_encodeField(archiver, "mobileLink", m_mobileLink);
    nb_encodeField(archiver, "link", m_link);
    nb_encodeField(archiver, "affectedAreas", m_affectedAreas);
}

// Mirrors encode key for key. The affected areas are restored as one list under a single key.
NBAlert NBAlert::decode(const plat::KeyedUnarchiver& unarchiver)
{
    NBAlert record;
    nb_decodeField(unarchiver, "countryCode", record.m_countryCode);
    nb_decodeField(unarchiver, "alertId", record.m_alertId);
    nb_decodeField(unarchiver, "localizedDescription", record.m_localizedDescription);
    nb_decodeField(unarchiver, "englishDescription", record.m_englishDescription);
    nb_decodeField(unarchiver, "priority", record.m_priority);
    nb_decodeField(unarchiver, "type", record.m_type);
    nb_decodeField(unarchiver, "source", record.m_source);
    nb_decodeField(unarchiver, "mobileLink", record.m_mobileLink);
    nb_decodeField(unarchiver, "link", record.m_link);
    nb_decodeField(unarchiver, "affectedAreas", record.m_affectedAreas);
    return record;
}

// Returns a reference to one of the two members, not a copy: both branches are lvalues of the same
// type, so no temporary is made. A localized "" counts as missing, so "" with English "Flood
// Watch" gives "Flood Watch". If the English text is absent too, the result is an unset optional,
// even when the localized one held "".
const std::optional<std::string>& NBAlert::preferredDescription() const
{
    // The presence test must stay in front, since reaching into an unset optional is undefined.
    return m_localizedDescription && !m_localizedDescription->empty() ? m_localizedDescription : m_englishDescription;
}
