/*
 * Turns one JSON interval into an NBPrecipioMinute. Colours go through the colour parser, and the
 * type and threshold words are mapped to int codes by their position in a fixed list. The start
 * text is used twice, once for the date and once for the time zone.
 */
#include "NBKit/Model/NBPrecipioMinuteParser.h"

#include "NBKit/Model/NBTypesafeExtraction.h"
#include "NBKit/Model/NBDateFormatterAdditions.h"
#include <algorithm>
#include <cctype>
#include <string_view>

#include <nlohmann/json.hpp>

std::optional<NBPrecipioMinute> NBPrecipioMinuteParser::parseFromDictionary(const nlohmann::json* dictionary)
{
    // Always returns a filled optional, since parseRecord gives a record even for a null
    // dictionary.
    return parseRecord(dictionary);
}

NBPrecipioMinute NBPrecipioMinuteParser::parseRecord(const nlohmann::json* dictionary)
{
    NBPrecipioMinute record;
    record.setColor(m_colorParser.parseFromDictionary(nb_dictionaryObjectForKey(dictionary, "Color")));
    record.setSimplifiedColor(m_colorParser.parseFromDictionary(nb_dictionaryObjectForKey(dictionary, "SimplifiedColor")));
    record.setDbz(nb_numberObjectForKey(dictionary, "Dbz"));
    record.setMinute(nb_integerValueForKey(dictionary, "Minute"));
    record.setPrecipitationType(precipitationTypeFromText(nb_stringObjectForKey(dictionary, "PrecipitationType")));
    record.setThreshold(thresholdFromText(nb_stringObjectForKey(dictionary, "Threshold")));
    record.setShortPhrase(nb_optionalStringForKey(dictionary, "ShortPhrase"));
    const std::string* start = nb_stringObjectForKey(dictionary, "StartDateTime");
    record.setDateTime(dateFromApi(start));
    // The check guards the dereference below; without a start text the time zone stays empty.
    if (start)
        record.setTimeZone(nb_timeZoneFromApi(*start));
    record.setEpochDateTime(nb_numberObjectForKey(dictionary, "StartEpochDateTime"));
    return record;
}

namespace {

bool equalsIgnoringCase(const std::string& text, std::string_view lowercase)
{
    // The size test must come first, because std::equal would otherwise read past the end of a
    // shorter second text. It also keeps "light" from matching "light-moderate". Only the first
    // text is lowered, so the second must already be lowercase.
    return text.size() == lowercase.size()
        && std::equal(text.begin(), text.end(), lowercase.begin(), [](char a, char b) {
               // The cast is needed because std::tolower is undefined for negative char values
               // other than EOF.
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

int indexIn(const std::string* text, std::initializer_list<std::string_view> names)
{
    if (!text)
        return 0;
    // Counting starts at 1 to keep 0 for missing or unknown text. "Snow" fails against "rain",
    // index becomes 2, then it matches and 2 is returned.
    int index = 1;
    for (auto name : names) {
        if (equalsIgnoringCase(*text, name))
            return index;
        ++index;
    }
    return 0;
}

}

int NBPrecipioMinuteParser::precipitationTypeFromText(const std::string* text)
{
    // The order of the words sets the codes, so add new ones at the end; inserting one earlier
    // would shift the numbers that localizedPrecipitation() switches on.
    return indexIn(text, { "rain", "snow", "ice", "mix" });
}

int NBPrecipioMinuteParser::thresholdFromText(const std::string* text)
{
    return indexIn(text, { "light", "light-moderate", "moderate", "heavy" });
}
