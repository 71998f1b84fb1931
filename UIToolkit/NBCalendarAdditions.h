#pragma once

#include "Platform/Foundation/Calendar.h"

// Two calendar questions the screens ask.

/// True when both dates fall on the same year, month and day in the calendar's zone.
bool dateIsSameDayAsDate(const plat::Calendar& calendar, plat::Date date, plat::Date other);
/// Hour × 60 + minute of the date in the calendar's zone.
int timeOfDayInMinutes(const plat::Calendar& calendar, plat::Date date);
