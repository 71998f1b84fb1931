/*
 * Builds made-up daily forecasts for the daily details tests and records the screen views the page
 * reports. Dates are counted in whole days from one fixed instant, so offset 6 means the same date
 * in a forecast list and in an expected layout model. The small measurement and wind helpers fill
 * a single day, single days are strung into lists, and the recorder stands in for the page's
 * analytics. The clock is not read, so the figures are the same on every run.
 */
#pragma once

#include "NBKit/Cache/NBEntity.h"
#include "NBKit/Model/NBForecastSummary.h"
#include "NBKit/Services/NBDailyForecastService.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/TimeZone.h"
#include "Platform/UI/ViewController.h"
#include "ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsAnalytics.h"
#include "ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsPagingViewController.h"
#include "ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsViewController.h"
#include "tests/ViewControllers/ForecastCards/NBForecastCardsTestSupport.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

/// "12/15 night slot 3 scroll 24" in test messages.
inline void PrintTo(const NBDailyDetailsViewControllerLayoutModel& model, std::ostream* os)
{
    // GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the global
    // namespace beside the model's type, outside `veldrin::test`. A missing month or day prints as
    // "-", a missing slot as "none".
    const auto& day = model.currentDay();
    *os << (day.month ? std::to_string(*day.month) : "-") << "/" << (day.day ? std::to_string(*day.day) : "-")
        << (model.currentHalfDayForecastType() ? " night" : " day") << " slot "
        << (model.selectionIndicatorPosition() ? std::to_string(*model.selectionIndicatorPosition()) : "none") << " scroll "
        << model.dataViewScrollOffset();
}

