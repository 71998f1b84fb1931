/*
 * Carries out the debug actions through collaborators that the constructor or the setters supply,
 * with null checks where they are used. Location lookups are asynchronous: the controller keeps
 * the running service or queue as a member so that a repeated action or the destructor can cancel
 * it, and the completion passes what was found to the locations controller. The refresh interval
 * takes another path, from an alert through the delegate callback and the text parser to the
 * refresh controller.
 */
#include "ViewControllers/Menu/NBDebugController.h"

#include "AppShell/Navigation/NBAnimationViewController.h"
#include "AppShell/Refresh/NBRefreshController.h"
#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "Locations/Preferences/NBUserPreferences.h"
#include "NBKit/Cache/NBCacheController.h"
#include "NBKit/Model/NBLocation.h"
#include "NBKit/Services/NBLocationService.h"
#include "NBKit/Services/NBServiceQueue.h"
#include "Platform/UI/TextField.h"
#include "ViewControllers/Menu/NBAnimationCycling.h"

#include <charconv>

namespace {

// The debug section's texts stay in English: only developers ever see them.
constexpr const char* debugAlertTitle = "Auto Refresh";
constexpr const char* debugAlertMessage = "Enter refresh interval in seconds:";
constexpr const char* debugAlertCancel = "Cancel";
constexpr const char* debugAlertOk = "Ok";

}

std::shared_ptr<NBDebugController> NBDebugController::create(std::shared_ptr<NBAnimationViewController> animationViewController,
    std::shared_ptr<NBCacheController> cacheController)
{
    // The constructor is private, out of make_shared's reach. Going through here also guarantees
    // shared ownership, which shared_from_this relies on below.
    return std::shared_ptr<NBDebugController>(new NBDebugController(std::move(animationViewController), std::move(cacheController)));
}

NBDebugController::NBDebugController(std::shared_ptr<NBAnimationViewController> animationViewController,
    std::shared_ptr<NBCacheController> cacheController)
    : m_animationViewController(std::move(animationViewController))
    , m_cacheController(std::move(cacheController))
{
}

// Cancels lookups still under way. Their handlers hold weak references, so one that runs later
// finds no controller and returns.
NBDebugController::~NBDebugController()
{
    if (m_locationService)
        m_locationService->cancel();
    if (m_serviceQueue)
        m_serviceQueue->cancelAllServices();
}

void NBDebugController::toggleCycleThroughAnimationMode()
{
    // The cast yields null both for a missing view and for one that cannot cycle, so either case
    // does nothing.
    if (auto scene = std::dynamic_pointer_cast<NBAnimationCycling>(m_animationViewController))
        scene->toggleAnimationCycleMode();
}

void NBDebugController::deleteCachedData()
{
    if (m_cacheController)
        m_cacheController->deleteAllCache();
}

void NBDebugController::invalidateCachedData()
{
    if (m_cacheController)
        m_cacheController->invalidateAllCache();
}

void NBDebugController::viewFirstLaunchOnNextLaunch()
{
    NBUserPreferences::sharedUserPreferences()->setHasSeenFirstLaunch(false);
}

void NBDebugController::changeCurrentGeoLocation()
{
    if (!m_userLocationsController)
        return;
    const auto saved = m_userLocationsController->savedLocations();
    if (saved.empty())
        return;
    // Checked on use, since the saved list may have shrunk since the last call. With three
    // locations, successive calls take 0, 1 and 2, and the index 3 then wraps to 0.
    if (m_mockGeolocationIndex >= saved.size())
        m_mockGeolocationIndex = 0;
    auto key = saved[m_mockGeolocationIndex]->key();
    // Advances before the answer is known, so a location whose lookup fails doesn't hold up the
    // next call.
    ++m_mockGeolocationIndex;
    if (m_locationService)
        m_locationService->cancel();
    m_locationService = NBLocationService::serviceWithLocationKey(key.value_or(""));
    // The controller owns the service, so a strong capture in its handler could keep both alive.
    std::weak_ptr<NBDebugController> weakSelf = shared_from_this();
    m_locationService->retrieveLocationWithCompletionHandler([weakSelf](const NBEntity& result, const std::optional<plat::Error>&) {
        auto self = weakSelf.lock();
        auto location = result.as<NBLocation>();
        if (!self || !location || !self->m_userLocationsController)
            return;
        auto userLocation = std::make_shared<NBUserLocation>();
        userLocation->setLocation(*location);
        self->m_userLocationsController->setCurrentGeoLocation(userLocation);
    });
}

