#pragma once

#include "NBKit/Model/NBLocation.h"
#include "Platform/Location/Placemark.h"

#include <variant>

/// One row of the search screen's results: a city of the weather service (city search) or a
/// place of the platform's geocoder (address search). The screen shows and hands back whichever
/// its behaviour gave it.
using NBSearchResult = std::variant<NBLocation, plat::Placemark>;
