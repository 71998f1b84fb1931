#pragma once

#include "Platform/Services/UI/TrackedViewController.h"
#include "Platform/UI/WidgetProviding.h"
#include "Widgets/NBPrecipioWidgetViewDelegate.h"
#include "Widgets/NBWidgetWeatherRetrieval.h"

#include <memory>
#include <vector>

class NBAlert;
class NBLocationManager;
class NBPrecipioWidgetView;
class NBServiceQueue;
class NBUserLocation;
namespace plat {
class ImageView;
class Label;
class LayoutConstraint;
}

/// PrecipioWidget's principal controller: the place name, an alert flag and the
/// minute-precipitation panel, always shown, in a widget 90 points high.
///
/// The device is looked up once when the view loads; on success the minute forecast at the exact
/// fix and then the alerts are fetched. Every appearance shows the stored data at once (a stored
/// minute forecast only while it is still current). A touch on the panel sends one analytics
/// event and opens "NimbrixApp://precipio". It does not answer the system's update request.
///
/// Made by the storyboard `StoryboardName`; the panel sits under the name by six constraints
/// that the layout reads. Main thread only.
class NBPrecipioTodayViewController final : public plat::TrackedViewController
    , public plat::WidgetProviding
    , public NBPrecipioWidgetViewDelegate {
public:
    static constexpr const char* StoryboardName = "PrecipioWidget";
    static constexpr const char* ScreenName = "Widget - Precipio";
    static constexpr const char* PanelEventLabel = "Widget Tap - Precipio";
    static constexpr const char* PrecipioURL = "NimbrixApp://precipio";
    static constexpr double WidgetHeight = 90;
    static constexpr double LocationLabelHeight = 32;

    static void registerStoryboard();

    NBPrecipioTodayViewController();
    /// Sends the waiting analytics hits.
    ~NBPrecipioTodayViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillLayoutSubviews() override;

    void loadCachedData();
    void retrieveWeatherData();
    void configureForUserLocation(const NBUserLocation* userLocation);
    void configureForAlerts(const std::vector<NBAlert>* alerts);
    void configureForWeather(const NBWidgetWeatherRetrieval::Weather& weather);

    void precipioWidgetViewWasPressed(NBPrecipioWidgetView& view) override;

    const std::shared_ptr<plat::Label>& locationLabel() const { return m_locationLabel; }
    const std::shared_ptr<plat::ImageView>& alertIconImageView() const { return m_alertIconImageView; }
    const std::shared_ptr<NBPrecipioWidgetView>& precipioWidgetView() const { return m_precipioWidgetView; }
    const std::shared_ptr<NBUserLocation>& userLocation() const { return m_userLocation; }
    const std::shared_ptr<NBLocationManager>& locationManager() const { return m_locationManager; }
    std::shared_ptr<NBServiceQueue> serviceQueue() const;
    /// The six constraints that place the panel, in the order they were added.
    const std::vector<std::shared_ptr<plat::LayoutConstraint>>& panelConstraints() const { return m_panelConstraints; }

private:
    std::shared_ptr<plat::Label> m_locationLabel;
    std::shared_ptr<plat::ImageView> m_alertIconImageView;
    std::shared_ptr<NBPrecipioWidgetView> m_precipioWidgetView;
    std::shared_ptr<NBUserLocation> m_userLocation;
    std::shared_ptr<NBLocationManager> m_locationManager;
    std::shared_ptr<NBWidgetWeatherRetrieval> m_weatherRetrieval;
    std::vector<std::shared_ptr<plat::LayoutConstraint>> m_panelConstraints;
};
