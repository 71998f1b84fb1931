/*
 * Turns one JSON object into an NBNimbDetail by copying key after key into a fresh record. Texts
 * and numbers go through the shared extraction helpers, while the market area and the providers
 * are handed to the two member parsers. parseFromDictionary only wraps parseRecord, which does the
 * work.
 */
#include "NBKit/Model/NBNimbDetailParser.h"

#include "NBKit/Model/NBTypesafeExtraction.h"

#include <nlohmann/json.hpp>

std::optional<NBNimbDetail> NBNimbDetailParser::parseFromDictionary(const nlohmann::json* dictionary)
{
    // The optional returned here is always filled, even for a null dictionary, so callers cannot
    // use it to detect a missing object.
    return parseRecord(dictionary);
}

NBNimbDetail NBNimbDetailParser::parseRecord(const nlohmann::json* dictionary)
{
    NBNimbDetail record;
    record.setKey(nb_optionalStringForKey(dictionary, "Key"));
    record.setCanonicalLocationKey(nb_optionalStringForKey(dictionary, "CanonicalLocationKey"));
    record.setCanonicalPostalCode(nb_optionalStringForKey(dictionary, "CanonicalPostalCode"));
    record.setStationCode(nb_optionalStringForKey(dictionary, "StationCode"));
    record.setBandMap(nb_optionalStringForKey(dictionary, "BandMap"));
    record.setClimo(nb_optionalStringForKey(dictionary, "Climo"));
    record.setLocalRadar(nb_optionalStringForKey(dictionary, "LocalRadar"));
    record.setMediaRegion(nb_optionalStringForKey(dictionary, "MediaRegion"));
    record.setMetar(nb_optionalStringForKey(dictionary, "Metar"));
    record.setNxMetro(nb_optionalStringForKey(dictionary, "NXMetro"));
    record.setNxState(nb_optionalStringForKey(dictionary, "NXState"));
    record.setPrimaryWarningCountyCode(nb_optionalStringForKey(dictionary, "PrimaryWarningCountyCode"));
    record.setPrimaryWarningZoneCode(nb_optionalStringForKey(dictionary, "PrimaryWarningZoneCode"));
    record.setSatellite(nb_optionalStringForKey(dictionary, "Satellite"));
    record.setSynoptic(nb_optionalStringForKey(dictionary, "Synoptic"));
    record.setMarineStation(nb_optionalStringForKey(dictionary, "MarineStation"));
    record.setVideoCode(nb_optionalStringForKey(dictionary, "VideoCode"));
    // Key spelling is not uniform: this one has "GMT" in capitals, while "StationGmtOffset" below
    // does not. Keep each as it stands.
    record.setMarineStationGmtOffset(nb_numberObjectForKey(dictionary, "MarineStationGMTOffset"));
    record.setPopulation(nb_numberObjectForKey(dictionary, "Population"));
    record.setStationGmtOffset(nb_numberObjectForKey(dictionary, "StationGmtOffset"));
    // The looked-up object goes straight on without a check here, so a missing "DMA" is left to
    // the area parser.
    record.setDma(m_areaParser.parseRecord(nb_dictionaryObjectForKey(dictionary, "DMA")));
    record.setSources(m_sourceParser.parseFromArray(nb_arrayObjectForKey(dictionary, "Sources")));
    return record;
}
