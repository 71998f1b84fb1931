/*
 * Looks up the app's launch settings, each function asking `NBServiceSettings::value` with an
 * environment name, a file key and a fallback, and keeping no copy of its own. Several addresses
 * are built from the weather service's base URL when they are not set. `applyDeviceSettings` is
 * the one function here that acts on what it reads: it passes the mail account and the network
 * mode on to the platform.
 */
#include "AppShell/Launch/NBClientSettings.h"

#include "NBKit/Services/NBServiceSettings.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Net/Reachability.h"
#include "Platform/UI/Device.h"
#include "Platform/UI/MailComposeViewController.h"

namespace NBClientSettings {

std::string usageAnalyticsKey()
{
    return NBServiceSettings::value("VELDRIN_USAGE_ANALYTICS_KEY", "usage_analytics_key", "K7QX2M9TB4RD8ZP3WN6C");
}

std::string audienceMeasurementKey()
{
    return NBServiceSettings::value("VELDRIN_AUDIENCE_MEASUREMENT_KEY", "audience_measurement_key", "q4w8e2r6t1y5u9i3-o7p2a6s0d4f8g1h5");
}

std::string pushAppKey()
{
    return NBServiceSettings::value("VELDRIN_PUSH_APP_KEY", "push_app_key", "bX3k9_QpL2vN8-ZrT5wYcA");
}

std::string pushAppSecret()
{
    return NBServiceSettings::value("VELDRIN_PUSH_APP_SECRET", "push_app_secret", "Hn7-Vd2sKq9_Jm4xPw6BtE");
}

std::string storeAppId()
{
    return NBServiceSettings::value("VELDRIN_STORE_APP_ID", "store_app_id", "918272645");
}

std::string storeHost()
{
    return NBServiceSettings::value("VELDRIN_STORE_HOST", "store_host", "itunes.apple.com");
}

std::string supportMailAddress()
{
    return NBServiceSettings::value("VELDRIN_SUPPORT_MAIL_ADDRESS", "support_mail_address", "iphonesupport@nimbrix.com");
}

std::string mobileSiteURL()
{
    std::string url = NBServiceSettings::value("VELDRIN_MOBILE_SITE_URL", "mobile_site_url", "");
    if (url.empty())
        return NBServiceSettings::baseURL();
    // Callers can append a path that begins with "/": a value ending in "/m//" comes out ending in
    // "/m". On a value made only of slashes the loop stops once the string is empty.
    while (url.ends_with('/'))
        url.pop_back();
    return url;
}

std::optional<std::string> mailAccount()
{
    std::string account = NBServiceSettings::value("VELDRIN_MAIL_ACCOUNT", "mail_account", "");
    // The match on "none" is exact, so "None" counts as an account here and is left to the address
    // check in `applyDeviceSettings`.
    if (account.empty() || account == "none")
        return std::nullopt;
    return account;
}

std::string reachability()
{
    return NBServiceSettings::value("VELDRIN_REACHABILITY", "reachability", "auto");
}

void applyDeviceSettings()
{
    if (auto account = mailAccount()) {
        if (plat::MailComposeViewController::isValidAddress(*account)) {
            // The configuration is copied, changed in one field and handed back whole, so the
            // device's other settings keep their values.
            auto configuration = plat::Device::current().configuration();
            configuration.hasMailAccount = true;
            plat::Device::configure(configuration);
            plat::MailComposeViewController::setSenderAddress(*account);
        } else {
            plat::log::warning("the mail_account setting is not a mail address; the device has no mail account");
        }
    }
    const std::string mode = reachability();
    // An unknown mode skips `setMode`, so the mode already in force stays.
    if (auto parsed = plat::Reachability::parseMode(mode))
        plat::Reachability::setMode(*parsed);
    else
        plat::log::warning("the reachability setting must be auto, reachable or unreachable, not \"" + mode + "\"");
}

std::string analyticsPropertyId()
{
    return NBServiceSettings::value("VELDRIN_ANALYTICS_PROPERTY_ID", "analytics_property_id", "64051372-21");
}

std::string analyticsPropertyPrefix()
{
    return NBServiceSettings::value("VELDRIN_ANALYTICS_PREFIX", "analytics_property_prefix", "UA-");
}

std::string analyticsURL()
{
    // The joined default is a temporary that lives until the end of this full expression. Its
    // `c_str()` is therefore valid during the call, but would dangle if it were kept in a variable
    // first.
    return NBServiceSettings::value("VELDRIN_ANALYTICS_URL", "analytics_url", (NBServiceSettings::baseURL() + "/batch").c_str());
}

bool usageReporting()
{
    std::string value = NBServiceSettings::value("VELDRIN_USAGE_REPORTING", "usage_reporting", "on");
    if (value == "on")
        return true;
    // "off" gives false quietly, while "ON" or "true" gives false with the warning, as the
    // comparison is exact.
    if (value != "off")
        plat::log::warning("usage_reporting is \"" + value + "\", not on or off: usage reporting stays off");
    return false;
}

}

namespace NBClientSettings {

std::string adRequestURL()
{
    return NBServiceSettings::value("VELDRIN_AD_REQUEST_URL", "ad_request_url", (NBServiceSettings::baseURL() + "/upsteed/wap/adrequest").c_str());
}

std::string adPartnerId()
{
    return NBServiceSettings::value("VELDRIN_AD_PARTNER_ID", "ad_partner_id", "91573");
}

std::string adSpaceId()
{
    return NBServiceSettings::value("VELDRIN_AD_SPACE_ID", "ad_space_id", "471925");
}

std::vector<std::pair<std::string, std::string>> adFixedPairs()
{
    // Settings can change the values only; the keys and their order are fixed here.
    return {
        { "partner", NBServiceSettings::value("VELDRIN_AD_PAIR_PARTNER", "ad_pair_partner", "iphoneapp7.0") },
        { "adtestkey", NBServiceSettings::value("VELDRIN_AD_PAIR_ADTESTKEY", "ad_pair_adtestkey", "none") },
        { "mynbx", NBServiceSettings::value("VELDRIN_AD_PAIR_MYNBX", "ad_pair_mynbx", "mynbxDefault") },
    };
}

std::string partnerSiteURL()
{
    std::string url = NBServiceSettings::value("VELDRIN_PARTNER_SITE_URL", "partner_site_url", "");
    // The fallback is put in before the trimming, so a trailing "/" on the base URL goes too.
    if (url.empty())
        url = NBServiceSettings::baseURL();
    // `back()` must not be called on an empty string, which is what a value of "/" becomes after
    // one pass.
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}

}
