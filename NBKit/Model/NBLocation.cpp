/*
 * Implements the location record: hashing, archiving and a log text over its fields, plus values
 * derived from them such as the display name, map coordinate and postal address. It also converts
 * to and from the flat dictionary kept in the cloud store. Export starts from a dictionary of
 * defaults and overwrites what the location knows, while import checks each entry's kind and
 * yields a partial location. Both directions share the marker 999 for a missing coordinate, so
 * they have to change together.
 */
#include "NBKit/Model/NBLocation.h"

#include "NBKit/Model/NBRecordArchiving.h"
#include <cmath>

// Feeds the hasher the same fifteen fields that the defaulted `operator==` compares, so equal
// locations hash alike. A new member joins the comparison by itself but has to be added here by
// hand to influence the hash.
std::size_t NBLocation::hash() const
{
    NBHasher hasher;
    hasher.add(m_locationVersion);
    hasher.add(m_key);
    hasher.add(m_type);
    hasher.add(m_rank);
    hasher.add(m_localizedName);
    hasher.add(m_englishName);
    hasher.add(m_primaryPostalCode);
    hasher.add(m_alias);
    hasher.add(m_region);
    hasher.add(m_country);
    hasher.add(m_adminArea);
    hasher.add(m_timeZone);
    hasher.add(m_geoPosition);
    hasher.add(m_supplementalAdminAreas);
    hasher.add(m_details);
    return hasher.value();
}

// The strings are the archive's field names, and `decode` looks the values up by exactly these.
// Renaming one cuts off the value stored under the old name in existing archives.
void NBLocation::encode(plat::KeyedArchiver& archiver) const
{
    nb_encodeField(archiver, "locationVersion", m_locationVersion);
    nb_encodeField(archiver, "key", m_key);
    nb_encodeField(archiver, "type", m_type);
    nb_encodeField(archiver, "rank", m_rank);
    nb_encodeField(archiver, "localizedName", m_localizedName);
    nb_encodeField(archiver, "englishName", m_englishName);
    nb_encodeField(archiver, "primaryPostalCode", m_primaryPostalCode);
    nb_encodeField(archiver, "alias", m_alias);
    nb_encodeField(archiver, "region", m_region);
    nb_encodeField(archiver, "country", m_country);
    nb_encodeField(archiver, "adminArea", m_adminArea);
    nb_encodeField(archiver, "timeZone", m_timeZone);
    nb_encodeField(archiver, "geoPosition", m_geoPosition);
    nb_encodeField(archiver, "supplementalAdminAreas", m_supplementalAdminAreas);
    nb_encodeField(archiver, "details", m_details);
}

// Fills a default-constructed record field by field, writing straight to the members. Each name
// has to match the one in `encode`, and each member has to keep a type that its stored value can
// be read into.
NBLocation NBLocation::decode(const plat::KeyedUnarchiver& unarchiver)
{
    NBLocation record;
    nb_decodeField(unarchiver, "locationVersion", record.m_locationVersion);
    nb_decodeField(unarchiver, "key", record.m_key);
    nb_decodeField(unarchiver, "type", record.m_type);
    nb_decodeField(unarchiver, "rank", record.m_rank);
    nb_decodeField(unarchiver, "localizedName", record.m_localizedName);
    nb_decodeField(unarchiver, "englishName", record.m_englishName);
    nb_decodeField(unarchiver, "primaryPostalCode", record.m_primaryPostalCode);
    nb_decodeField(unarchiver, "alias", record.m_alias);
    nb_decodeField(unarchiver, "region", record.m_region);
    nb_decodeField(unarchiver, "country", record.m_country);
    nb_decodeField(unarchiver, "adminArea", record.m_adminArea);
    nb_decodeField(unarchiver, "timeZone", record.m_timeZone);
    nb_decodeField(unarchiver, "geoPosition", record.m_geoPosition);
    nb_decodeField(unarchiver, "supplementalAdminAreas", record.m_supplementalAdminAreas);
    nb_decodeField(unarchiver, "details", record.m_details);
    return record;
}

