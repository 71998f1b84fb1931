/*
 * Holds the name, times, last action and texts of one alert area as a plain value that can be
 * compared, hashed and archived. Each field is optional, so an absent value stays distinct from an
 * empty text or a zero time. The parser fills a default record through the setters, whereas decode
 * writes the members directly; the setters validate nothing.
 */
#pragma once

#include "NBKit/Model/NBRecordFields.h"
#include "Platform/Foundation/Date.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

/// One area of a severe-weather alert.
class NBAffectedArea {
public:
    static constexpr const char* ClassName = "NBAffectedArea";

    const std::optional<std::string>& name() const { return m_name; }
    void setName(std::optional<std::string> value) { m_name = std::move(value); }
    const std::optional<plat::Date>& startTime() const { return m_startTime; }
    void setStartTime(std::optional<plat::Date> value) { m_startTime = std::move(value); }
    const std::optional<double>& epochStartTime() const { return m_epochStartTime; }
    // Does not touch startTime, and setStartTime does not touch this value, so code that changes
    // one has to set the other to keep them in step.
    void setEpochStartTime(std::optional<double> value) { m_epochStartTime = std::move(value); }
    const std::optional<plat::Date>& endTime() const { return m_endTime; }
    void setEndTime(std::optional<plat::Date> value) { m_endTime = std::move(value); }
    const std::optional<double>& epochEndTime() const { return m_epochEndTime; }
    void setEpochEndTime(std::optional<double> value) { m_epochEndTime = std::move(value); }
    const std::optional<std::string>& lastActionLocalized() const { return m_lastActionLocalized; }
    void setLastActionLocalized(std::optional<std::string> value) { m_lastActionLocalized = std::move(value); }
    const std::optional<std::string>& lastActionEnglish() const { return m_lastActionEnglish; }
    void setLastActionEnglish(std::optional<std::string> value) { m_lastActionEnglish = std::move(value); }
    const std::optional<std::string>& text() const { return m_text; }
    void setText(std::optional<std::string> value) { m_text = std::move(value); }
    const std::optional<std::string>& summary() const { return m_summary; }
    void setSummary(std::optional<std::string> value) { m_summary = std::move(value); }

    // An absent field equals only another absent field. The epoch values are compared as exact
    // doubles, with no tolerance.
    bool operator==(const NBAffectedArea&) const = default;
    // Has to follow operator==: records that compare equal must hash alike.
    std::size_t hash() const;
    void encode(plat::KeyedArchiver& archiver) const;
    static NBAffectedArea decode(const plat::KeyedUnarchiver& unarchiver);

private:
    std::optional<std::string> m_name;
    std::optional<plat::Date> m_startTime;
    std::optional<double> m_epochStartTime;
    std::optional<plat::Date> m_endTime;
    std::optional<double> m_epochEndTime;
    std::optional<std::string> m_lastActionLocalized;
    std::optional<std::string> m_lastActionEnglish;
    std::optional<std::string> m_text;
    std::optional<std::string> m_summary;
};
