#pragma once

#include "Platform/Location/Location.h"

#include <map>
#include <optional>
#include <string>

namespace plat {

class KeyedArchiver;
class KeyedUnarchiver;

/// A place's address as the address book keys it: the keys below, each present only when known.
using AddressDictionary = std::map<std::string, std::string>;

/// The address-dictionary keys.
namespace addressKey {
    inline constexpr const char* Street = "Street";           // "12 Main Street"
    inline constexpr const char* City = "City";
    inline constexpr const char* State = "State";
    inline constexpr const char* ZIP = "ZIP";
    inline constexpr const char* Country = "Country";
    inline constexpr const char* CountryCode = "CountryCode";
    inline constexpr const char* Name = "Name";
    inline constexpr const char* Thoroughfare = "Thoroughfare";
    inline constexpr const char* SubThoroughfare = "SubThoroughfare";
    inline constexpr const char* SubLocality = "SubLocality";
    inline constexpr const char* SubAdministrativeArea = "SubAdministrativeArea";
}

/// A geocoding result: a named place with its address parts, position and time zone. A value:
/// copied, compared field by field, and archived inside the records that keep one. Every text is
/// absent when the geocoder does not know it (our gazetteer knows cities, not streets, so
/// `thoroughfare` and `postalCode` stay absent for its answers).
struct Placemark {
    static constexpr const char* ClassName = "CLPlacemark";

    std::optional<std::string> name;
    std::optional<std::string> thoroughfare;          ///< the street
    std::optional<std::string> subThoroughfare;       ///< the house number
    std::optional<std::string> subLocality;
    std::optional<std::string> locality;              ///< the city
    std::optional<std::string> subAdministrativeArea;
    std::optional<std::string> administrativeArea;    ///< the state: "CO" in the US, "ON" in Canada
    std::optional<std::string> postalCode;
    std::optional<std::string> ISOcountryCode;        ///< "US"
    std::optional<std::string> country;               ///< "United States"
    std::optional<Location> location;
    std::optional<std::string> timeZone;              ///< IANA identifier, "America/Denver"

    /// The address under the address-dictionary keys, built from the fields above ("Street" is
    /// the house number and the street joined by a space).
    AddressDictionary addressDictionary() const;

    void encode(KeyedArchiver&) const;
    static Placemark decode(const KeyedUnarchiver&);

    bool operator==(const Placemark&) const = default;
};

/// An address on one line without the country: street, city, and state with postal code, joined
/// by ", " ("12 Main Street, Boulder, CO 80302"). Countries that write the postal code before the
/// city get "12 Hauptstrasse, 8001 Zürich". Empty when the dictionary names none of these.
std::string formattedAddressLine(const AddressDictionary& address);

}
