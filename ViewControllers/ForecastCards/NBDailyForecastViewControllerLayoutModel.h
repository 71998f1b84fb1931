/*
 * Holds the daily card's two display settings as a plain value, with the limits that other code
 * applies to the day count.
 */
#pragma once

#include <cstdint>

/// How many days the daily card shows and whether its day-count selector is open. A value.
class NBDailyForecastViewControllerLayoutModel {
public:
    static constexpr std::int32_t DefaultNumberOfDays = 5;
    // NBLayoutModelsDataSource::load clamps a stored count to these limits, so 0 becomes 1 and 40
    // becomes 25.
    static constexpr std::int32_t MinimumNumberOfDays = 1;
    static constexpr std::int32_t MaximumNumberOfDays = 25;

    NBDailyForecastViewControllerLayoutModel() = default;
    NBDailyForecastViewControllerLayoutModel(std::int32_t numberOfDaysToDisplay, bool showingNumberOfDaysSlider)
        : m_numberOfDaysToDisplay(numberOfDaysToDisplay)
        , m_showingNumberOfDaysSlider(showingNumberOfDaysSlider)
    {
    }

    std::int32_t numberOfDaysToDisplay() const { return m_numberOfDaysToDisplay; }
    // Stores the count as given, without clamping.
    void setNumberOfDaysToDisplay(std::int32_t days) { m_numberOfDaysToDisplay = days; }
    bool isShowingNumberOfDaysSlider() const { return m_showingNumberOfDaysSlider; }
    void setShowingNumberOfDaysSlider(bool showing) { m_showingNumberOfDaysSlider = showing; }

    bool operator==(const NBDailyForecastViewControllerLayoutModel&) const = default;

private:
    std::int32_t m_numberOfDaysToDisplay { DefaultNumberOfDays };
    // Open by default, the same as load assumes when no flag is stored.
    bool m_showingNumberOfDaysSlider { true };
};
