/*
 * Keeps the device's push tag in step with the favourite location and turns an arriving
 * notification into a fetch of that location's alerts. Both notification entry points store a
 * completion handler and then lead to `retreiveAlertsForFavoriteLocation`, at once or when a
 * presenter arrives. The handler fills `m_alerts`, which `showAlertsOverlay` requires before it
 * does anything. A launch goes straight from the fetch to the overlay, while a foreground
 * notification goes through an alert view whose button comes back by way of the delegate below.
 */
#include "AppShell/Services/NBPushNotificationsController.h"

#include "AppShell/Services/NBAlertsOverlayPresenting.h"
#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "NBKit/Model/NBAlert.h"
#include "NBKit/Services/NBAlertService.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/UI/AlertView.h"

namespace {

// Hands the button of the push's alert view back to the controller that asked the user.
class NBPushAlertViewDelegate final : public plat::AlertViewDelegate {
public:
    explicit NBPushAlertViewDelegate(std::weak_ptr<NBPushNotificationsController> controller)
        : m_controller(std::move(controller))
    {
    }
    void clickedButtonAtIndex(plat::AlertView&, long index) override
    {
        // The delegate can outlive the controller, so a press that comes after the controller has
        // gone does nothing.
        if (auto controller = m_controller.lock())
            controller->alertViewClickedButtonAtIndex(static_cast<int>(index));
    }

private:
    // Weak because the controller may store the presenter that owns this delegate; a strong
    // pointer would close a cycle and keep both alive.
    std::weak_ptr<NBPushNotificationsController> m_controller;
};

}

std::shared_ptr<NBPushNotificationsController> NBPushNotificationsController::create(
    std::shared_ptr<NBUserLocationsController> userLocationsController, std::shared_ptr<plat::PushClient> pushClient)
{
    // The constructor is private, so `std::make_shared` cannot reach it. A null `pushClient` is
    // replaced by the shared client here.
    auto controller = std::shared_ptr<NBPushNotificationsController>(new NBPushNotificationsController(
        std::move(userLocationsController), pushClient ? std::move(pushClient) : plat::PushClient::shared()));
    // Attaching needs a finished `shared_ptr`, so it happens here and not in the constructor.
    if (controller->m_userLocationsController)
        controller->m_userLocationsController->setPushNotificationsController(controller);
    return controller;
}

NBPushNotificationsController::NBPushNotificationsController(std::shared_ptr<NBUserLocationsController> userLocationsController,
    std::shared_ptr<plat::PushClient> pushClient)
    : m_userLocationsController(std::move(userLocationsController))
    , m_pushClient(std::move(pushClient))
{
}

NBPushNotificationsController::~NBPushNotificationsController()
{
    if (m_alertService)
        m_alertService->cancel();
}

void NBPushNotificationsController::setPresentationController(std::weak_ptr<NBAlertsOverlayPresenting> presentationController)
{
    m_presentationController = std::move(presentationController);
    // An empty or expired presenter leaves the request pending for a later call. The flag is
    // cleared before the fetch, so one waiting launch leads to one fetch.
    if (m_hasPendingAlertsToShow && m_presentationController.lock()) {
        m_hasPendingAlertsToShow = false;
        retreiveAlertsForFavoriteLocation();
    }
}

void NBPushNotificationsController::updateFavoriteLocationForPushNotifications()
{
    auto favorite = m_userLocationsController ? m_userLocationsController->favoriteUserLocation() : nullptr;
    // No favourite and a favourite without a key both end as `nullopt`, and so as an empty tag
    // list.
    auto key = favorite ? favorite->key() : std::nullopt;
    // Without a saved location the device must stop receiving the alerts of a location the user
    // removed.
    std::vector<std::string> tags;
    if (key)
        tags.push_back(TagFormatPrefix + *key);
    // The list is set even when empty, because that is what clears the old tag, and it is set
    // before the registration update. Key "123" gives the single tag "cityId:123".
    m_pushClient->setTags(std::move(tags));
    m_pushClient->updateRegistration();
}

void NBPushNotificationsController::registrationSucceeded(const std::string&, const std::string&)
{
    updateFavoriteLocationForPushNotifications();
}