// Lists the alias flag first and the version second, then the other fields in the order used by
// `encode`. It includes the postal code and position, so the text reveals a place to whoever reads
// the log.
std::string NBLocation::description() const
{
    return std::string("<NBLocation: alias: ")
        + nb_describe(m_alias)
        + "; version: "
        + nb_describe(m_locationVersion)
        + "; key: "
        + nb_describe(m_key)
        + "; type: "
        + nb_describe(m_type)
        + "; rank: "
        + nb_describe(m_rank)
        + "; localizedName: "
        + nb_describe(m_localizedName)
        + "; englishName: "
        + nb_describe(m_englishName)
        + "; primaryPostalCode: "
        + nb_describe(m_primaryPostalCode)
        + "; region: "
        + nb_describe(m_region)
        + "; country: "
        + nb_describe(m_country)
        + "; adminArea: "
        + nb_describe(m_adminArea)
        + "; timeZone: "
        + nb_describe(m_timeZone)
        + "; geoPosition: "
        + nb_describe(m_geoPosition)
        + "; supplementalAdminAreas: "
        + nb_describe(m_supplementalAdminAreas)
        + "; details: "
        + nb_describe(m_details)
        + ";>";
}

// Returns a reference to one of the two members, so it lasts only as long as this location, and a
// later setter call changes what it shows. A localized name of "" with an English name of "Munich"
// gives "Munich". The English name is not tested for being empty, so the result can be absent or
// an empty string.
const std::optional<std::string>& NBLocation::preferredName() const
{
    return m_localizedName && !m_localizedName->empty() ? m_localizedName : m_englishName;
}

// Testing `m_details` first matters because partial locations may carry no details; they give an
// absent key here.
std::optional<std::string> NBLocation::canonicalLocationKey() const
{
    return m_details ? m_details->canonicalLocationKey() : std::nullopt;
}

// Each half falls back separately: a position with latitude 48.1 and no longitude gives 48.1 and
// 0. Zero is also a real coordinate, so callers that must know whether a position exists have to
// ask `geoPosition`.
NBCoordinate NBLocation::coordinate() const
{
    if (!m_geoPosition)
        return {};
    return { m_geoPosition->latitude().value_or(0), m_geoPosition->longitude().value_or(0) };
}

namespace {

// Lies outside the valid ranges of latitude (-90 to 90) and longitude (-180 to 180), so it cannot
// be mistaken for a real position. Stored dictionaries contain it, so another value would make
// their missing coordinates read as real ones.
constexpr double NoCoordinate = 999;

// An absent value leaves the dictionary untouched, so the default already stored under the key
// survives.
void setIfPresent(plat::PropertyList::Dictionary& dictionary, const char* key, const std::optional<std::string>& value)
{
    if (value)
        dictionary[key] = *value;
}

void setIfPresent(plat::PropertyList::Dictionary& dictionary, const char* key, const std::optional<double>& value)
{
    if (value)
        dictionary[key] = *value;
}

// Gives the entry only when it exists and holds a string. An empty string counts as present, so a
// default "" written by the export comes back as "" and not as absent.
std::optional<std::string> stringEntry(const plat::PropertyList::Dictionary& dictionary, const char* key)
{
    auto it = dictionary.find(key);
    if (it == dictionary.end() || !it->second.asString())
        return std::nullopt;
    return *it->second.asString();
}

// Accepts integers as well as reals, since a whole coordinate such as 48 may be stored as an
// integer. A number written as text reads as absent.
std::optional<double> numberEntry(const plat::PropertyList::Dictionary& dictionary, const char* key)
{
    auto it = dictionary.find(key);
    if (it == dictionary.end() || !(it->second.isInteger() || it->second.isReal()))
        return std::nullopt;
    return it->second.numberValue();
}

}

// Supplies all nine keys, so a reader of the cloud form finds each of them even for an empty
// location.
plat::PropertyList::Dictionary NBLocation::nb_locationDictionaryWithDefaultKeysAndValues()
{
    return {
        { "version", 0 },
        { "key", "" },
        { "locationEnglishName", "" },
        { "locationLocalizedName", "" },
        { "adminAreaEnglishName", "" },
        { "adminAreaLocalizedName", "" },
        { "countryCode", "" },
        { "latitude", NoCoordinate },
        { "longitude", NoCoordinate },
    };
}

