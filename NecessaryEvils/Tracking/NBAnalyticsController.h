#pragma once

#include "AppShell/Presentation/NBAnalyticsReporting.h"
#include "ViewControllers/ForecastCards/Daily/NBDailyForecastAnalytics.h"
#include "ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsAnalytics.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastAnalytics.h"
#include "ViewControllers/ForecastCards/Precipio/NBPrecipioAnalytics.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class NBUserLocationsController;
namespace plat {
class AnalyticsTracker;
}

/// The app's one screen-and-event tracker, over the platform's analytics client. A view
/// controller becomes a screen name by a fixed table keyed by its exact class name, adjusted by a
/// few rules that look at the screen's state; button presses go out as events of category
/// "ui_action" and action "button_press"; seven custom dimensions (2 to 8) are set once at launch
/// and travel with every later hit of the process.
///
/// Making it sets the platform client up: no report of uncaught exceptions, a batch every 60 s to
/// the configured endpoint, and usage reporting as the user set it (off: nothing is kept or
/// sent). The property id is a setting, never logged.
///
/// One per process, made by the composition root; the shell and the cards hold it only through
/// their interfaces (a test may subclass it to watch what its listener records). Main thread only.
class NBAnalyticsController : public NBAnalyticsReporting
    , public NBHourlyForecastAnalytics
    , public NBPrecipioAnalytics
    , public NBDailyDetailsAnalytics
    , public NBDailyForecastAnalytics {
public:
    static constexpr double DispatchInterval = 60.0;
    static constexpr const char* ButtonCategory = "ui_action";
    static constexpr const char* ButtonAction = "button_press";

    static std::shared_ptr<NBAnalyticsController> create();

    /// Read by the launch's dimensions (4 and 7); filled by the composition root.
    const std::shared_ptr<NBUserLocationsController>& userLocationsController() const { return m_userLocationsController; }
    void setUserLocationsController(std::shared_ptr<NBUserLocationsController> controller) { m_userLocationsController = std::move(controller); }

    /// The platform tracker of the app's property (the platform keeps it).
    std::shared_ptr<plat::AnalyticsTracker> tracker() const { return m_tracker.lock(); }
    /// Exact class name → screen name.
    const std::map<std::string, std::string>& screenNamesToViewControllers() const { return m_screenNames; }

    // Screen views.
    void captureScreenViewForViewController(const plat::ViewController& viewController) override;
    /// One screen view per controller, in order.
    virtual void captureScreenViewsForViewControllers(const std::vector<const plat::ViewController*>& viewControllers);
    /// The name a screen view of `viewController` carries, from its table name (none when its
    /// class is not in the table); none leaves the hit without a screen name.
    std::optional<std::string> adjustScreenName(std::optional<std::string> name, const plat::ViewController& viewController) const;

    // The launch's dimensions.
    void setupDefaults() override;
    /// Dimension 8 becomes "true"; nothing is sent by itself.
    virtual void precipioCircleCalledToAction();

    // Button events.
    void sendButtonPressWithLabel(const std::string& label);
    void skippedFirstLaunchTutorialAtPage(int page) override;
    void locationListVisibilityChanged() override;
    void numberOfDaysSelectorExpanded(bool expanded) override;
    void affiliateBrandingTapped() override;
    void contactSupportPressed() override;
    void rateAppTapped() override;
    void tourTapped() override;
    void shareTapped() override;
    void precipioCircleTapped() override;

protected:
    NBAnalyticsController();

private:
    void send(const std::string& label, std::optional<long> value);

    std::weak_ptr<plat::AnalyticsTracker> m_tracker;
    std::map<std::string, std::string> m_screenNames;
    std::shared_ptr<NBUserLocationsController> m_userLocationsController;
};