void NBDebugController::createSamplingOfLocations()
{
    // Drops an earlier run, so that two queues don't save the same samples side by side.
    if (m_serviceQueue)
        m_serviceQueue->cancelAllServices();
    m_serviceQueue = NBServiceQueue::create();
    for (auto key : SampleLocationKeys)
        m_serviceQueue->addService(NBLocationService::serviceWithLocationKey(std::string(key)));
    std::weak_ptr<NBDebugController> weakSelf = shared_from_this();
    m_serviceQueue->setCompletionHandler([weakSelf](const std::vector<std::shared_ptr<NBNetworkService>>& services, const auto&) {
        auto self = weakSelf.lock();
        if (!self || !self->m_userLocationsController)
            return;
        // The services finish in any order; save in the order of the keys.
        for (auto key : SampleLocationKeys) {
            // Searches the finished services for the one with this key. If 337093 answers before
            // 2114054, 2114054 is still saved first.
            for (const auto& service : services) {
                auto lookup = std::dynamic_pointer_cast<NBLocationService>(service);
                if (!lookup || lookup->locationKey() != key)
                    continue;
                // A lookup without a location is passed over, and the remaining keys are still
                // saved.
                if (auto location = lookup->result().as<NBLocation>())
                    self->m_userLocationsController->userLocationWithLocation(*location, [](const auto&, const auto&) { });
            }
        }
    });
    m_serviceQueue->start();
}

void NBDebugController::changeAutoRefreshInterval()
{
    // Kept as a member because the button callback recognises its alert by address.
    m_autoRefreshAlert = plat::AlertView::create(debugAlertTitle, debugAlertMessage, weak_from_this(), debugAlertCancel, { debugAlertOk });
    m_autoRefreshAlert->setAlertViewStyle(plat::AlertView::Style::PlainTextInput);
    m_autoRefreshAlert->show();
}

std::optional<std::int64_t> NBDebugController::autoRefreshIntervalFromText(std::string_view text)
{
    // Trimmed by hand because from_chars accepts no leading blanks and stops at trailing ones,
    // which the end check below would refuse.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    std::int64_t seconds = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // The whole text must be consumed: "60" passes, while "60.5" stops at the point and is
    // refused. Digits too large for 64 bits come back as an error.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    // Both limits are accepted: 30 and 3600 pass, 29 and 3601 don't.
    if (seconds < MinimumAutoRefreshInterval || seconds > MaximumAutoRefreshInterval)
        return std::nullopt;
    return seconds;
}

void NBDebugController::clickedButtonAtIndex(plat::AlertView& alertView, long index)
{
    // Buttons are told apart by title, so Cancel ends here, as does a click from an alert other
    // than the latest.
    if (&alertView != m_autoRefreshAlert.get() || alertView.buttonTitleAtIndex(index) != debugAlertOk)
        return;
    auto field = alertView.textFieldAtIndex(0);
    // A missing text field counts as empty text and so leads to the refusal.
    auto seconds = autoRefreshIntervalFromText(field ? std::string_view(field->text()) : std::string_view());
    if (!seconds) {
        // Refused: the timer keeps its period, and the developer learns why.
        const long current = m_refreshController ? static_cast<long>(m_refreshController->autoRefreshInterval()) : 0;
        // Takes the prompt's place in the member and has no delegate, so its Ok doesn't come back
        // to this method. Another try starts with changeAutoRefreshInterval.
        m_autoRefreshAlert = plat::AlertView::create(debugAlertTitle,
            "Enter whole seconds from " + std::to_string(MinimumAutoRefreshInterval) + " to " + std::to_string(MaximumAutoRefreshInterval)
                + ". The interval stays at " + std::to_string(current) + " seconds.",
            {}, debugAlertOk);
        m_autoRefreshAlert->show();
        return;
    }
    if (m_refreshController)
        m_refreshController->setAutoRefreshInterval(static_cast<double>(*seconds), std::nullopt);
}

void NBDebugController::refreshLocations()
{
    if (!m_userLocationsController)
        return;
    std::vector<std::string> keys;
    for (const auto& location : m_userLocationsController->savedLocations()) {
        // Locations without a key can't be requested by key and are left out; the others keep
        // their order.
        if (auto key = location->key())
            keys.push_back(*key);
    }
    m_userLocationsController->refreshLocationsWithKeys(keys);
}
