#pragma once

#include "ViewControllers/ForecastCards/Bubbles/NBWeatherBubble.h"

#include <vector>

/// Which bubbles the bubbles card shows, in display order. A value: a copy holds its own list;
/// two models are equal when their bubbles are the same kinds in the same order.
class NBWeatherBubblesViewControllerLayoutModel {
public:
    NBWeatherBubblesViewControllerLayoutModel() = default;
    explicit NBWeatherBubblesViewControllerLayoutModel(std::vector<NBWeatherBubble> weatherBubbles)
        : m_weatherBubbles(std::move(weatherBubbles))
    {
    }

    /// Map, humidity, UV index, wind speed, wind gusts, wind direction, cloud cover, dew point and
    /// pressure (types 0 to 8); visibility is not shown until the user adds it.
    static NBWeatherBubblesViewControllerLayoutModel defaultModel();

    const std::vector<NBWeatherBubble>& weatherBubbles() const { return m_weatherBubbles; }
    void setWeatherBubbles(std::vector<NBWeatherBubble> bubbles) { m_weatherBubbles = std::move(bubbles); }

    bool operator==(const NBWeatherBubblesViewControllerLayoutModel&) const = default;

private:
    std::vector<NBWeatherBubble> m_weatherBubbles;
};
