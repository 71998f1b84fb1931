#pragma once

#include "ViewControllers/ForecastCards/Bubbles/NBWeatherBubble.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace veldrin::test {

/// The bubbles of the given kinds, in that order.
inline std::vector<NBWeatherBubble> bubbles(std::initializer_list<std::int32_t> types)
{
    std::vector<NBWeatherBubble> list;
    for (auto type : types)
        list.emplace_back(type);
    return list;
}

/// The kinds of the bubbles, in order.
inline std::vector<std::int32_t> typesOf(const std::vector<NBWeatherBubble>& list)
{
    std::vector<std::int32_t> types;
    for (const auto& bubble : list)
        types.push_back(bubble.type());
    return types;
}

}
