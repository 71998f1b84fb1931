/*
 * Turns an hour list into the weekday names and label sizes that the hourly layouts ask for.
 * `setHours` fills the names for both styles, `text` looks them up by section, and sizes are
 * measured on first request and kept by name. Names and sizes are renewed separately: a new hour
 * list leaves the sizes, and `forgetSizes` leaves the names.
 */
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastDayLabels.h"

#include "NBKit/Model/NBConditions.h"
#include "UIToolkit/NBDateUtilities.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastDayLabelView.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastHours.h"

#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/TextUtilities.h"

std::string NBHourlyForecastDayLabels::dayString(const NBHourlyForecastHours& hours, std::size_t section, std::size_t maximumStringLength)
{
    auto hour = hours.conditionsForIndexPath({ .item = 0, .section = section });
    if (!hour || !hour->dateTime())
        return "";
    // Uses the hour's own time zone, so the weekday is the one at the forecast's place.
    return NBDateUtilities::dayOfWeekStringFromDate(*hour->dateTime(), hour->timeZone(), maximumStringLength);
}

void NBHourlyForecastDayLabels::setHours(const NBHourlyForecastHours& hours)
{
    const auto locale = plat::Locale::current();
    m_texts.clear();
    for (std::size_t section = 0; section < hours.conditionsByDay().size(); ++section)
        m_texts.emplace_back(plat::uppercase(dayString(hours, section, 10), locale), plat::uppercase(dayString(hours, section, 3), locale));
}

const std::string& NBHourlyForecastDayLabels::text(std::size_t section, Style style) const
{
    // Gives the returned reference something that outlives the call when the section is past the
    // end.
    static const std::string none;
    if (section >= m_texts.size())
        return none;
    return style == Style::Graph ? m_texts[section].second : m_texts[section].first;
}

plat::Size NBHourlyForecastDayLabels::size(const std::string& text)
{
    auto found = m_sizes.find(text);
    if (found == m_sizes.end())
        found = m_sizes.emplace(text, NBHourlyForecastDayLabelView::sizeForDayString(text)).first;
    return found->second;
}

plat::Size NBHourlyForecastDayLabels::referenceSize(std::size_t section, Style style)
{
    // `this->` is needed because the local `size` hides the method. The dot's room is added to a
    // copy, so the kept size stays right for the strip: a name 17 points high is 22 in the graph.
    auto size = this->size(text(section, style));
    if (style == Style::Graph)
        size.height += NBHourlyForecastDayLabelView::DotRoom;
    return size;
}
