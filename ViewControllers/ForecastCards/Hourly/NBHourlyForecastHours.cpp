/*
 * Builds one flat hour list and a by-day grouping that share the same records, and converts
 * between positions in the two. `merge` fixes the times first, then cuts into days, pads them and
 * computes the extremes, each step using the result of the one before. Index paths count the empty
 * padding days, so flat index 0 is item 0 of section 1. Lookups that name no hour answer null or
 * none.
 */
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastHours.h"

#include "NBKit/Model/NBCurrentConditions.h"
#include "NBKit/Model/NBHourlyForecast.h"
#include "Platform/Foundation/Calendar.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastExtremes.h"

#include <cmath>

namespace {

constexpr double SecondsPerHour = 3600;

}

// Starts with extremes over no days, so `extremes()` is not null even before a merge.
NBHourlyForecastHours::NBHourlyForecastHours()
    : m_extremes(std::make_shared<NBHourlyForecastExtremes>(Days {}))
{
}

NBHourlyForecastHours NBHourlyForecastHours::merge(const std::vector<NBCurrentConditions>& observed, const std::vector<NBHourlyForecast>& forecast)
{
    NBHourlyForecastHours hours;
    std::optional<plat::Date> firstForecastTime;
    if (!forecast.empty())
        firstForecastTime = forecast.front().dateTime();

    // Held as a double because `i - n` below is negative; in unsigned arithmetic it would wrap
    // around.
    const auto n = static_cast<double>(observed.size());
    hours.m_conditions.reserve(observed.size() + forecast.size());
    for (std::size_t i = 0; i < observed.size(); ++i) {
        auto copy = std::make_shared<NBCurrentConditions>(observed[i]);
        // With 3 observed hours and a first forecast at 15:00 the offsets are -3, -2 and -1 hours,
        // giving 12:00, 13:00 and 14:00. The observations' own times are overwritten, so their
        // order in the input decides.
        if (firstForecastTime)
            copy->setDateTime(firstForecastTime->addingTimeInterval((static_cast<double>(i) - n) * SecondsPerHour));
        hours.m_conditions.push_back(std::move(copy));
    }
    for (const auto& hour : forecast)
        hours.m_conditions.push_back(std::make_shared<NBHourlyForecast>(hour));
    hours.m_historicalCount = observed.size();

    if (!hours.m_conditions.empty()) {
        hours.m_conditionsByDay = conditionsSeparatedByDay(hours.m_conditions);
        // Hours spread over 3 days give 5 sections, with the real days in sections 1 to 3.
        hours.m_conditionsByDay.insert(hours.m_conditionsByDay.begin(), std::vector<Hour> {});
        hours.m_conditionsByDay.emplace_back();
    }
    hours.m_extremes = std::make_shared<NBHourlyForecastExtremes>(hours.m_conditionsByDay);
    return hours;
}

NBHourlyForecastHours::Days NBHourlyForecastHours::conditionsSeparatedByDay(const std::vector<Hour>& hours)
{
    Days days;
    if (hours.empty())
        return days;
    // The first hour's zone sets the day boundaries for the whole list; the device's zone is used
    // only if that hour has none.
    auto calendar = plat::Calendar::gregorian(hours.front()->timeZone().value_or(plat::TimeZone::device()));
    std::optional<plat::Date> dayStartedAt;
    for (const auto& hour : hours) {
        const auto& time = hour->dateTime();
        // An hour without a time stays with the day before it.
        bool sameDay = !days.empty() && (!time || !dayStartedAt || calendar.isSameDay(*dayStartedAt, *time));
        if (!sameDay) {
            days.emplace_back();
            // Later hours are compared with the first hour of the day, not with their direct
            // neighbour.
            dayStartedAt = time;
        }
        days.back().push_back(hour);
    }
    return days;
}

NBHourlyForecastHours::Hour NBHourlyForecastHours::conditionsForIndexPath(plat::IndexPath path) const
{
    if (path.section >= m_conditionsByDay.size() || path.item >= m_conditionsByDay[path.section].size())
        return nullptr;
    return m_conditionsByDay[path.section][path.item];
}

std::optional<std::size_t> NBHourlyForecastHours::flatIndexForIndexPath(plat::IndexPath path) const
{
    if (path.section >= m_conditionsByDay.size() || path.item >= m_conditionsByDay[path.section].size())
        return std::nullopt;
    std::size_t index = path.item;
    // With sections of 0, 5, 24 and 0 hours, section 2 item 3 becomes 3 + 0 + 5 = 8.
    for (std::size_t section = 0; section < path.section; ++section)
        index += m_conditionsByDay[section].size();
    return index;
}

std::optional<plat::IndexPath> NBHourlyForecastHours::indexPathForFlatIndex(std::size_t index) const
{
    // The reverse walk: index 8 passes the empty section, loses 5 in section 1 and stops at
    // section 2 item 3. An empty section can never match, as no index is below 0.
    for (std::size_t section = 0; section < m_conditionsByDay.size(); ++section) {
        const auto count = m_conditionsByDay[section].size();
        if (index < count)
            return plat::IndexPath { .item = index, .section = section };
        index -= count;
    }
    return std::nullopt;
}

std::optional<plat::IndexPath> NBHourlyForecastHours::indexPathOfConditionsForCurrentTime(plat::Date now) const
{
    if (m_conditions.empty())
        return std::nullopt;
    // The start of now's hour on the device's clock face, as an absolute time.
    const auto offset = static_cast<double>(plat::TimeZone::device().secondsFromGMT(now));
    const double local = now.timeIntervalSince1970() + offset;
    // Rounded down in local time and shifted back, which matters for zones off by a half hour: at
    // +5:30, 08:50 GMT is 14:20 local and the hour starts at 14:00, or 08:30 GMT. Rounding GMT
    // directly would give 08:00.
    const double hourStart = std::floor(local / SecondsPerHour) * SecondsPerHour - offset;
    // Takes the first match, so it relies on ascending times. At 14:20 an hour stamped 13:00 fails
    // (13:30 is before 14:00), while one stamped 13:40 passes (14:10).
    for (std::size_t i = 0; i < m_conditions.size(); ++i) {
        const auto& time = m_conditions[i]->dateTime();
        if (!time)
            continue;
        // An hour stamped at minute 30 or later counts as the next hour.
        if (time->timeIntervalSince1970() + SecondsPerHour / 2 >= hourStart)
            return indexPathForFlatIndex(i);
    }
    // The list is known to be non-empty here, so the subtraction cannot wrap.
    return indexPathForFlatIndex(m_conditions.size() - 1);
}

std::optional<plat::IndexPath> NBHourlyForecastHours::indexPathForSelectedIndex(std::optional<std::int64_t> selectedIndex, plat::Date now) const
{
    if (m_conditions.empty())
        return std::nullopt;
    // With 6 observed hours the default is index 6, the first forecast hour. Without a forecast
    // this index is one past the end, and the hour of `now` is used instead.
    const auto index = selectedIndex.value_or(static_cast<std::int64_t>(m_historicalCount));
    // Negative values are turned away before the cast to an unsigned type.
    if (index >= 0) {
        if (auto path = indexPathForFlatIndex(static_cast<std::size_t>(index)))
            return path;
    }
    return indexPathOfConditionsForCurrentTime(now);
}
