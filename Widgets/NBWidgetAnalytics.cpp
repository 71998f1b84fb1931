/*
 * Wraps the shared analytics client for the widgets: setUp gives it a tracker and its dispatch
 * interval, sendButtonEvent sends through the default tracker, and dispatch sends what is still
 * waiting.
 */
#include "Widgets/NBWidgetAnalytics.h"

#include "NBKit/Services/NBServiceSettings.h"
#include "Platform/Services/Analytics.h"

namespace NBWidgetAnalytics {

std::string trackingIdPrefix()
{
    return NBServiceSettings::value("VELDRIN_ANALYTICS_PREFIX", "analytics_property_prefix", "UA-");
}

std::string endpoint()
{
    // The joined address is a temporary, but it lives until value has returned.
    return NBServiceSettings::value("VELDRIN_ANALYTICS_URL", "analytics_url", (NBServiceSettings::baseURL() + "/batch").c_str());
}

void setUp()
{
    auto analytics = plat::Analytics::shared();
    analytics->trackerWithTrackingId(trackingIdPrefix() + PropertyId);
    analytics->setTrackUncaughtExceptions(false);
    analytics->setDispatchInterval(60);
}

void sendButtonEvent(const std::string& label)
{
    // Without a default tracker the event is dropped silently.
    if (auto tracker = plat::Analytics::shared()->defaultTracker())
        tracker->send(plat::analyticsHit::event(ButtonCategory, ButtonAction, label));
}

void dispatch()
{
    plat::Analytics::shared()->dispatch();
}

}
