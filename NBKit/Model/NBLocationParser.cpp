/*
 * Turns one JSON object into a location by reading the plain fields through the type-checking
 * helpers and handing each nested object to its own parser. The nested parsers are members, so
 * settings made through the accessors apply to later parses.
 */
#include "NBKit/Model/NBLocationParser.h"

#include "NBKit/Model/NBTypesafeExtraction.h"
#include "NBKit/Model/NBJsonPropertyList.h"

#include <nlohmann/json.hpp>

// The result always holds a record, even for a null pointer, so callers cannot detect missing
// input by testing the optional.
std::optional<NBLocation> NBLocationParser::parseFromDictionary(const nlohmann::json* dictionary)
{
    return parseRecord(dictionary);
}

NBLocation NBLocationParser::parseRecord(const nlohmann::json* dictionary)
{
    NBLocation record;
    // The version may be of any JSON kind, so it bypasses the typed helpers and needs its own
    // guard: `find` must not be called through a null pointer. Without a "Version" entry the field
    // keeps its null value.
    if (dictionary && dictionary->is_object()) {
        auto version = dictionary->find("Version");
        if (version != dictionary->end())
            record.setLocationVersion(nb_propertyListFromJson(*version));
    }
    record.setKey(nb_optionalStringForKey(dictionary, "Key"));
    record.setType(nb_optionalStringForKey(dictionary, "Type"));
    record.setRank(nb_numberObjectForKey(dictionary, "Rank"));
    record.setLocalizedName(nb_optionalStringForKey(dictionary, "LocalizedName"));
    record.setEnglishName(nb_optionalStringForKey(dictionary, "EnglishName"));
    record.setPrimaryPostalCode(nb_optionalStringForKey(dictionary, "PrimaryPostalCode"));
    record.setAlias(nb_boolValueForKey(dictionary, "IsAlias"));
    // Region and country have the same shape and share one parser. Nested lookups are passed on
    // without a test for absence, which is how a missing object becomes an empty record.
    record.setRegion(m_areaParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "Region")));
    record.setCountry(m_areaParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "Country")));
    record.setAdminArea(m_adminAreaParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "AdministrativeArea")));
    record.setTimeZone(m_timeZoneParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "TimeZone")));
    record.setGeoPosition(m_geoPositionParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "GeoPosition")));
    record.setSupplementalAdminAreas(m_supplementalAreaParser.parseFromArray(nb_arrayObjectForKey(dictionary, "SupplementalAdminAreas")));
    record.setDetails(m_nimbDetailParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "Details")));
    return record;
}
