/*
 * Turns one JSON area object into an NBAffectedArea. Seven values sit directly under the object,
 * while the two last-action texts come from a nested one.
 */
#include "NBKit/Model/NBAffectedAreaParser.h"

#include "NBKit/Model/NBTypesafeExtraction.h"

#include <nlohmann/json.hpp>

std::optional<NBAffectedArea> NBAffectedAreaParser::parseFromDictionary(const nlohmann::json* dictionary)
{
    return parseRecord(dictionary);
}

NBAffectedArea NBAffectedAreaParser::parseRecord(const nlohmann::json* dictionary)
{
    NBAffectedArea record;
    record.setName(nb_optionalStringForKey(dictionary, "Name"));
    // The date text and the epoch number come from separate keys and neither is derived from the
    // other, so they can disagree.
    record.setStartTime(dateFromApi(nb_stringObjectForKey(dictionary, "StartTime")));
    record.setEpochStartTime(nb_numberValueForKey(dictionary, "EpochStartTime"));
    record.setEndTime(dateFromApi(nb_stringObjectForKey(dictionary, "EndTime")));
    record.setEpochEndTime(nb_numberValueForKey(dictionary, "EpochEndTime"));
    // Looked up once, then used as the dictionary for both texts, whose keys are relative to it.
    const nlohmann::json* lastAction = nb_dictionaryObjectForKey(dictionary, "LastAction");
    record.setLastActionLocalized(nb_optionalStringForKey(lastAction, "Localized"));
    record.setLastActionEnglish(nb_optionalStringForKey(lastAction, "English"));
    record.setText(nb_optionalStringForKey(dictionary, "Text"));
    record.setSummary(nb_optionalStringForKey(dictionary, "Summary"));
    return record;
}