// Overlays the known values on the defaults, so a missing field shows up as its default and never
// as a missing key. The version is copied with whatever kind of value it has, and only a null one
// leaves the default 0.
plat::PropertyList::Dictionary NBLocation::nb_dictionaryRepresentationForiCloud() const
{
    auto dictionary = nb_locationDictionaryWithDefaultKeysAndValues();
    if (!m_locationVersion.isNull())
        dictionary["version"] = m_locationVersion;
    setIfPresent(dictionary, "key", m_key);
    setIfPresent(dictionary, "locationEnglishName", m_englishName);
    setIfPresent(dictionary, "locationLocalizedName", m_localizedName);
    // The country code is taken from the administrative area, not from `m_country`. A location
    // with a country but no administrative area therefore exports "" as its code.
    if (m_adminArea) {
        setIfPresent(dictionary, "adminAreaEnglishName", m_adminArea->englishName());
        setIfPresent(dictionary, "adminAreaLocalizedName", m_adminArea->localizedName());
        setIfPresent(dictionary, "countryCode", m_adminArea->countryId());
    }
    // The coordinates are written independently. With a latitude of 48.1 and no longitude the
    // dictionary holds 48.1 and 999, which the import treats as no position at all.
    if (m_geoPosition) {
        setIfPresent(dictionary, "latitude", m_geoPosition->latitude());
        setIfPresent(dictionary, "longitude", m_geoPosition->longitude());
    }
    return dictionary;
}

// Restores only what the cloud form carries. The "version" entry is not read, so `locationVersion`
// stays null, and the country code goes into the administrative area while `country` stays absent.
// A location sent through both conversions may thus compare unequal to the one it started from.
NBLocation NBLocation::nb_locationFromiCloudLocationDictionary(const plat::PropertyList::Dictionary& dictionary)
{
    // The dictionary comes from the cloud store, which other devices and app versions write:
    // every value is tested for its kind, and one of the wrong kind reads as absent.
    NBLocation location;
    location.m_key = stringEntry(dictionary, "key");
    location.m_englishName = stringEntry(dictionary, "locationEnglishName");
    location.m_localizedName = stringEntry(dictionary, "locationLocalizedName");

    // The area is attached even if none of its three entries could be read, so `adminArea` is
    // present on each location built here, possibly with empty fields.
    NBAdminArea adminArea;
    adminArea.setEnglishName(stringEntry(dictionary, "adminAreaEnglishName"));
    adminArea.setLocalizedName(stringEntry(dictionary, "adminAreaLocalizedName"));
    adminArea.setCountryId(stringEntry(dictionary, "countryCode"));
    location.m_adminArea = std::move(adminArea);

    auto latitude = numberEntry(dictionary, "latitude");
    auto longitude = numberEntry(dictionary, "longitude");
    // Rejects absent values, NaN and infinities, and the missing-value marker. Truncating first
    // makes the marker match with a fraction too: 999.4 becomes 999 and is refused, while 48.7
    // becomes 48 and passes. The truncated number serves only this test; the position keeps the
    // full value.
    auto isCoordinate = [](const std::optional<double>& value) {
        return value && std::isfinite(*value) && std::trunc(*value) != NoCoordinate;
    };
    // Half a position is useless on a map, so one unusable coordinate discards both and leaves
    // `geoPosition` absent.
    if (isCoordinate(latitude) && isCoordinate(longitude)) {
        NBGeoPosition position;
        position.setLatitude(latitude);
        position.setLongitude(longitude);
        location.m_geoPosition = std::move(position);
    }
    return location;
}

// Adds a key only when its source value is present, so an empty map means that nothing is known.
// The country comes from `m_country` here, unlike in the cloud form, so a location rebuilt from
// that form gives no "CountryCode".
std::map<std::string, std::string> NBLocation::addressDictionary() const
{
    std::map<std::string, std::string> address;
    if (m_country && m_country->areaId())
        address["CountryCode"] = *m_country->areaId();
    if (m_adminArea && m_adminArea->adminAreaId())
        address["State"] = *m_adminArea->adminAreaId();
    // An absent type compares unequal to "City", so a location of unknown type gets no city entry,
    // even when it has a name.
    if (m_type == "City" && preferredName())
        address["City"] = *preferredName();
    if (m_primaryPostalCode)
        address["ZIP"] = *m_primaryPostalCode;
    return address;
}
