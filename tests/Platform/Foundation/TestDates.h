#pragma once

#include "Platform/Foundation/Date.h"

namespace veldrin::test {

/// 2014-11-20 14:15:00 UTC, a Thursday: the instant the calendar and formatter tests read.
inline const plat::Date thursday = plat::Date::fromTimeIntervalSince1970(1416492900);

inline plat::Date utc(double seconds) { return plat::Date::fromTimeIntervalSince1970(seconds); }

}
