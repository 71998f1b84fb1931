#pragma once

#include "NBKit/Model/NBJsonParser.h"
#include "NBKit/Model/NBAdminArea.h"

/// Reads an "AdministrativeArea" object.
class NBAdminAreaParser : public NBJsonParser<NBAdminArea> {
public:
    std::optional<NBAdminArea> parseFromDictionary(const nlohmann::json* dictionary) override;
    /// The record of one JSON object; an absent object gives a record with empty fields.
    NBAdminArea parseRecord(const nlohmann::json* dictionary);
};
