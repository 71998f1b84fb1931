#pragma once

#include "NBKit/Refresh/NBRefreshableHelperDelegate.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastHours.h"

#include <functional>
#include <memory>

class NBHourlyForecastHoursLoader;
class NBUserLocation;
namespace plat {
class DispatchQueue;
}

/// The hourly card's data pass: the services a refresh asks for, the join of their answers off the
/// main thread, and the hour list on show. The card, its hour strip and its bar graph all read the
/// list from here; only a finished join replaces it.
///
/// Owned by the card. Main thread only; the join itself runs on the merge queue.
class NBHourlyForecastHoursFeed : public std::enable_shared_from_this<NBHourlyForecastHoursFeed> {
public:
    /// Called on the main queue once a join's hours are on show.
    using Installed = std::function<void()>;

    /// Joins on a global queue.
    static std::shared_ptr<NBHourlyForecastHoursFeed> create();

    NBHourlyForecastHoursFeed(const NBHourlyForecastHoursFeed&) = delete;
    NBHourlyForecastHoursFeed& operator=(const NBHourlyForecastHoursFeed&) = delete;

    /// The forecast of the next `duration` hours and the observed hours of `location`; none while
    /// the location has no key.
    static NBServiceList servicesForLocation(const NBUserLocation* location, int duration);

    /// Joins on `queue` from now on (tests).
    void setMergeQueue(std::shared_ptr<plat::DispatchQueue> queue);

    /// Joins the services' answers and installs the result, unless a later join installs first.
    /// Each service is judged by its own outcome: one that failed keeps the hours it gave before.
    /// A pass without services (no location key yet) has nothing to say and changes nothing.
    void servicesDidComplete(const NBServiceList& services, Installed installed);

    const NBHourlyForecastHours& hours() const { return m_hours; }

private:
    NBHourlyForecastHoursFeed();

    std::shared_ptr<NBHourlyForecastHoursLoader> m_loader;
    NBHourlyForecastHours m_hours;
};
