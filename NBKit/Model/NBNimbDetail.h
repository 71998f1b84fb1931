/*
 * Holds one location's codes, figures, market area and data providers as a plain value, with no
 * logic beyond storing, comparing and archiving them. NBNimbDetailParser starts from a default
 * record and fills it through the setters; readers then go through the const getters. Apart from
 * the provider list, each field is optional, so a missing value stays distinct from an empty text
 * or a zero. No setter touches another field, so they can be called in any order.
 */
#pragma once

#include "NBKit/Model/NBArea.h"
#include "NBKit/Model/NBSource.h"
#include "NBKit/Model/NBRecordFields.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

/// Station and product codes of a location. `key` is absent when the answer carried no details
/// (an autocomplete result).
class NBNimbDetail {
public:
    static constexpr const char* ClassName = "NBNimbDetail";

    // The getters hand out references to the stored members, not copies. A reference lasts only as
    // long as the record, and a later setter call changes what it shows. Test the optional before
    // reading its value.
    const std::optional<std::string>& key() const { return m_key; }
    // The setters take their argument by value and move it in, so a temporary from the parser
    // reaches the member without another string copy. Passing std::nullopt clears the field.
    void setKey(std::optional<std::string> value) { m_key = std::move(value); }
    const std::optional<std::string>& canonicalLocationKey() const { return m_canonicalLocationKey; }
    void setCanonicalLocationKey(std::optional<std::string> value) { m_canonicalLocationKey = std::move(value); }
    const std::optional<std::string>& canonicalPostalCode() const { return m_canonicalPostalCode; }
    void setCanonicalPostalCode(std::optional<std::string> value) { m_canonicalPostalCode = std::move(value); }
    const std::optional<std::string>& stationCode() const { return m_stationCode; }
    void setStationCode(std::optional<std::string> value) { m_stationCode = std::move(value); }
    const std::optional<std::string>& bandMap() const { return m_bandMap; }
    void setBandMap(std::optional<std::string> value) { m_bandMap = std::move(value); }
    const std::optional<std::string>& climo() const { return m_climo; }
    void setClimo(std::optional<std::string> value) { m_climo = std::move(value); }
    const std::optional<std::string>& localRadar() const { return m_localRadar; }
    void setLocalRadar(std::optional<std::string> value) { m_localRadar = std::move(value); }
    const std::optional<std::string>& mediaRegion() const { return m_mediaRegion; }
    void setMediaRegion(std::optional<std::string> value) { m_mediaRegion = std::move(value); }
    const std::optional<std::string>& metar() const { return m_metar; }
    void setMetar(std::optional<std::string> value) { m_metar = std::move(value); }
    const std::optional<std::string>& nxMetro() const { return m_nxMetro; }
    void setNxMetro(std::optional<std::string> value) { m_nxMetro = std::move(value); }
    const std::optional<std::string>& nxState() const { return m_nxState; }
    void setNxState(std::optional<std::string> value) { m_nxState = std::move(value); }
    const std::optional<std::string>& primaryWarningCountyCode() const { return m_primaryWarningCountyCode; }
    void setPrimaryWarningCountyCode(std::optional<std::string> value) { m_primaryWarningCountyCode = std::move(value); }
    const std::optional<std::string>& primaryWarningZoneCode() const { return m_primaryWarningZoneCode; }
    void setPrimaryWarningZoneCode(std::optional<std::string> value) { m_primaryWarningZoneCode = std::move(value); }
    const std::optional<std::string>& satellite() const { return m_satellite; }
    void setSatellite(std::optional<std::string> value) { m_satellite = std::move(value); }
    const std::optional<std::string>& synoptic() const { return m_synoptic; }
    void setSynoptic(std::optional<std::string> value) { m_synoptic = std::move(value); }
    const std::optional<std::string>& marineStation() const { return m_marineStation; }
    void setMarineStation(std::optional<std::string> value) { m_marineStation = std::move(value); }
    const std::optional<std::string>& videoCode() const { return m_videoCode; }
    void setVideoCode(std::optional<std::string> value) { m_videoCode = std::move(value); }
    const std::optional<double>& marineStationGmtOffset() const { return m_marineStationGmtOffset; }
    // Zero is a real value here and differs from an empty optional. For a double the move is a
    // plain copy.
    void setMarineStationGmtOffset(std::optional<double> value) { m_marineStationGmtOffset = std::move(value); }
    const std::optional<double>& population() const { return m_population; }
    void setPopulation(std::optional<double> value) { m_population = std::move(value); }
    const std::optional<double>& stationGmtOffset() const { return m_stationGmtOffset; }
    void setStationGmtOffset(std::optional<double> value) { m_stationGmtOffset = std::move(value); }
    /// The market area, on which the ad and branding rules key.
    const std::optional<NBArea>& dma() const { return m_dma; }
    void setDma(std::optional<NBArea> value) { m_dma = std::move(value); }
    /// The data providers of the location.
    const std::vector<NBSource>& sources() const { return m_sources; }
    // Replaces the whole list; nothing is merged, sorted or stripped of duplicates. Order matters,
    // because the comparison below goes element by element.
    void setSources(std::vector<NBSource> value) { m_sources = std::move(value); }

    // Compares every member, and a member added later joins in by itself. Two empty optionals are
    // equal, while an empty one never equals a filled one. Numbers must match exactly, with no
    // tolerance.
    bool operator==(const NBNimbDetail&) const = default;
    // Has to agree with the comparison above: equal records must give equal hashes, so it may
    // leave a member out but must not depend on anything else.
    std::size_t hash() const;
    /// A one-line text for logging.
    std::string description() const;
    void encode(plat::KeyedArchiver& archiver) const;
    // Static because it returns a new record instead of filling an existing one.
    static NBNimbDetail decode(const plat::KeyedUnarchiver& unarchiver);

private:
    std::optional<std::string> m_key;
    std::optional<std::string> m_canonicalLocationKey;
    std::optional<std::string> m_canonicalPostalCode;
    std::optional<std::string> m_stationCode;
    std::optional<std::string> m_bandMap;
    std::optional<std::string> m_climo;
    std::optional<std::string> m_localRadar;
    std::optional<std::string> m_mediaRegion;
    std::optional<std::string> m_metar;
    std::optional<std::string> m_nxMetro;
    std::optional<std::string> m_nxState;
    std::optional<std::string> m_primaryWarningCountyCode;
    std::optional<std::string> m_primaryWarningZoneCode;
    std::optional<std::string> m_satellite;
    std::optional<std::string> m_synoptic;
    std::optional<std::string> m_marineStation;
    std::optional<std::string> m_videoCode;
    // A double leaves room for an offset that is not a whole number, such as 5.5.
    std::optional<double> m_marineStationGmtOffset;
    std::optional<double> m_population;
    std::optional<double> m_stationGmtOffset;
    std::optional<NBArea> m_dma;
    // Not optional, so a record cannot tell a missing list from an empty one; both are an empty
    // vector.
    std::vector<NBSource> m_sources;
};
