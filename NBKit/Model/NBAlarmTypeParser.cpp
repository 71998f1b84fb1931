/*
 * Translates alarm names to integers through a map that the constructor fills and parseFromString
 * only reads.
 */
#include "NBKit/Model/NBAlarmTypeParser.h"

namespace {

constexpr int OtherAlarm = 6;

}

NBAlarmTypeParser::NBAlarmTypeParser()
    : m_alarmStringsToTypes { { "Ice", 0 }, { "Rain", 1 }, { "Snow", 2 }, { "Wind", 3 }, { "WindGusts", 4 }, { "Thunderstorm", 5 } }
{
}

int NBAlarmTypeParser::parseFromString(const std::string* text) const
{
    // Has to come first because the lookup dereferences the pointer.
    if (!text)
        return OtherAlarm;
    auto it = m_alarmStringsToTypes.find(*text);
    return it == m_alarmStringsToTypes.end() ? OtherAlarm : it->second;
}
