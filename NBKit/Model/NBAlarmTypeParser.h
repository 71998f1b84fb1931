#pragma once

#include <map>
#include <string>

/// Turns the service's "AlarmType" text into an alarm type: "Ice" 0, "Rain" 1, "Snow" 2, "Wind" 3,
/// "WindGusts" 4, "Thunderstorm" 5; anything else, absent or null 6. The match is exact and
/// case-sensitive.
class NBAlarmTypeParser {
public:
    NBAlarmTypeParser();

    int parseFromString(const std::string* text) const;

    const std::map<std::string, int, std::less<>>& alarmStringsToTypes() const { return m_alarmStringsToTypes; }

private:
    std::map<std::string, int, std::less<>> m_alarmStringsToTypes;
};
