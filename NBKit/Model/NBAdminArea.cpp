/*
 * Hashes, archives and describes an administrative area, picks its display name and tests which
 * map region it lies in. Hashing, encoding, decoding and the description each spell out the fields
 * by hand, so a new field must be added to all four, while the defaulted comparison in the class
 * picks it up by itself. The region tests read only the stored codes and answer false when the
 * country is missing.
 */
#include "NBKit/Model/NBAdminArea.h"

#include "NBKit/Model/NBRecordArchiving.h"
#include <algorithm>
#include <string_view>

std::size_t NBAdminArea::hash() const
{
    NBHasher hasher;
    hasher.add(m_adminAreaId);
    hasher.add(m_localizedName);
    hasher.add(m_englishName);
    hasher.add(m_level);
    hasher.add(m_localizedType);
    hasher.add(m_englishType);
    hasher.add(m_countryId);
    return hasher.value();
}

void NBAdminArea::encode(plat::KeyedArchiver& archiver) const
{
    // `decode` looks the fields up by these keys, so a key must change in both places, and
    // archives already written still carry the old one.
    nb_encodeField(archiver, "adminAreaId", m_adminAreaId);
    nb_encodeField(archiver, "localizedName", m_localizedName);
    nb_encodeField(archiver, "englishName", m_englishName);
    nb_encodeField(archiver, "level", m_level);
    nb_encodeField(archiver, "localizedType", m_localizedType);
    nb_encodeField(archiver, "englishType", m_englishType);
    nb_encodeField(archiver, "countryId", m_countryId);
}

NBAdminArea NBAdminArea::decode(const plat::KeyedUnarchiver& unarchiver)
{
    NBAdminArea record;
    nb_decodeField(unarchiver, "adminAreaId", record.m_adminAreaId);
    nb_decodeField(unarchiver, "localizedName", record.m_localizedName);
    nb_decodeField(unarchiver, "englishName", record.m_englishName);
    nb_decodeField(unarchiver, "level", record.m_level);
    nb_decodeField(unarchiver, "localizedType", record.m_localizedType);
    nb_decodeField(unarchiver, "englishType", record.m_englishType);
    nb_decodeField(unarchiver, "countryId", record.m_countryId);
    return record;
}

std::string NBAdminArea::description() const
{
    return std::string("<NBAdminArea: level: ")
        + nb_describe(m_level)
        + "; adminAreaId: "
        + nb_describe(m_adminAreaId)
        + "; localizedName: "
        + nb_describe(m_localizedName)
        + "; englishName: "
        + nb_describe(m_englishName)
        + "; localizedType: "
        + nb_describe(m_localizedType)
        + "; englishType: "
        + nb_describe(m_englishType)
        + "; countryId: "
        + nb_describe(m_countryId)
        + ";>";
}

const std::optional<std::string>& NBAdminArea::preferredName() const
{
    // Both branches are members, so the returned reference is valid only as long as this record.
    // An empty localized name with the English name "Bavaria" gives "Bavaria"; if the English name
    // is missing too, the result holds no value.
    return m_localizedName && !m_localizedName->empty() ? m_localizedName : m_englishName;
}

namespace {

// The match is exact and case-sensitive: "gb" is not found where "GB" is listed. `N` follows from
// the array, so a list can grow without a count to maintain.
template<std::size_t N>
bool countryIn(const std::optional<std::string>& country, const std::string_view (&countries)[N])
{
    return country && std::find(std::begin(countries), std::end(countries), *country) != std::end(countries);
}

}

bool NBAdminArea::isInNorthwestEuropeMosaic() const
{
    static constexpr std::string_view Countries[] = { "GB", "IE", "DE", "FR", "BE", "NL", "IT", "CZ", "AT", "CH", "IM", "LU", "LI" };
    return countryIn(m_countryId, Countries);
}

bool NBAdminArea::isInScandinavianMosaic() const
{
    static constexpr std::string_view Countries[] = { "NO", "SE", "FI", "DK", "EE", "LV" };
    return countryIn(m_countryId, Countries);
}

bool NBAdminArea::isInContinentalUnitedStates() const
{
    // A missing area code differs from both excluded ones, so "US" without a code gives true,
    // while "US" with "AK" gives false.
    return m_countryId == "US" && m_adminAreaId != "AK" && m_adminAreaId != "HI";
}
