/*
 * Steps back one day if the wanted time is still ahead, then shifts by the hours and minutes left
 * over.
 */
#include "NBKit/Model/NBCalendarAdditions.h"

plat::Date nb_previousDateBeforeDate(const plat::Calendar& calendar, plat::Date date, int hour, int minute)
{
    auto parts = calendar.components(date);
    int h = parts.hour.value_or(0);
    int m = parts.minute.value_or(0);
    if (h < hour || (h == hour && m < minute)) {
        plat::DateComponents oneDayBack;
        oneDayBack.day = -1;
        date = calendar.dateByAdding(oneDayBack, date);
        parts = calendar.components(date);
        h = parts.hour.value_or(0);
        m = parts.minute.value_or(0);
    }
    // Either part may be negative: from 14:05 to 13:50 it adds -1 hour and +45 minutes.
    plat::DateComponents difference;
    difference.hour = hour - h;
    difference.minute = minute - m;
    return calendar.dateByAdding(difference, date);
}
