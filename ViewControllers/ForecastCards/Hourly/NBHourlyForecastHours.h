#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/TimeZone.h"
#include "Platform/UI/IndexPath.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class NBConditions;
class NBCurrentConditions;
class NBHourlyForecast;
class NBHourlyForecastExtremes;

/// The hourly card's hour list, made from the observed hours and the forecast hours: all hours in
/// time order (observed first), the same cut into calendar days with an empty day before the first
/// and after the last (the graph's padding sections), and their extremes.
///
/// A value built off the main thread (`merge`) and installed on it in one step. The hour records
/// the services hand out are shared and immutable: observed hours are re-timed on copies.
class NBHourlyForecastHours {
public:
    using Hour = std::shared_ptr<const NBConditions>;
    using Days = std::vector<std::vector<Hour>>;

    NBHourlyForecastHours();

    /// Joins `observed` (oldest first) and `forecast`. Observed hours are moved onto the whole
    /// hours just before the first forecast hour (the newest one hour before it) so the two
    /// lists meet without a gap; this happens before the cut, so an observation moved across
    /// midnight lands in the day it is shown in. Without forecast hours nothing is moved.
    static NBHourlyForecastHours merge(const std::vector<NBCurrentConditions>& observed, const std::vector<NBHourlyForecast>& forecast);

    /// Cuts hours into calendar days of the first hour's time zone (empty input, no days).
    static Days conditionsSeparatedByDay(const std::vector<Hour>& hours);

    const std::vector<Hour>& conditions() const { return m_conditions; }
    /// The observed hours (re-timed), the first `historicalCount()` entries of `conditions()`.
    std::size_t historicalCount() const { return m_historicalCount; }
    /// `conditionsSeparatedByDay` with the two empty padding days; empty when there are no hours.
    const Days& conditionsByDay() const { return m_conditionsByDay; }
    const std::shared_ptr<NBHourlyForecastExtremes>& extremes() const { return m_extremes; }
    bool isEmpty() const { return m_conditions.empty(); }

    /// The hour at an index path of `conditionsByDay`; null past the end of its section.
    Hour conditionsForIndexPath(plat::IndexPath) const;
    /// The flat index (position in `conditions()`) of an index path; none when it names no hour.
    std::optional<std::size_t> flatIndexForIndexPath(plat::IndexPath) const;
    std::optional<plat::IndexPath> indexPathForFlatIndex(std::size_t) const;

    /// The hour that stands for `now`: the first hour whose time, rounded to the nearest whole
    /// hour, is not before the start of now's hour. Compared as absolute times, so a day
    /// boundary, a month boundary or another zone cannot make an earlier day's hour "now". When
    /// every hour is past, the last hour; none without hours.
    std::optional<plat::IndexPath> indexPathOfConditionsForCurrentTime(plat::Date now) const;

    /// The hour to select for a remembered flat index: none (nothing chosen yet) is the first
    /// forecast hour, the one after the observed hours; an index that names no hour in this list
    /// falls back to the hour of `now`. None without hours.
    std::optional<plat::IndexPath> indexPathForSelectedIndex(std::optional<std::int64_t> selectedIndex, plat::Date now) const;

private:
    std::vector<Hour> m_conditions;
    std::size_t m_historicalCount { 0 };
    Days m_conditionsByDay;
    std::shared_ptr<NBHourlyForecastExtremes> m_extremes;
};
