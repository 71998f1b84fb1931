#pragma once

#include "NBKit/Model/NBForecastSummary.h"
#include "Platform/Foundation/Date.h"

namespace veldrin::test {

/// Midnight UTC before Boulder's 8 December 2014.
inline constexpr double boulderDecember8Midnight = 1417996800;

/// A daily forecast of that one day as the stored answer has it: sunrise 14:05 and sunset 23:35
/// UTC. With the clock at `boulderDecember8Midnight` plus 18 hours it is day, plus 10 before dawn.
inline NBForecastSummary boulderDecember8Forecast()
{
    NBDailyForecast today;
    NBSun sun;
    sun.setRise(plat::Date::fromTimeIntervalSince1970(boulderDecember8Midnight + 14 * 3600 + 300));
    sun.setSet(plat::Date::fromTimeIntervalSince1970(boulderDecember8Midnight + 23 * 3600 + 2100));
    today.setSun(sun);
    NBForecastSummary summary;
    summary.setDailyForecasts({ today });
    return summary;
}

}
