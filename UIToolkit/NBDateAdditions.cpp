/*
 * Each call asks for a Gregorian calendar instead of using the shared one, whose zone
 * NBDateUtilities changes as it works.
 */
#include "UIToolkit/NBDateAdditions.h"

#include "Platform/Foundation/Calendar.h"

plat::Date nb_dateByPreservingYearMonthDayComponents(plat::Date date)
{
    return plat::Calendar::gregorian().startOfDay(date);
}

int nb_daysBetween(plat::Date from, plat::Date to)
{
    return plat::Calendar::gregorian().daysBetween(from, to);
}

int nb_daysSinceNow(plat::Date date)
{
    return nb_daysBetween(date, plat::Date::now());
}
