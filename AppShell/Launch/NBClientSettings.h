#pragma once

#include <string>

/// The identifiers the app gives the outside clients it starts at launch. Each is a setting with
/// a built-in default: the environment variable, else the key in "veldrin.conf" of the container.
/// They are secrets of the app's accounts: never log or show them.
namespace NBClientSettings {

/// The usage-analytics service's key (20 upper-case letters and digits);
/// VELDRIN_USAGE_ANALYTICS_KEY, "usage_analytics_key".
std::string usageAnalyticsKey();
/// The audience-measurement service's key (16 lower-case letters and digits, "-", 16 more);
/// VELDRIN_AUDIENCE_MEASUREMENT_KEY, "audience_measurement_key".
std::string audienceMeasurementKey();
/// The push service's production app key and secret (22 characters of the URL-safe base64
/// alphabet each); VELDRIN_PUSH_APP_KEY / "push_app_key", VELDRIN_PUSH_APP_SECRET /
/// "push_app_secret".
std::string pushAppKey();
std::string pushAppSecret();

}
