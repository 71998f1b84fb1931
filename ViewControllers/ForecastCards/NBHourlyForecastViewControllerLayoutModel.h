#pragma once

#include <cstdint>
#include <optional>

/// What the hourly card shows: its summary or its detailed view, the selected hour (none chosen
/// by default) and the charted quantity. A value; two models are equal when all three are.
class NBHourlyForecastViewControllerLayoutModel {
public:
    /// The charted quantity.
    enum ExtremesType : std::uint32_t { Temperature = 0, Thermara = 1, Precipitation = 2 };
    static constexpr std::uint32_t MaximumExtremesType = Precipitation;

    NBHourlyForecastViewControllerLayoutModel() = default;
    NBHourlyForecastViewControllerLayoutModel(bool onDetailsView, std::optional<std::int64_t> selectedIndex, std::uint32_t extremesType)
        : m_onDetailsView(onDetailsView)
        , m_selectedIndex(selectedIndex)
        , m_extremesType(extremesType)
    {
    }

    bool isOnDetailsView() const { return m_onDetailsView; }
    void setOnDetailsView(bool onDetailsView) { m_onDetailsView = onDetailsView; }
    /// The flat index of the selected hour; none while no hour is chosen.
    const std::optional<std::int64_t>& selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(std::optional<std::int64_t> index) { m_selectedIndex = index; }
    std::uint32_t extremesType() const { return m_extremesType; }
    void setExtremesType(std::uint32_t type) { m_extremesType = type; }

    bool operator==(const NBHourlyForecastViewControllerLayoutModel&) const = default;

private:
    bool m_onDetailsView { false };
    std::optional<std::int64_t> m_selectedIndex;
    std::uint32_t m_extremesType { Temperature };
};
