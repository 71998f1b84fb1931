#pragma once

#include "NBKit/Model/NBPrecipioMinute.h"
#include "NBKit/Model/NBPrecipioSummary.h"
#include "NBKit/Model/NBRecordFields.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

/// The minute-by-minute precipitation forecast at one coordinate.
class NBPrecipioForecast {
public:
    static constexpr const char* ClassName = "NBPrecipioForecast";

    /// In the order of the answer.
    const std::vector<NBPrecipioMinute>& intervals() const { return m_intervals; }
    void setIntervals(std::vector<NBPrecipioMinute> value) { m_intervals = std::move(value); }
    /// The summary phrase.
    const std::optional<std::string>& phrase() const { return m_phrase; }
    void setPhrase(std::optional<std::string> value) { m_phrase = std::move(value); }
    const std::vector<NBPrecipioSummary>& summaries() const { return m_summaries; }
    void setSummaries(std::vector<NBPrecipioSummary> value) { m_summaries = std::move(value); }

    /// True when there is exactly one summary and the first interval is dry; otherwise true exactly
    /// when there is no phrase.
    bool isAllDry() const;
    /// The first interval with precipitation, else the first interval; none without intervals.
    std::optional<NBPrecipioMinute> firstNonDryPrecipitationType() const;

    /// Compares `summaries`, `phrase`, `intervals`.
    bool operator==(const NBPrecipioForecast& other) const;
    std::size_t hash() const;
    void encode(plat::KeyedArchiver& archiver) const;
    static NBPrecipioForecast decode(const plat::KeyedUnarchiver& unarchiver);

private:
    std::vector<NBPrecipioMinute> m_intervals;
    std::optional<std::string> m_phrase;
    std::vector<NBPrecipioSummary> m_summaries;
};
