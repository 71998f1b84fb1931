#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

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

/// The app's identifier in the store, decimal digits; VELDRIN_STORE_APP_ID, "store_app_id".
std::string storeAppId();
/// The host of the store's pages; VELDRIN_STORE_HOST, "store_host".
std::string storeHost();
/// Where the support and feedback mail goes; VELDRIN_SUPPORT_MAIL_ADDRESS, "support_mail_address".
std::string supportMailAddress();
/// The root of the maker's mobile site, for the app's web pages, without a trailing "/";
/// VELDRIN_MOBILE_SITE_URL, "mobile_site_url"; the weather service's URL by default (the
/// stand-in serves the pages too).
std::string mobileSiteURL();

/// The device's mail account (its address); VELDRIN_MAIL_ACCOUNT, "mail_account". None when not
/// set, or set to "none": the device then cannot send mail.
std::optional<std::string> mailAccount();
/// How the network is found reachable: "auto" (by the machine's interfaces, the default),
/// "reachable" or "unreachable"; VELDRIN_REACHABILITY, "reachability".
std::string reachability();

/// Hands the two device settings above to the platform (the mail account and the reachability
/// mode); a value that is not understood is named in the log and changes nothing. Called once at
/// launch, before the first screen.
void applyDeviceSettings();

/// The screen-and-event analytics property the app reports under (the widgets' too), after the
/// service's fixed prefix; VELDRIN_ANALYTICS_PROPERTY_ID / "analytics_property_id" and
/// VELDRIN_ANALYTICS_PREFIX / "analytics_property_prefix".
std::string analyticsPropertyId();
std::string analyticsPropertyPrefix();
/// Where the analytics hits go: VELDRIN_ANALYTICS_URL / "analytics_url", by default the weather
/// service's "/batch". Never an outside host of its own.
std::string analyticsURL();
/// Whether the user lets the app report usage: VELDRIN_USAGE_REPORTING / "usage_reporting", "on"
/// (the default) or "off". Any other value reads as off, with a warning: an unclear answer is
/// not a yes.
bool usageReporting();

}

namespace NBClientSettings {

/// Where ad requests go: VELDRIN_AD_REQUEST_URL / "ad_request_url", by default the weather
/// service's "/upsteed/wap/adrequest". Never an outside host of its own.
std::string adRequestURL();
/// The ad network's publisher account (VELDRIN_AD_PARTNER_ID / "ad_partner_id", "91573") and the
/// bar's ad space (VELDRIN_AD_SPACE_ID / "ad_space_id", "471925").
std::string adPartnerId();
std::string adSpaceId();
/// The fixed targeting pairs "partner", "adtestkey" and "mynbx", in that order; each value is the
/// setting VELDRIN_AD_PAIR_<KEY> / "ad_pair_<key>", by default "iphoneapp7.0", "none" and
/// "mynbxDefault".
std::vector<std::pair<std::string, std::string>> adFixedPairs();
/// The root of the market partners' sites, for their logos and pages given as relative
/// addresses, without a trailing "/"; VELDRIN_PARTNER_SITE_URL / "partner_site_url", the weather
/// service's URL by default.
std::string partnerSiteURL();

}
