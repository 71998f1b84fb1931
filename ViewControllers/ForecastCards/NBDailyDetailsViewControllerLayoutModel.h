#pragma once

#include "Platform/Foundation/Calendar.h"

#include <cstdint>
#include <optional>

/// The choice with which a card opens the daily details, carried from page to page there: the
/// day (month and day of month, in the time zone of that forecast), its day or night half, where
/// the day strip's selection indicator stands and how far the details are scrolled. Memory only.
class NBDailyDetailsViewControllerLayoutModel {
public:
    enum HalfDayForecastType : std::int32_t { Day = 0, Night = 1 };

    NBDailyDetailsViewControllerLayoutModel() = default;
    NBDailyDetailsViewControllerLayoutModel(plat::DateComponents currentDay, std::int32_t halfDayForecastType,
        std::optional<std::int32_t> selectionIndicatorPosition, float dataViewScrollOffset)
        : m_currentDay(currentDay)
        , m_currentHalfDayForecastType(halfDayForecastType)
        , m_selectionIndicatorPosition(selectionIndicatorPosition)
        , m_dataViewScrollOffset(dataViewScrollOffset)
    {
    }

    /// Month and day only; both none when the opener had no forecast day.
    const plat::DateComponents& currentDay() const { return m_currentDay; }
    std::int32_t currentHalfDayForecastType() const { return m_currentHalfDayForecastType; }
    /// The indicator's slot, 0 to 4 from the left; none leaves the receiving page's own place.
    const std::optional<std::int32_t>& selectionIndicatorPosition() const { return m_selectionIndicatorPosition; }
    float dataViewScrollOffset() const { return m_dataViewScrollOffset; }

    bool operator==(const NBDailyDetailsViewControllerLayoutModel&) const = default;

private:
    plat::DateComponents m_currentDay;
    std::int32_t m_currentHalfDayForecastType { Day };
    std::optional<std::int32_t> m_selectionIndicatorPosition;
    float m_dataViewScrollOffset { 0 };
};
