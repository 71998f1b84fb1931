#pragma once

#include "Platform/Foundation/Calendar.h"

/// The instant at `hour`:`minute` (with the seconds of `date`) on the day of `date` in the
/// calendar's zone when that time is not later than `date`'s own, else on the day before. A date
/// whose hour and minute already match comes back unchanged. Map-overlay frame names (hour and
/// minute) become instants with it.
plat::Date nb_previousDateBeforeDate(const plat::Calendar& calendar, plat::Date date, int hour, int minute);
