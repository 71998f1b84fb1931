#pragma once

#include "NBKit/Cache/NBEntity.h"

#include <memory>

class NBNetworkService;
class NBPrecipioForecast;
namespace plat {
class Date;
}

/// What the widgets show of one finished service: its fresh result, else its stored answer.
NBEntity nb_widgetValueOfService(const NBNetworkService& service);

/// Whether a stored minute forecast may still be shown as current at `now`: its minutes reach
/// `now` or beyond, and its first minute is at most 30 minutes old. A forecast without minute
/// times cannot be judged and is not shown. (The result cache hands back stored answers whatever
/// their age; a stale phrase such as "rain in 20 min" would read as fresh.)
bool nb_isCurrentPrecipioForecast(const NBPrecipioForecast& forecast, plat::Date now);

/// The stored minute forecast of a minute-forecast service while it is current; null otherwise.
std::shared_ptr<const NBPrecipioForecast> nb_currentStoredPrecipioForecast(const NBNetworkService& service, plat::Date now);
/// What a widget shows of a finished minute-forecast service: its fresh result, else its stored
/// one while that is current; null otherwise.
std::shared_ptr<const NBPrecipioForecast> nb_precipioForecastToShow(const NBNetworkService& service, plat::Date now);

/// The longest a stored minute forecast is shown, counted from its first minute.
inline constexpr double NBPrecipioForecastShelfLife = 30 * 60;
