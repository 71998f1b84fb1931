#include "UIToolkit/NBCalendarAdditions.h"

bool dateIsSameDayAsDate(const plat::Calendar& calendar, plat::Date date, plat::Date other)
{
    // Year and month count too: the 5th of January is not the same day as the 5th of February.
    return calendar.isSameDay(date, other);
}

int timeOfDayInMinutes(const plat::Calendar& calendar, plat::Date date)
{
    auto components = calendar.components(date);
    return components.hour.value_or(0) * 60 + components.minute.value_or(0);
}
