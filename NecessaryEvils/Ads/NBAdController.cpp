/*
 * Configures the shared ad client once, in the constructor, and then turns a call for an ad into
 * at most one request. A call has to pass the time gate first; then the fresh place, weather and
 * screen values replace the client's earlier targeting, and the request goes out last.
 * `m_received` and `m_lastAdCall` carry the gate's state from one request to the next.
 */
#include "NecessaryEvils/Ads/NBAdController.h"

#include "AppShell/Launch/NBClientSettings.h"
#include "Locations/NBUserLocationsController.h"
#include "NecessaryEvils/Ads/NBAdMetadata.h"
#include "Platform/Services/AdClient.h"
#include "Platform/UI/ViewController.h"
#include "UIToolkit/NBBundleAdditions.h"

std::shared_ptr<NBAdController> NBAdController::create()
{
    return std::shared_ptr<NBAdController>(new NBAdController());
}

NBAdController::NBAdController()
    : m_adManager(plat::AdClient::sharedManager())
{
    m_adManager->setDebugLogging(false);
    m_adManager->setRequestURL(NBClientSettings::adRequestURL());
    // The app asks for every ad itself.
    m_adManager->setRefreshInterval(0.0);
    m_adManager->setPartnerId(NBClientSettings::adPartnerId());
    m_adManager->setTestMode(false);
    for (auto& [key, value] : NBClientSettings::adFixedPairs())
        m_adManager->setTargeting(key, std::move(value));
    m_adManager->setTargeting("appversion", "iOS" + nb_appVersion().value_or(""));
    m_adManager->setUserGestureRequired(true);
    m_adManager->setRequestsEnabled(NBClientSettings::usageReporting());
}

void NBAdController::getNewAdWithPrecipioRevenueShareType(int type, const std::shared_ptr<plat::ViewController>& onScreenViewController)
{
    // Both limits are strict: with the answer in, a call after 1.5 s is dropped and one after 2.5
    // s goes out; without it, 8 s is too soon and 10.5 s is enough.
    double age = plat::Date::now().timeIntervalSince(m_lastAdCall);
    if (!((m_received && age > MinimumSecondsAfterAnswer) || age > MaximumSecondsWaitingForAnswer))
        return;

    std::shared_ptr<NBUserLocation> location;
    if (m_userLocationsController) {
        location = m_userLocationsController->currentGeoLocation();
        if (!location)
            location = m_userLocationsController->activeUserLocation();
    }
    NBAdMetadata metadata(location, onScreenViewController.get());
    for (auto& [key, value] : metadata.targetingPairs()) {
        // The request's own postal-code field says what the "zip" pair says, its default word
        // included.
        if (key == "zip")
            m_adManager->setPostalCode(value);
        m_adManager->setTargeting(key, std::move(value));
    }
    m_adManager->setTargeting("brisquel", std::to_string(type));

    // Cleared before the request, so an answer reported from inside `requestAd()` is kept.
    m_received = false;
    m_adManager->requestAd();
    m_lastAdCall = plat::Date::now();
}
