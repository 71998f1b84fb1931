#include "Animations/NBTimeOfDayData.h"

#include "NBKit/Model/NBForecastSummary.h"

#include <cmath>

namespace {

double secondsOf(const std::optional<plat::Date>& date) { return date ? date->timeIntervalSince1970() : 0; }

}

NBTimeOfDayData::NBTimeOfDayData(const NBForecastSummary& summary, std::optional<double> latitude)
    : m_latitude(latitude)
{
    setForecastSummary(summary);
}

void NBTimeOfDayData::setForecastSummary(const NBForecastSummary& summary)
{
    const auto& days = summary.dailyForecasts();
    if (days.empty()) {
        m_locationCalendar.setTimeZone(plat::TimeZone::device());
        m_sunrise.reset();
        m_sunset.reset();
        m_moonPhase = 0;
        m_sunCourse = NBSunCourse::RisesOrSets;
        m_dayHasSunrise = m_dayHasSunset = false;
        return;
    }
    const NBDailyForecast& today = days.front();
    // A day without a zone leaves the calendar where it was (the device's at first).
    if (today.timeZone())
        m_locationCalendar.setTimeZone(*today.timeZone());
    m_sunrise = today.sun().rise();
    m_sunset = today.sun().set();
    m_moonPhase = today.moon().phase();
    m_sunCourse = nb_sunCourseForDay(today, m_latitude);
    m_dayHasSunrise = today.sun().rise().has_value();
    m_dayHasSunset = today.sun().set().has_value();
    // Read after today's sunset: the night runs to tomorrow's sunrise (a day without a sunset
    // has no evening).
    if (m_dayHasSunset && currentTime() > sunriseTime() && currentTime() >= sunsetTime() && days.size() >= 2)
        m_sunrise = days[1].sun().rise();
}

bool NBTimeOfDayData::isDay() const
{
    switch (m_sunCourse) {
    case NBSunCourse::NeverSets: return true;
    case NBSunCourse::NeverRises: return false;
    case NBSunCourse::RisesOrSets: break;
    }
    // An absent time is no 0 s here. The sun rises and does not set before the day is out (the
    // first days of midnight sun); or it sets and does not rise that day, or not the next (the
    // first days of polar night).
    if (m_dayHasSunrise && !m_dayHasSunset)
        return currentTime() >= sunriseTime();
    if (m_dayHasSunset && !m_sunrise)
        return currentTime() < sunsetTime();
    return currentTime() >= sunriseTime() && sunriseTime() < sunsetTime();
}

bool NBTimeOfDayData::isbetweenSunsetAndMidnight() const
{
    if (isDay())
        return false;
    auto dayOf = [&](double seconds) { return m_locationCalendar.components(plat::Date::fromTimeIntervalSince1970(seconds)).day; };
    auto sunsetDay = dayOf(sunsetTime());
    auto today = dayOf(currentTime());
    auto sunriseDay = dayOf(sunriseTime());
    return sunsetDay == today && today != sunriseDay;
}

double NBTimeOfDayData::currentTime() const { return plat::Date::now().timeIntervalSince1970(); }

double NBTimeOfDayData::sunriseTime() const { return secondsOf(m_sunrise); }

double NBTimeOfDayData::sunsetTime() const { return secondsOf(m_sunset); }

double NBTimeOfDayData::totalSeconds() const
{
    return isDay() ? sunsetTime() - sunriseTime() : sunriseTime() - sunsetTime();
}

double NBTimeOfDayData::secondsLeft() const
{
    return isDay() ? sunsetTime() - currentTime() : sunriseTime() - currentTime();
}

float NBTimeOfDayData::percentThrough() const
{
    auto span = static_cast<float>(std::fabs(sunriseTime() - sunsetTime()));
    if (span == 0)
        return 0;
    double now = currentTime();
    double fraction;
    if (isDay())
        fraction = (now - sunriseTime()) / span;
    else if (now > sunriseTime())
        fraction = (now - sunsetTime()) / span;
    else
        fraction = 1 - (sunriseTime() - now) / span;
    return static_cast<float>(fraction);
}
