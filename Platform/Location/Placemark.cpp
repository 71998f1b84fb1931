/*
 * Converts a placemark to an address dictionary and to and from a keyed archive, and turns such a
 * dictionary into one line of text. Absent and empty fields are treated alike in the dictionary:
 * they get no key, and the formatter reads a missing key as an empty string and skips it. The
 * formatter works from the dictionary alone, so it also takes dictionaries that lack the combined
 * street entry.
 */
#include "Platform/Location/Placemark.h"

#include "Platform/Foundation/KeyedArchive.h"

#include <set>
#include <vector>

namespace plat {

namespace {

void put(AddressDictionary& dictionary, const char* key, const std::optional<std::string>& value)
{
    if (value && !value->empty())
        dictionary[key] = *value;
}

std::string valueOf(const AddressDictionary& address, const char* key)
{
    auto it = address.find(key);
    return it == address.end() ? std::string() : it->second;
}

// Matches upper-case codes exactly; ch or an empty string gives false, and the address then takes
// the state and postal code order.
bool postalCodeBeforeCity(const std::string& countryCode)
{
    static const std::set<std::string> codes {
        "AT", "BE", "CH", "CZ", "DE", "DK", "ES", "FI", "FR", "GR", "IS", "IT", "LI", "LU", "NL",
        "NO", "PL", "PT", "SE", "SI", "SK", "HR", "HU", "TR", "MX", "BR", "AR",
    };
    return codes.contains(countryCode);
}

}

AddressDictionary Placemark::addressDictionary() const
{
    AddressDictionary dictionary;
    put(dictionary, addressKey::Name, name);
    put(dictionary, addressKey::Thoroughfare, thoroughfare);
    put(dictionary, addressKey::SubThoroughfare, subThoroughfare);
    // Street combines both parts: 12 and High Street give 12 High Street. A number alone makes no
    // street entry and remains under SubThoroughfare.
    if (thoroughfare && !thoroughfare->empty()) {
        bool hasNumber = subThoroughfare && !subThoroughfare->empty();
        dictionary[addressKey::Street] = hasNumber ? *subThoroughfare + " " + *thoroughfare : *thoroughfare;
    }
    put(dictionary, addressKey::SubLocality, subLocality);
    put(dictionary, addressKey::City, locality);
    put(dictionary, addressKey::SubAdministrativeArea, subAdministrativeArea);
    put(dictionary, addressKey::State, administrativeArea);
    put(dictionary, addressKey::ZIP, postalCode);
    put(dictionary, addressKey::Country, country);
    put(dictionary, addressKey::CountryCode, ISOcountryCode);
    return dictionary;
}

void Placemark::encode(KeyedArchiver& archiver) const
{
    // Each key must be spelled the same in decode; a key changed here also no longer matches
    // archives written before.
    archiver.encodeString("name", name);
    archiver.encodeString("thoroughfare", thoroughfare);
    archiver.encodeString("subThoroughfare", subThoroughfare);
    archiver.encodeString("subLocality", subLocality);
    archiver.encodeString("locality", locality);
    archiver.encodeString("subAdministrativeArea", subAdministrativeArea);
    archiver.encodeString("administrativeArea", administrativeArea);
    archiver.encodeString("postalCode", postalCode);
    archiver.encodeString("ISOcountryCode", ISOcountryCode);
    archiver.encodeString("country", country);
    archiver.encodeObject("location", location);
    archiver.encodeString("timeZone", timeZone);
}

Placemark Placemark::decode(const KeyedUnarchiver& unarchiver)
{
    Placemark placemark;
    placemark.name = unarchiver.decodeString("name");
    placemark.thoroughfare = unarchiver.decodeString("thoroughfare");
    placemark.subThoroughfare = unarchiver.decodeString("subThoroughfare");
    placemark.subLocality = unarchiver.decodeString("subLocality");
    placemark.locality = unarchiver.decodeString("locality");
    placemark.subAdministrativeArea = unarchiver.decodeString("subAdministrativeArea");
    placemark.administrativeArea = unarchiver.decodeString("administrativeArea");
    placemark.postalCode = unarchiver.decodeString("postalCode");
    placemark.ISOcountryCode = unarchiver.decodeString("ISOcountryCode");
    placemark.country = unarchiver.decodeString("country");
    placemark.location = unarchiver.decodeObject<Location>("location");
    placemark.timeZone = unarchiver.decodeString("timeZone");
    return placemark;
}

std::string formattedAddressLine(const AddressDictionary& address)
{
    auto street = valueOf(address, addressKey::Street);
    // Rebuilds the street from its parts when the combined entry is missing. A number with no
    // thoroughfare gives an empty street, which is then left out.
    if (street.empty()) {
        auto thoroughfare = valueOf(address, addressKey::Thoroughfare);
        auto number = valueOf(address, addressKey::SubThoroughfare);
        street = number.empty() || thoroughfare.empty() ? thoroughfare : number + " " + thoroughfare;
    }
    auto city = valueOf(address, addressKey::City);
    auto state = valueOf(address, addressKey::State);
    auto zip = valueOf(address, addressKey::ZIP);

    auto joined = [](std::initializer_list<std::string> parts, const char* separator) {
        std::string result;
        for (auto& part : parts) {
            // The separator goes in only between non-empty parts, so a missing city leaves no
            // doubled comma.
            if (part.empty())
                continue;
            if (!result.empty())
                result += separator;
            result += part;
        }
        return result;
    };

    // With CH, the parts 1 Bahnhofstrasse, 8001, Zürich and ZH give 1 Bahnhofstrasse, 8001 Zürich,
    // ZH. Otherwise the postal code follows the state, as in 12 High Street, Springfield, IL
    // 62701. The country itself does not appear.
    if (postalCodeBeforeCity(valueOf(address, addressKey::CountryCode)))
        return joined({ street, joined({ zip, city }, " "), state }, ", ");
    return joined({ street, city, joined({ state, zip }, " ") }, ", ");
}

}
