#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class NBAlert;
class NBCurrentConditions;
class NBForecastSummary;
class NBLocationManager;
class NBPrecipioForecast;
class NBServiceQueue;
class NBUserLocation;

/// A Today widget's weather for where the device is: what is stored for a location, and one
/// retrieval at a time of the services the widget shows — the minute forecast at the location's
/// exact coordinate (asked for wherever the device is: where it is not offered it brings nothing),
/// then the current conditions and the daily forecast when the widget wants them, then the alerts.
///
/// A retrieval brings what a widget shows of each service: its fresh result, else its stored
/// answer; for the minute forecast the stored answer only while it is current, or a relative
/// phrase such as "rain in 20 min" would read as news. A new retrieval cancels the one running,
/// as does the end of this object; a cancelled retrieval, and one for a location without a key,
/// calls nothing.
///
/// Made by `create`; the widget owns it. Main thread only.
class NBWidgetWeatherRetrieval : public std::enable_shared_from_this<NBWidgetWeatherRetrieval> {
public:
    /// What a widget shows beyond the minute forecast and the alerts.
    struct Contents {
        bool currentConditions { false };
        /// The days of the daily forecast; none for no daily forecast.
        std::optional<int> dailyForecastDays;
    };

    /// A location's weather as a widget shows it: each part null where there is none to show (or
    /// the widget did not ask for it).
    struct Weather {
        /// The newest observation.
        std::shared_ptr<const NBCurrentConditions> currentConditions;
        std::shared_ptr<const NBForecastSummary> forecastSummary;
        std::shared_ptr<const std::vector<NBAlert>> alerts;
        std::shared_ptr<const NBPrecipioForecast> precipioForecast;
    };

    using LocationHandler = std::function<void(const std::shared_ptr<NBUserLocation>& userLocation)>;
    using WeatherHandler = std::function<void(const Weather& weather)>;

    static std::shared_ptr<NBWidgetWeatherRetrieval> create(Contents contents);
    ~NBWidgetWeatherRetrieval();

    /// What is stored for `userLocation` now; nothing without a location or its key.
    Weather storedWeather(const NBUserLocation* userLocation) const;

    /// Looks the device up with `locationManager` and hands a found location to `onFound`. A
    /// failed lookup calls nothing, so the widget keeps what it shows; nor does a lookup that ends
    /// after this object.
    void lookUpCurrentLocation(NBLocationManager& locationManager, LocationHandler onFound);
    /// Cancels the retrieval running, then retrieves `userLocation`'s weather for `onWeather` (once,
    /// when every service has finished).
    void retrieve(const std::shared_ptr<NBUserLocation>& userLocation, WeatherHandler onWeather);
    void cancel();

    /// The services of the retrieval running or last finished; null before the first and after a
    /// cancel.
    const std::shared_ptr<NBServiceQueue>& serviceQueue() const { return m_serviceQueue; }

private:
    explicit NBWidgetWeatherRetrieval(Contents contents);

    Contents m_contents;
    std::shared_ptr<NBServiceQueue> m_serviceQueue;
};
