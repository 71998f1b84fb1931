/*
 * Holds a complete daily forecast answer as a plain value: the headline's period, text, category
 * and severity, followed by the list of days. The headline has no type of its own, so an answer
 * without one shows up as empty optionals next to a list that may still be filled. Copying the
 * record copies all its days.
 */
#pragma once

#include "NBKit/Model/NBDailyForecast.h"
#include "NBKit/Model/NBRecordFields.h"
#include "Platform/Foundation/Date.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

/// The whole answer of the daily forecast: a headline about the coming days and one entry per day.
class NBForecastSummary {
public:
    static constexpr const char* ClassName = "NBForecastSummary";

    /// Start of the period the headline speaks of.
    const std::optional<plat::Date>& effectiveDate() const { return m_effectiveDate; }
    void setEffectiveDate(std::optional<plat::Date> value) { m_effectiveDate = std::move(value); }
    const std::optional<plat::Date>& endDate() const { return m_endDate; }
    // Neither this setter nor setEffectiveDate checks that the period's end follows its start.
    void setEndDate(std::optional<plat::Date> value) { m_endDate = std::move(value); }
    const std::optional<double>& endEpochDate() const { return m_endEpochDate; }
    // Kept apart from endDate; setting one leaves the other as it was.
    void setEndEpochDate(std::optional<double> value) { m_endEpochDate = std::move(value); }
    /// The headline sentence.
    const std::optional<std::string>& text() const { return m_text; }
    void setText(std::optional<std::string> value) { m_text = std::move(value); }
    const std::optional<std::string>& category() const { return m_category; }
    void setCategory(std::optional<std::string> value) { m_category = std::move(value); }
    const std::optional<double>& effectiveEpochDate() const { return m_effectiveEpochDate; }
    void setEffectiveEpochDate(std::optional<double> value) { m_effectiveEpochDate = std::move(value); }
    // A plain number, not an optional, so a record on which it was never set reads 0 and can't be
    // told from one set to 0.
    int severity() const { return m_severity; }
    void setSeverity(int value) { m_severity = value; }
    /// The forecast days in the service's order.
    const std::vector<NBDailyForecast>& dailyForecasts() const { return m_dailyForecasts; }
    // Replaces the whole list. Passing the vector with std::move avoids copying each day.
    void setDailyForecasts(std::vector<NBDailyForecast> value) { m_dailyForecasts = std::move(value); }

    bool operator==(const NBForecastSummary&) const = default;
    std::size_t hash() const;
    void encode(plat::KeyedArchiver& archiver) const;
    static NBForecastSummary decode(const plat::KeyedUnarchiver& unarchiver);

private:
    std::optional<plat::Date> m_effectiveDate;
    std::optional<plat::Date> m_endDate;
    std::optional<double> m_endEpochDate;
    std::optional<std::string> m_text;
    std::optional<std::string> m_category;
    std::optional<double> m_effectiveEpochDate;
    int m_severity { 0 };
    std::vector<NBDailyForecast> m_dailyForecasts;
};
