#pragma once

#include "Platform/Foundation/Date.h"

// Day arithmetic on dates, in the Gregorian calendar of the device's zone.

/// The start of the date's day (its year, month and day alone).
plat::Date nb_dateByPreservingYearMonthDayComponents(plat::Date date);
/// Whole days from `from` to `to` (negative when `to` is earlier; 23 hours is 0 days).
int nb_daysBetween(plat::Date from, plat::Date to);
/// Whole days from `date` to now: positive for a date in the past, fractions of a day dropped.
int nb_daysSinceNow(plat::Date date);
