/*
 * Hashes, archives and describes a wind direction, and picks the form in which the user sees it.
 * The choice depends on the shared unit preferences at the time of the call, so its result must
 * not be kept across a change of preference.
 */
#include "NBKit/Model/NBDirection.h"

#include "NBKit/Model/NBRecordArchiving.h"
#include "NBKit/Model/NBUnitPreferences.h"

std::size_t NBDirection::hash() const
{
    NBHasher hasher;
    hasher.add(m_degrees);
    hasher.add(m_localizedText);
    hasher.add(m_english);
    return hasher.value();
}

void NBDirection::encode(plat::KeyedArchiver& archiver) const
{
    nb_encodeField(archiver, "degrees", m_degrees);
    // The key is shorter than the member's name; decode has to use the same short form.
    nb_encodeField(archiver, "localized", m_localizedText);
    nb_encodeField(archiver, "english", m_english);
}

NBDirection NBDirection::decode(const plat::KeyedUnarchiver& unarchiver)
{
    NBDirection record;
    nb_decodeField(unarchiver, "degrees", record.m_degrees);
    nb_decodeField(unarchiver, "localized", record.m_localizedText);
    nb_decodeField(unarchiver, "english", record.m_english);
    return record;
}

std::string NBDirection::description() const
{
    return std::string("<NBDirection: degrees: ")
        + nb_describe(m_degrees)
        + "; localized: "
        + nb_describe(m_localizedText)
        + "; english: "
        + nb_describe(m_english)
        + ";>";
}

std::optional<std::string> NBDirection::nb_localizedStringForCurrentUnitPreference() const
{
    // With 97 the result can be none, when no text was set. Otherwise there is always a text: 270
    // gives "270°".
    if (NBUnitPreferences::sharedPreferences()->windDirectionUnit() == 97)
        return m_localizedText;
    return std::to_string(m_degrees) + "\u00B0";
}
