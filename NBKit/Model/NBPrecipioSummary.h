/*
 * Holds one span of the minute forecast as start, count and end minutes plus two texts. The parser
 * copies each from its own JSON key, and NBPrecipioForecast keeps the spans in a list whose size
 * its dryness test uses.
 */
#pragma once

#include "NBKit/Model/NBRecordFields.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

/// One span of like weather in the minute forecast. `endMinute` and `minuteText` take no part in
/// equality or hash.
class NBPrecipioSummary {
public:
    static constexpr const char* ClassName = "NBPrecipioSummary";

    int countMinute() const { return m_countMinute; }
    void setCountMinute(int value) { m_countMinute = value; }
    int startMinute() const { return m_startMinute; }
    void setStartMinute(int value) { m_startMinute = value; }
    int endMinute() const { return m_endMinute; }
    // Sets only the end; start and count are not adjusted, so a caller changing one has to keep
    // the others in line.
    void setEndMinute(int value) { m_endMinute = value; }
    const std::optional<std::string>& minuteText() const { return m_minuteText; }
    void setMinuteText(std::optional<std::string> value) { m_minuteText = std::move(value); }
    const std::optional<std::string>& minutesText() const { return m_minutesText; }
    void setMinutesText(std::optional<std::string> value) { m_minutesText = std::move(value); }

    /// Compares `countMinute`, `startMinute`, `minutesText`.
    bool operator==(const NBPrecipioSummary& other) const;
    // Leaves out the same two members as equality does, so equal spans hash alike.
    std::size_t hash() const;
    void encode(plat::KeyedArchiver& archiver) const;
    static NBPrecipioSummary decode(const plat::KeyedUnarchiver& unarchiver);

private:
    // Zero defaults give a new span defined values, but also make an unset minute look like a real
    // 0.
    int m_countMinute { 0 };
    int m_startMinute { 0 };
    int m_endMinute { 0 };
    std::optional<std::string> m_minuteText;
    std::optional<std::string> m_minutesText;
};
