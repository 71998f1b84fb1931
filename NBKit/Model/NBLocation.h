#pragma once

#include "NBKit/Model/NBAdminArea.h"
#include "NBKit/Model/NBArea.h"
#include "NBKit/Model/NBCoordinate.h"
#include "NBKit/Model/NBGeoPosition.h"
#include "NBKit/Model/NBNimbDetail.h"
#include "NBKit/Model/NBSupplementalArea.h"
#include "NBKit/Model/NBTimeZone.h"
#include "Platform/Foundation/PropertyList.h"
#include <map>
#include "NBKit/Model/NBRecordFields.h"
#include "Platform/Foundation/PropertyList.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

/// The weather service's description of one place. Parsed locations hold every nested record
/// (empty when the answer lacked it); partial locations (rebuilt from the cloud form, imported, or
/// made for a tapped map point) leave the ones not set absent.
class NBLocation {
public:
    static constexpr const char* ClassName = "NBLocation";

    /// Version of the location data, any JSON value as the service sends it (null when absent).
    const plat::PropertyList& locationVersion() const { return m_locationVersion; }
    void setLocationVersion(plat::PropertyList value) { m_locationVersion = std::move(value); }
    /// The service's location key, which names the location in every other request.
    const std::optional<std::string>& key() const { return m_key; }
    void setKey(std::optional<std::string> value) { m_key = std::move(value); }
    /// The kind of place ("City" ...).
    const std::optional<std::string>& type() const { return m_type; }
    void setType(std::optional<std::string> value) { m_type = std::move(value); }
    const std::optional<double>& rank() const { return m_rank; }
    void setRank(std::optional<double> value) { m_rank = std::move(value); }
    const std::optional<std::string>& localizedName() const { return m_localizedName; }
    void setLocalizedName(std::optional<std::string> value) { m_localizedName = std::move(value); }
    const std::optional<std::string>& englishName() const { return m_englishName; }
    void setEnglishName(std::optional<std::string> value) { m_englishName = std::move(value); }
    const std::optional<std::string>& primaryPostalCode() const { return m_primaryPostalCode; }
    void setPrimaryPostalCode(std::optional<std::string> value) { m_primaryPostalCode = std::move(value); }
    bool isAlias() const { return m_alias; }
    void setAlias(bool value) { m_alias = value; }
    const std::optional<NBArea>& region() const { return m_region; }
    void setRegion(std::optional<NBArea> value) { m_region = std::move(value); }
    /// Its `areaId` is the two-letter country code.
    const std::optional<NBArea>& country() const { return m_country; }
    void setCountry(std::optional<NBArea> value) { m_country = std::move(value); }
    const std::optional<NBAdminArea>& adminArea() const { return m_adminArea; }
    void setAdminArea(std::optional<NBAdminArea> value) { m_adminArea = std::move(value); }
    const std::optional<NBTimeZone>& timeZone() const { return m_timeZone; }
    void setTimeZone(std::optional<NBTimeZone> value) { m_timeZone = std::move(value); }
    const std::optional<NBGeoPosition>& geoPosition() const { return m_geoPosition; }
    void setGeoPosition(std::optional<NBGeoPosition> value) { m_geoPosition = std::move(value); }
    const std::vector<NBSupplementalArea>& supplementalAdminAreas() const { return m_supplementalAdminAreas; }
    void setSupplementalAdminAreas(std::vector<NBSupplementalArea> value) { m_supplementalAdminAreas = std::move(value); }
    /// Present in answers to requests that ask for details.
    const std::optional<NBNimbDetail>& details() const { return m_details; }
    void setDetails(std::optional<NBNimbDetail> value) { m_details = std::move(value); }

    /// `localizedName` when present and not empty, else `englishName`.
    const std::optional<std::string>& preferredName() const;
    /// The details' canonical location key.
    std::optional<std::string> canonicalLocationKey() const;
    /// The position (0 for an absent value), as a map annotation reports it.
    NBCoordinate coordinate() const;
    /// The annotation title: `preferredName`.
    const std::optional<std::string>& title() const { return preferredName(); }

    /// The cloud key-value store's form: exactly "version", "key", "locationEnglishName",
    /// "locationLocalizedName", "adminAreaEnglishName", "adminAreaLocalizedName", "countryCode",
    /// "latitude" and "longitude"; 999 under both coordinates when there is no position.
    plat::PropertyList::Dictionary nb_dictionaryRepresentationForiCloud() const;
    /// The cloud form filled with the defaults only.
    static plat::PropertyList::Dictionary nb_locationDictionaryWithDefaultKeysAndValues();
    /// A partial location rebuilt from the cloud form. Each value is tested for its kind: a
    /// malformed entry reads as absent.
    static NBLocation nb_locationFromiCloudLocationDictionary(const plat::PropertyList::Dictionary& dictionary);

    /// Address-book keys of the location's address: "CountryCode", "State", "City" (for a "City"
    /// only) and "ZIP", each only when known.
    std::map<std::string, std::string> addressDictionary() const;

    bool operator==(const NBLocation&) const = default;
    std::size_t hash() const;
    /// A one-line text for logging.
    std::string description() const;
    void encode(plat::KeyedArchiver& archiver) const;
    static NBLocation decode(const plat::KeyedUnarchiver& unarchiver);

private:
    plat::PropertyList m_locationVersion;
    std::optional<std::string> m_key;
    std::optional<std::string> m_type;
    std::optional<double> m_rank;
    std::optional<std::string> m_localizedName;
    std::optional<std::string> m_englishName;
    std::optional<std::string> m_primaryPostalCode;
    bool m_alias { false };
    std::optional<NBArea> m_region;
    std::optional<NBArea> m_country;
    std::optional<NBAdminArea> m_adminArea;
    std::optional<NBTimeZone> m_timeZone;
    std::optional<NBGeoPosition> m_geoPosition;
    std::vector<NBSupplementalArea> m_supplementalAdminAreas;
    std::optional<NBNimbDetail> m_details;
};
