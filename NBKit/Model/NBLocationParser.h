#pragma once

#include "NBKit/Model/NBJsonParser.h"
#include "NBKit/Model/NBLocation.h"
#include "NBKit/Model/NBAreaParser.h"
#include "NBKit/Model/NBTimeZoneParser.h"
#include "NBKit/Model/NBGeoPositionParser.h"
#include "NBKit/Model/NBNimbDetailParser.h"
#include "NBKit/Model/NBAdminAreaParser.h"
#include "NBKit/Model/NBSupplementalAreaParser.h"

/// Reads one location object of the location services (by key, by position, city search and
/// autocomplete). Every nested record is present afterwards, empty when the answer lacked it.
class NBLocationParser : public NBJsonParser<NBLocation> {
public:
    std::optional<NBLocation> parseFromDictionary(const nlohmann::json* dictionary) override;
    /// The record of one JSON object; an absent object gives a record with empty fields.
    NBLocation parseRecord(const nlohmann::json* dictionary);

    NBAreaParser& areaParser() { return m_areaParser; }
    NBTimeZoneParser& timeZoneParser() { return m_timeZoneParser; }
    NBGeoPositionParser& geoPositionParser() { return m_geoPositionParser; }
    NBNimbDetailParser& nimbDetailParser() { return m_nimbDetailParser; }
    NBAdminAreaParser& adminAreaParser() { return m_adminAreaParser; }
    NBSupplementalAreaParser& supplementalAreaParser() { return m_supplementalAreaParser; }

private:
    NBAreaParser m_areaParser;
    NBTimeZoneParser m_timeZoneParser;
    NBGeoPositionParser m_geoPositionParser;
    NBNimbDetailParser m_nimbDetailParser;
    NBAdminAreaParser m_adminAreaParser;
    NBSupplementalAreaParser m_supplementalAreaParser;
};
