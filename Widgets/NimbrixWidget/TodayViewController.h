#pragma once

#include "Platform/Services/UI/TrackedViewController.h"
#include "Platform/UI/WidgetProviding.h"
#include "Widgets/NBPrecipioWidgetViewDelegate.h"
#include "Widgets/NBWidgetWeatherRetrieval.h"

#include <memory>
#include <vector>

class NBAlert;
class NBCurrentConditions;
class NBForecastSummary;
class NBLocationManager;
class NBPrecipioForecast;
class NBPrecipioWidgetView;
class NBServiceQueue;
class NBUserLocation;
namespace plat {
class Button;
class ImageView;
class Label;
class LayoutConstraint;
class View;
}

/// NimbrixWidget's principal controller: for the device's position, the place name, an alert
/// flag, the current temperature with its small raised unit, "Thermara®: …", the weather icon
/// and text, today's icon with its high and low, and the minute-precipitation panel in a row that
/// opens (60 points) only when precipitation is expected.
///
/// Every appearance shows the stored data of the last known location at once, then looks the
/// device up and, on success, fetches the minute forecast at the exact fix, current conditions,
/// 10 days and the alerts, in that order, showing each service's fresh answer (or its stored one
/// when the fetch failed; a stored minute forecast only while it is still current). The button
/// opens "NimbrixApp://currentLocation" after one analytics event; the panel opens
/// "NimbrixApp://precipio" without one.
///
/// Made by the storyboard `StoryboardName` (registered with `registerStoryboard`); its view is
/// laid out in code when it loads. Main thread only.
class TodayViewController final : public plat::TrackedViewController
    , public plat::WidgetProviding
    , public NBPrecipioWidgetViewDelegate {
public:
    static constexpr const char* StoryboardName = "NimbrixWidget";
    static constexpr const char* ScreenName = "Widget - Today with Precipio";
    static constexpr const char* CurrentLocationURL = "NimbrixApp://currentLocation";
    static constexpr const char* PrecipioURL = "NimbrixApp://precipio";
    static constexpr const char* ButtonEventLabel = "Widget Tap - Landing Screen";
    /// The height of the conditions above the panel row.
    static constexpr double ConditionsHeight = 130;
    static constexpr double PanelRowHeight = 60;
    static constexpr double OpenLineAlpha = 0.25;
    static constexpr double LineFadeDuration = 0.4;
    static constexpr int DailyForecastDays = 10;

    static void registerStoryboard();

    TodayViewController();
    /// Sends the waiting analytics hits.
    ~TodayViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillLayoutSubviews() override;

    bool respondsToWidgetPerformUpdate() const override { return true; }
    /// Answers new data at once.
    void widgetPerformUpdate(UpdateCompletion completion) override;

    void loadCachedData();
    void startNBService();
    void configureForUserLocation(const NBUserLocation* userLocation);
    void configureForCurrentConditions(const NBCurrentConditions* currentConditions);
    void configureForDailyForecast(const NBForecastSummary* forecastSummary);
    void configureForAlerts(const std::vector<NBAlert>* alerts);
    void configureForPrecipioView(const NBPrecipioForecast* forecast);
    void configureForRetrievedWeather(const NBWidgetWeatherRetrieval::Weather& weather);

    void goToNBApp();
    void precipioWidgetViewWasPressed(NBPrecipioWidgetView& view) override;

    const std::shared_ptr<plat::Label>& locationLabel() const { return m_locationLabel; }
    const std::shared_ptr<plat::View>& precipioViewFrame() const { return m_precipioViewFrame; }
    const std::shared_ptr<plat::View>& precipioLine() const { return m_precipioLine; }
    const std::shared_ptr<plat::LayoutConstraint>& precipioVerticalHeightConstraint() const { return m_precipioVerticalHeightConstraint; }
    const std::shared_ptr<plat::ImageView>& weatherIconImageView() const { return m_weatherIconImageView; }
    const std::shared_ptr<plat::ImageView>& alertIconImageView() const { return m_alertIconImageView; }
    const std::shared_ptr<plat::Label>& currentTempLabel() const { return m_currentTempLabel; }
    const std::shared_ptr<plat::Label>& thermaraTempLabel() const { return m_thermaraTempLabel; }
    const std::shared_ptr<plat::Label>& weatherTextLabel() const { return m_weatherTextLabel; }
    const std::shared_ptr<plat::Label>& day1Label() const { return m_day1Label; }
    const std::shared_ptr<plat::ImageView>& day1WeatherIconImageView() const { return m_day1WeatherIconImageView; }
    const std::shared_ptr<plat::Label>& day1HighsLows() const { return m_day1HighsLows; }
    const std::shared_ptr<plat::Button>& goToAppButton() const { return m_goToAppButton; }
    const std::shared_ptr<NBPrecipioWidgetView>& precipioWidgetView() const { return m_precipioWidgetView; }
    std::shared_ptr<NBServiceQueue> serviceQueue() const;
    const std::shared_ptr<NBUserLocation>& currentLocation() const { return m_currentLocation; }
    const std::shared_ptr<NBLocationManager>& locationManager() const { return m_locationManager; }

private:
    std::shared_ptr<plat::Label> m_locationLabel;
    std::shared_ptr<plat::View> m_precipioViewFrame;
    std::shared_ptr<plat::View> m_precipioLine;
    std::shared_ptr<plat::LayoutConstraint> m_precipioVerticalHeightConstraint;
    std::shared_ptr<plat::ImageView> m_weatherIconImageView;
    std::shared_ptr<plat::ImageView> m_alertIconImageView;
    std::shared_ptr<plat::Label> m_currentTempLabel;
    std::shared_ptr<plat::Label> m_thermaraTempLabel;
    std::shared_ptr<plat::Label> m_weatherTextLabel;
    std::shared_ptr<plat::Label> m_day1Label;
    std::shared_ptr<plat::ImageView> m_day1WeatherIconImageView;
    std::shared_ptr<plat::Label> m_day1HighsLows;
    std::shared_ptr<plat::Button> m_goToAppButton;
    std::shared_ptr<plat::ImageView> m_chevronImageView;
    std::shared_ptr<NBPrecipioWidgetView> m_precipioWidgetView;
    std::shared_ptr<NBWidgetWeatherRetrieval> m_weatherRetrieval;
    std::shared_ptr<NBUserLocation> m_currentLocation;
    std::shared_ptr<NBLocationManager> m_locationManager;
};
