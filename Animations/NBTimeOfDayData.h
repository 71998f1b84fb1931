#pragma once

#include "Animations/NBSunCourse.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"

#include <optional>

class NBForecastSummary;

/// The day-and-night model of one location, read from the first day of a daily forecast: the
/// sunrise that bounds the current day or night, that day's sunset and moon phase, and a calendar
/// in the location's time zone. It answers against the clock of the main run loop (`Date::now()`),
/// read afresh on every call, so its answers move with time while the stored dates stay those of
/// the last summary.
///
/// A small value made per use (the scene, the plain colour view, the side menu and the landing
/// card each make their own); nobody shares or observes it. Main thread only.
///
/// Far from the equator a day may lack a sunrise, a sunset or both: then the sun, not the clock,
/// decides. A day without either is all day (midnight sun) or all night (polar night) by the
/// place's latitude and the date; one with only a sunrise is day from the sunrise on, one with
/// only a sunset is day until the sunset.
///
/// Hazard: past sunset `isDay` stays true until a new summary is read (only reading a summary
/// moves the sunrise to the next morning), and `percentThrough` then runs past 1. Both are what
/// the callers expect.
class NBTimeOfDayData {
public:
    /// A calendar of the device's time zone, then `setForecastSummary`. `latitude` (degrees,
    /// north positive) tells midnight sun from polar night; without it the day's hours of sunshine
    /// do.
    explicit NBTimeOfDayData(const NBForecastSummary& summary, std::optional<double> latitude = std::nullopt);

    /// Replaces the stored dates from the summary's first day; after that day's sunset (with a
    /// second day present) the sunrise becomes the second day's. A summary without days leaves
    /// no dates, moon phase 0 and the calendar in the device's time zone.
    void setForecastSummary(const NBForecastSummary& summary);

    /// At or after the sunrise, and the stored sunrise before the stored sunset; on a day the sun
    /// does not both rise and set, whether it is up (see above).
    bool isDay() const;
    /// Night, the present day of the month is the sunset's and not the sunrise's.
    bool isbetweenSunsetAndMidnight() const;

    /// Seconds since 1970, now.
    double currentTime() const;
    /// The stored dates in seconds since 1970; an absent date reads as 0.
    double sunriseTime() const;
    double sunsetTime() const;
    /// The length of the current day (by day) or night.
    double totalSeconds() const;
    /// Seconds to the next change (sunset by day, sunrise by night); negative once passed.
    double secondsLeft() const;
    /// How far through the current day or night we are, not clamped; 0 when sunrise and sunset
    /// are the same instant (or both absent).
    float percentThrough() const;

    const std::optional<plat::Date>& sunrise() const { return m_sunrise; }
    void setSunrise(std::optional<plat::Date> sunrise) { m_sunrise = sunrise; }
    const std::optional<plat::Date>& sunset() const { return m_sunset; }
    void setSunset(std::optional<plat::Date> sunset) { m_sunset = sunset; }
    /// 0 to 7 from waning gibbous to full, -1 for an unknown phase code.
    int moonPhase() const { return m_moonPhase; }
    void setMoonPhase(int phase) { m_moonPhase = phase; }
    const plat::Calendar& locationCalendar() const { return m_locationCalendar; }
    void setLocationCalendar(plat::Calendar calendar) { m_locationCalendar = std::move(calendar); }
    /// How the sun goes on the summary's first day.
    NBSunCourse sunCourse() const { return m_sunCourse; }

private:
    std::optional<double> m_latitude;
    NBSunCourse m_sunCourse { NBSunCourse::RisesOrSets };
    // The first day's own rise and set, whatever became of `m_sunrise` after its sunset.
    bool m_dayHasSunrise { false };
    bool m_dayHasSunset { false };
    std::optional<plat::Date> m_sunrise;
    std::optional<plat::Date> m_sunset;
    int m_moonPhase { 0 };
    plat::Calendar m_locationCalendar { plat::Calendar::gregorian() };
};
