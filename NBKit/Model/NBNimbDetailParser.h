#pragma once

#include "NBKit/Model/NBJsonParser.h"
#include "NBKit/Model/NBNimbDetail.h"
#include "NBKit/Model/NBAreaParser.h"
#include "NBKit/Model/NBSourceParser.h"

/// Reads a "Details" object.
class NBNimbDetailParser : public NBJsonParser<NBNimbDetail> {
public:
    std::optional<NBNimbDetail> parseFromDictionary(const nlohmann::json* dictionary) override;
    /// The record of one JSON object; an absent object gives a record with empty fields.
    NBNimbDetail parseRecord(const nlohmann::json* dictionary);

    NBAreaParser& areaParser() { return m_areaParser; }
    NBSourceParser& sourceParser() { return m_sourceParser; }

private:
    NBAreaParser m_areaParser;
    NBSourceParser m_sourceParser;
};
