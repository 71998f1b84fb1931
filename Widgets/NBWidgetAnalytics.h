#pragma once

#include <string>

/// The analytics both widgets set up and send, under the app's own property.
namespace NBWidgetAnalytics {

/// The app's property, after the analytics service's fixed prefix.
inline constexpr const char* PropertyId = "64051372-21";
inline constexpr const char* ButtonCategory = "ui_action";
inline constexpr const char* ButtonAction = "button_press";

/// The service's fixed property-id prefix: a setting (VELDRIN_ANALYTICS_PREFIX,
/// "analytics_property_prefix" in veldrin.conf), built in "UA-".
std::string trackingIdPrefix();
/// Where the hits go: a setting (VELDRIN_ANALYTICS_URL, "analytics_url"), by default the weather
/// service's analytics path "/batch".
std::string endpoint();

/// The shared client's tracker for the app's property, uncaught exceptions not reported, hits
/// dispatched every 60 s.
void setUp();
/// One button event ("ui_action", "button_press", `label`, no value) through the default
/// tracker.
void sendButtonEvent(const std::string& label);
/// Sends the waiting hits now.
void dispatch();

}
