#pragma once

#include "NBKit/Model/NBJsonParser.h"
#include "NBKit/Model/NBAlert.h"
#include "NBKit/Model/NBAffectedAreaParser.h"

/// Reads one element of the alerts answer (an array of alerts).
class NBAlertParser : public NBJsonParser<NBAlert> {
public:
    std::optional<NBAlert> parseFromDictionary(const nlohmann::json* dictionary) override;
    /// The record of one JSON object; an absent object gives a record with empty fields.
    NBAlert parseRecord(const nlohmann::json* dictionary);

    NBAffectedAreaParser& affectedAreaParser() { return m_affectedAreaParser; }

private:
    NBAffectedAreaParser m_affectedAreaParser;
};
