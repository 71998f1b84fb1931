#pragma once

#include "NBKit/Model/NBJsonParser.h"
#include "NBKit/Model/NBMoon.h"

/// Reads the "Moon" object of a forecast day.
class NBMoonParser : public NBJsonParser<NBMoon> {
public:
    std::optional<NBMoon> parseFromDictionary(const nlohmann::json* dictionary) override;
    /// The record of one JSON object; an absent object gives a record with empty fields.
    NBMoon parseRecord(const nlohmann::json* dictionary);
};
