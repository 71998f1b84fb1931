#pragma once

#include "NBKit/Refresh/NBRefreshableHelperDelegate.h"

#include <memory>
#include <optional>

class NBPrecipioForecast;
namespace plat {
class Date;
class Error;
}

/// What the overlay's pages show after a fetch, from the minute-forecast service's own answer:
/// its fresh result; else its stored one while the stored minutes still lie ahead of `now`; a
/// stored one that has run out gives an empty forecast (a null pointer: the empty wheel and list);
/// no answer at all, or the fetch's error, gives none (keep what is shown).
std::optional<std::shared_ptr<const NBPrecipioForecast>> nb_precipioForecastFromServices(const NBServiceList& services,
    const std::optional<plat::Error>& error, plat::Date now);
