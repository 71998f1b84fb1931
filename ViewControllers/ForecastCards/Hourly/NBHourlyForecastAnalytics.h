#pragma once

namespace plat {
class ViewController;
}

/// What the hourly card tells the app's analytics: a screen view when the user settles on an hour.
/// The screen's name comes from the card (`NBHourlyForecastViewController::analyticsScreenName`).
/// The composition root hands one in; without one nothing is sent. Main thread only.
class NBHourlyForecastAnalytics {
public:
    virtual ~NBHourlyForecastAnalytics() = default;
    virtual void captureScreenViewForViewController(const plat::ViewController& viewController) = 0;
};
