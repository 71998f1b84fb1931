/*
 * Builds the daily forecast answer from its JSON object, flattening the nested headline into the
 * record and handing the array of days to the day parser.
 */
#include "NBKit/Model/NBForecastSummaryParser.h"

#include "NBKit/Model/NBTypesafeExtraction.h"

#include <nlohmann/json.hpp>

std::optional<NBForecastSummary> NBForecastSummaryParser::parseFromDictionary(const nlohmann::json* dictionary)
{
    return parseRecord(dictionary);
}

NBForecastSummary NBForecastSummaryParser::parseRecord(const nlohmann::json* dictionary)
{
    NBForecastSummary record;
    // Null when the answer has no such object. The accessors below take null as "nothing there",
    // so the headline fields stay empty while the days are still read.
    const nlohmann::json* headline = nb_dictionaryObjectForKey(dictionary, "Headline");
    record.setEffectiveDate(dateFromApi(nb_stringObjectForKey(headline, "EffectiveDate")));
    record.setEndDate(dateFromApi(nb_stringObjectForKey(headline, "EndDate")));
    record.setEndEpochDate(nb_numberObjectForKey(headline, "EndEpochDate"));
    record.setText(nb_optionalStringForKey(headline, "Text"));
    record.setCategory(nb_optionalStringForKey(headline, "Category"));
    record.setEffectiveEpochDate(nb_numberObjectForKey(headline, "EffectiveEpochDate"));
    record.setSeverity(nb_integerValueForKey(headline, "Severity"));
    // Read from the outer object, not from the headline; the days keep the array's order and
    // elements that aren't objects are skipped.
    record.setDailyForecasts(m_dailyForecastParser.parseFromArray(nb_arrayObjectForKey(dictionary, "DailyForecasts")));
    return record;
}
