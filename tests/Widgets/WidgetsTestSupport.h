#pragma once

#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsDAO.h"
#include "NBKit/Model/NBAlert.h"
#include "NBKit/Model/NBCurrentConditions.h"
#include "NBKit/Model/NBForecastSummary.h"
#include "NBKit/Model/NBPrecipioForecast.h"
#include "NBKit/Services/NBNetworkService.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Location/LocationSimulator.h"
#include "Platform/Services/Analytics.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/WidgetHost.h"
#include "Widgets/NBLocationManager.h"
#include "tests/Locations/FakeWeatherLocations.h"
#include "tests/Locations/LocationsTestSupport.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veldrin::test {

/// Zurich as the weather service describes it, a GPS fix in the city and the query the fix makes.
inline const FakeWeatherLocations::Place Zurich { .key = "316622", .name = "Zurich", .latitude = 47.37, .longitude = 8.54, .country = "CH" };
inline constexpr plat::LocationCoordinate2D ZurichFix { 47.3769, 8.5417 };
inline const std::string ZurichQuery = "47.38,8.54";

/// A widget process's state for each test: its own container and result cache (LocationsTest),
/// a fresh analytics client, a fresh application with no delegate, the location simulator reset.
class WidgetsTest : public LocationsTest {
protected:
    void SetUp() override
    {
        LocationsTest::SetUp();
        plat::Locale::setPreferredLanguages({ "en" });
        plat::Analytics::resetShared();
        plat::Application::shared().resetForTesting();
    }
    void TearDown() override
    {
        if (host)
            host->tearDown();
        host.reset();
        plat::Application::shared().setDelegate(nullptr);
        plat::Application::shared().resetForTesting();
        plat::Analytics::resetShared();
        plat::Locale::resetConfiguration();
        LocationsTest::TearDown();
    }

    /// Launches the widget of `storyboard` in a host, as the executable does.
    void launch(const std::string& storyboard)
    {
        plat::Application::shared().resetForTesting();
        host = plat::WidgetHost::create({ .storyboardName = storyboard, .displayName = "Widget" });
        plat::Application::shared().setDelegate(host);
        plat::Application::shared().launch();
    }
    template<class Controller>
    std::shared_ptr<Controller> widget() const
    {
        return host ? std::dynamic_pointer_cast<Controller>(host->widgetViewController()) : nullptr;
    }

    /// Writes `record` where `service` finds its stored answer, already expired: a fetch goes to
    /// the network, and the stored answer is what is left when it fails.
    static void store(const NBNetworkService& service, const NBEntity& record)
    {
        service.dao()->create(record, service.cacheId(), plat::Date::distantPast());
    }

    /// Stores `userLocation` as the widget's last known location.
    static void storeLastKnownLocation(NBUserLocation userLocation)
    {
        NBUserLocationsDAO dao;
        dao.create(userLocation, NBLocationManager::LastKnownLocationId);
    }

    /// The hits the analytics client has taken, by hit type ("screenview", "event").
    static std::vector<plat::AnalyticsHit> hitsOfType(const std::string& type)
    {
        std::vector<plat::AnalyticsHit> hits;
        for (auto& hit : plat::Analytics::shared()->sentHits()) {
            if (hit.at(plat::analyticsField::HitType) == type)
                hits.push_back(hit);
        }
        return hits;
    }

    std::shared_ptr<plat::WidgetHost> host;
};

/// A temperature in both unit systems.
inline NBWeatherMeasurements temperature(std::optional<double> celsius)
{
    NBWeatherMeasurements measurements;
    measurements.setMetric(NBMeasurement::measurementWithValue(celsius, 17, "C"));
    measurements.setImperial(NBMeasurement::measurementWithValue(celsius ? std::optional(*celsius * 9 / 5 + 32) : std::nullopt, 18, "F"));
    return measurements;
}

inline NBCurrentConditions currentConditions(std::optional<double> celsius, int icon = 6, std::string text = "Mostly Cloudy")
{
    NBCurrentConditions conditions;
    conditions.setTemperature(temperature(celsius));
    conditions.setThermaraTemperature(temperature(celsius ? std::optional(*celsius - 2) : std::nullopt));
    conditions.setWeatherIcon(icon);
    conditions.setWeatherText(std::move(text));
    return conditions;
}

/// A forecast whose first day has these extremes (in °C) and day icon.
inline NBForecastSummary dailyForecast(std::optional<double> high, std::optional<double> low, int icon = 2)
{
    NBTemperatureRange range;
    range.setMaximum(NBMeasurement::measurementWithValue(high, 17, "C"));
    range.setMinimum(NBMeasurement::measurementWithValue(low, 17, "C"));
    NBHalfDayForecast day;
    day.setWeatherIcon(icon);
    NBDailyForecast today;
    today.setTemperature(range);
    today.setDay(day);
    NBForecastSummary summary;
    summary.setDailyForecasts({ today });
    return summary;
}

inline std::vector<NBAlert> alerts(int count)
{
    std::vector<NBAlert> list(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        list[static_cast<std::size_t>(i)].setAlertId(100 + i);
    return list;
}

/// A two-hour minute forecast starting at `start`: rain (type 1, threshold 2) from minute
/// `rainFrom` on, dry throughout when `rainFrom` is none.
inline NBPrecipioForecast minuteForecast(plat::Date start, std::optional<int> rainFrom, std::string phrase)
{
    std::vector<NBPrecipioMinute> minutes(120);
    for (int i = 0; i < 120; ++i) {
        auto& minute = minutes[static_cast<std::size_t>(i)];
        minute.setMinute(i);
        bool rains = rainFrom && i >= *rainFrom;
        minute.setPrecipitationType(rains ? 1 : 0);
        minute.setThreshold(rains ? 2 : 0);
        minute.setDateTime(plat::Date::fromTimeIntervalSince1970(start.timeIntervalSince1970() + 60.0 * i));
    }
    NBPrecipioForecast forecast;
    forecast.setIntervals(std::move(minutes));
    NBPrecipioSummary summary;
    forecast.setSummaries(rainFrom ? std::vector<NBPrecipioSummary> { summary, summary } : std::vector<NBPrecipioSummary> { summary });
    forecast.setPhrase(std::move(phrase));
    return forecast;
}

}
