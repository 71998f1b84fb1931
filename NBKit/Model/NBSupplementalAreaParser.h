#pragma once

#include "NBKit/Model/NBJsonParser.h"
#include "NBKit/Model/NBSupplementalArea.h"

/// Reads one element of "SupplementalAdminAreas".
class NBSupplementalAreaParser : public NBJsonParser<NBSupplementalArea> {
public:
    std::optional<NBSupplementalArea> parseFromDictionary(const nlohmann::json* dictionary) override;
    /// The record of one JSON object; an absent object gives a record with empty fields.
    NBSupplementalArea parseRecord(const nlohmann::json* dictionary);
};
