#pragma once

/// What the daily card tells the app's analytics: the day-count picker opened or closed by its
/// toggle row. The composition root hands one in; without one nothing is sent. Main thread only.
class NBDailyForecastAnalytics {
public:
    virtual ~NBDailyForecastAnalytics() = default;
    virtual void numberOfDaysSelectorExpanded(bool expanded) = 0;
};