void NBPushNotificationsController::launchedFromNotification(const plat::PushPayload&)
{
    std::weak_ptr<NBPushNotificationsController> weakSelf = weak_from_this();
    // The handler is stored in a member, so capturing a strong pointer to the controller would
    // make it own itself. A failed or empty answer returns early and leaves `m_alerts` null.
    m_completionHandler = [weakSelf](const std::shared_ptr<const std::vector<NBAlert>>& alerts, const std::optional<plat::Error>&) {
        auto self = weakSelf.lock();
        if (!self || !alerts || alerts->empty())
            return;
        self->m_alerts = alerts;
        self->showAlertsOverlay();
    };
    // The overlay needs a presenter, which may not be set yet at launch. The flag is a plain bool,
    // so several launches before that still lead to one fetch from `setPresentationController`.
    if (presentationController())
        retreiveAlertsForFavoriteLocation();
    else
        m_hasPendingAlertsToShow = true;
}

void NBPushNotificationsController::receivedForegroundNotification(const plat::PushPayload& payload)
{
    // Copied into the handler, since the payload reference need not outlive this call. A payload
    // without text gives an empty message, and the user is still asked.
    auto message = alertText(payload).value_or("");
    std::weak_ptr<NBPushNotificationsController> weakSelf = weak_from_this();
    m_completionHandler = [weakSelf, message](const std::shared_ptr<const std::vector<NBAlert>>& alerts, const std::optional<plat::Error>&) {
        auto self = weakSelf.lock();
        if (!self || !alerts || alerts->empty())
            return;
        self->m_alerts = alerts;
        // The alerts are stored before the user is asked, so the button at index 1 can open the
        // overlay without another fetch. Without an alert view presenter they are only stored.
        if (self->m_alertViewPresenter) {
            self->m_alertViewPresenter({ plat::resources::localizedString("SevereWeatherWarning"), message,
                plat::resources::localizedString("Dismiss"), { plat::resources::localizedString("MoreInfo_Abbr14") } });
        }
    };
    retreiveAlertsForFavoriteLocation();
}

void NBPushNotificationsController::retreiveAlertsForFavoriteLocation()
{
    // Cleared before the new request, so a button pressed in an older alert view meanwhile finds
    // no alerts and opens nothing.
    m_alerts = nullptr;
    if (m_alertService) {
        m_alertService->cancel();
        m_alertService = nullptr;
    }
    auto favorite = m_userLocationsController ? m_userLocationsController->favoriteUserLocation() : nullptr;
    // Leaves without calling the handler; `m_alerts` and `m_alertService` are already null by now.
    if (!favorite || !favorite->key())
        return;
    auto service = NBAlertService::serviceWithLocationKey(*favorite->key());
    // Kept so that the next request or the destructor can cancel this one.
    m_alertService = service;
    // The block belongs to the notification that asked: a later notification replaces it.
    auto completionHandler = m_completionHandler;
    service->retrieveAlertsWithCompletionHandler([completionHandler](const NBEntity& result, const std::optional<plat::Error>& error) {
        if (completionHandler)
            completionHandler(result.as<std::vector<NBAlert>>(), error);
    });
}

void NBPushNotificationsController::showAlertsOverlay()
{
    if (!m_alerts || !m_userLocationsController)
        return;
    auto favorite = m_userLocationsController->favoriteUserLocation();
    if (!favorite)
        return;
    // The favourite becomes the active location before the overlay is presented, and does so even
    // when no presenter is set.
    m_userLocationsController->setActiveUserLocation(favorite);
    if (auto presenter = presentationController())
        presenter->presentAlertsOverlay(favorite, NBAlertsOverlayPresenting::PresentationTypeFromBottom, NBAlertsOverlayPresenting::OptionStopAnimations);
}

void NBPushNotificationsController::alertViewClickedButtonAtIndex(int buttonIndex)
{
    if (buttonIndex == 1)
        showAlertsOverlay();
}

NBPushNotificationsController::AlertViewPresenter NBPushNotificationsController::modalAlertViewPresenter(
    std::weak_ptr<NBPushNotificationsController> controller)
{
    // The alert view holds its delegate weakly: the presenter keeps the one delegate of its alerts.
    auto delegate = std::make_shared<NBPushAlertViewDelegate>(std::move(controller));
    return [delegate](const NBAlertViewRequest& request) {
        plat::AlertView::create(request.title, request.message, delegate, request.cancelButtonTitle, request.otherButtonTitles)->show();
    };
}

std::optional<std::string> NBPushNotificationsController::alertText(const plat::PushPayload& payload)
{
    auto aps = payload.find("aps");
    if (aps == payload.end())
        return std::nullopt;
    auto* alert = aps->second.find("alert");
    if (!alert)
        return std::nullopt;
    // Both shapes of "alert" are accepted: "Storm" and {"body": "Storm"} each give "Storm". A
    // dictionary without a text body gives `nullopt`.
    if (auto* text = alert->asString())
        return *text;
    if (auto* body = alert->find("body"); body && body->asString())
        return *body->asString();
    return std::nullopt;
}