namespace veldrin::test {

/// 07:00 on Tuesday 9 December 2014 in Denver (GMT−7): the first forecast day below.
constexpr double DetailsFirstDay = 1418133600;
// A day is a plain 86400 seconds. That holds only because the zone used with it has a fixed
// offset: with daylight saving, some steps would miss 07:00.
constexpr double DetailsDay = 86400;

inline plat::TimeZone denver() { return plat::TimeZone::fixedOffset(-7 * 3600); }

inline NBMeasurement measured(double value, int unitType)
{
    return NBMeasurement::measurementWithValue(value, unitType, std::nullopt);
}

// Both unit systems come from the one figure, so they cannot disagree: 12 km/h is stored as 12 and
// as about 7.46 (12 / 1.609344). The compass text serves as both the localized and the English
// name, whatever the test's language.
inline NBWind wind(double kilometresPerHour, int degrees, std::string compass)
{
    NBWeatherMeasurements speed;
    speed.setMetric(measured(kilometresPerHour, 7));
    speed.setImperial(measured(kilometresPerHour / 1.609344, 9));
    NBDirection direction;
    direction.setDegrees(degrees);
    direction.setLocalizedText(compass);
    direction.setEnglish(compass);
    NBWind made;
    made.setSpeed(speed);
    made.setDirection(direction);
    return made;
}

/// A forecast day `day` days after `DetailsFirstDay`, every figure of both halves filled: by day
/// 40 % chance, 2.5 mm rain, no snow or ice, 30 % thunderstorm, 20 % cloud, wind 12 km/h NW gusting
/// 30; by night 75 % thunderstorm, 80 % cloud, wind 5 km/h S gusting 9; sun 07:10–16:38, moon
/// 13:05–01:40 of the next day, waxing gibbous; UV 3; 8°/-2° (feels 6°/-5°).
inline NBDailyForecast detailsDay(int day = 0, plat::TimeZone zone = denver())
{
    const double start = DetailsFirstDay + day * DetailsDay;
    // Hours count from 07:00, not from midnight: 10.0 / 60 gives 07:10, 9 + 38.0 / 60 gives 16:38,
    // and 18 + 40.0 / 60 passes midnight to 01:40. The `.0` matters, as integer division would
    // drop the minutes.
    auto at = [&](double hoursAfterSeven) { return plat::Date::fromTimeIntervalSince1970(start + hoursAfterSeven * 3600); };
    NBDailyForecast forecast;
    forecast.setDate(at(0));
    // The zone changes only how the instants read; the instants themselves stay put.
    forecast.setTimeZone(zone);
    // These figures do not depend on `day`, so every day of a list reads 8°/-2° and a test has to
    // tell days apart by date.
    NBTemperatureRange temperature;
    temperature.setMaximum(measured(8, 17));
    temperature.setMinimum(measured(-2, 17));
    forecast.setTemperature(temperature);
    NBTemperatureRange feels;
    feels.setMaximum(measured(6, 17));
    feels.setMinimum(measured(-5, 17));
    forecast.setThermaraTemperature(feels);
    NBSun sun;
    sun.setRise(at(10.0 / 60));
    sun.setSet(at(9 + 38.0 / 60));
    forecast.setSun(sun);
    NBMoon moon;
    moon.setRise(at(6 + 5.0 / 60));
    moon.setSet(at(18 + 40.0 / 60));
    moon.setPhaseCode("WaxingGibbous");
    forecast.setMoon(moon);
    NBAirQuality uv;
    uv.setName("UVIndex");
    uv.setAirQualityValue(3);
    forecast.setAirAndPollen({ uv });

    NBHalfDayForecast light;
    light.setWeatherIcon(4);
    light.setLongPhrase("Intervals of clouds and sunshine");
    light.setPrecipitationProbability(40);
    light.setThunderstormProbability(30);
    light.setCloudCover(20);
    light.setRain(measured(2.5, 3));
    light.setSnow(measured(0, 3));
    light.setIce(measured(0, 3));
    light.setWind(wind(12, 315, "NW"));
    light.setWindGust(wind(30, 315, "NW"));
    forecast.setDay(light);

    // All figures but the ice differ from the day half, so a view that reads the wrong half shows
    // it. Snow here has unit type 4 where the other amounts have 3, so the bare numbers are not
    // comparable.
    NBHalfDayForecast dark;
    dark.setWeatherIcon(38);
    dark.setLongPhrase("Thunderstorms late");
    dark.setPrecipitationProbability(80);
    dark.setThunderstormProbability(75);
    dark.setCloudCover(80);
    dark.setRain(measured(0, 3));
    dark.setSnow(measured(1.2, 4));
    dark.setIce(measured(0, 3));
    dark.setWind(wind(5, 180, "S"));
    dark.setWindGust(wind(9, 180, "S"));
    forecast.setNight(dark);
    return forecast;
}

/// `count` days from `firstDay` days after `DetailsFirstDay`.
inline std::vector<NBDailyForecast> detailsDays(int count, int firstDay = 0)
{
    // A count of zero gives an empty list, which tests use as an answer without days. A later
    // `firstDay` plays a refresh after midnight: (25, 1) starts on 10 December.
    std::vector<NBDailyForecast> days;
    for (int day = 0; day < count; ++day)
        days.push_back(detailsDay(firstDay + day));
    return days;
}

/// Month and day of `day` days after `DetailsFirstDay` (in Denver).
inline plat::DateComponents detailsDate(int day)
{
    auto all = plat::Calendar::gregorian(denver()).components(plat::Date::fromTimeIntervalSince1970(DetailsFirstDay + day * DetailsDay));
    // Only month and day are filled, so that the result can be compared with dates that carry
    // nothing else. Offset 6 gives 12/15, and offset 30 runs into the next year as 1/8.
    return { .month = all.month, .day = all.day };
}

/// Writes down each screen view: the pager's name, or a page's name with its selected item.
class RecordingDetailsAnalytics : public NBDailyDetailsAnalytics {
public:
    void captureScreenViewForViewController(const plat::ViewController& screen) override
    {
        // The selected item is read at the moment of the call, so the entry keeps the day shown
        // then, even if the page moves on. Other kinds of controller leave no entry.
        if (auto page = dynamic_cast<const NBDailyDetailsViewController*>(&screen))
            screenViews.push_back(std::string(NBDailyDetailsViewController::ScreenName) + " selected:" + std::to_string(page->selectedDayIndex()));
        else if (dynamic_cast<const NBDailyDetailsPagingViewController*>(&screen))
            screenViews.push_back(NBDailyDetailsPagingViewController::ScreenName);
    }
    std::vector<std::string> screenViews;
};

}
