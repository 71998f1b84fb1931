#pragma once

#include "Locations/NBFavoriteLocationRegistering.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Services/PushClient.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class NBAlert;
class NBAlertService;
class NBAlertsOverlayPresenting;
class NBUserLocationsController;

/// The alert view the push controller asks the user with: a title, a message, the cancel button
/// (index 0) and the other buttons (index 1 on).
struct NBAlertViewRequest {
    std::string title;
    std::string message;
    std::string cancelButtonTitle;
    std::vector<std::string> otherButtonTitles;
};

/// The app's side of the severe-weather push service. It registers the favourite location (the
/// first saved one) as the device's one tag, "cityId:<key>", and clears the tag when no location
/// is saved. When a notification arrives it fetches the favourite's current alerts and either
/// opens the alerts overlay at once (the app was opened from the notification) or first asks the
/// user in an alert view (the app was in the foreground). A notification without alerts to show
/// shows nothing.
///
/// Made once at start-up before the push client takes off; the start-up sequence makes it the
/// client's notification and registration delegate. Main thread only.
class NBPushNotificationsController : public NBFavoriteLocationRegistering
    , public plat::PushNotificationDelegate
    , public plat::PushRegistrationDelegate
    , public std::enable_shared_from_this<NBPushNotificationsController> {
public:
    static constexpr const char* TagFormatPrefix = "cityId:";

    using AlertsCompletionHandler = std::function<void(const std::shared_ptr<const std::vector<NBAlert>>& alerts, const std::optional<plat::Error>& error)>;
    /// Shows an alert view; the answer comes back through `alertViewClickedButtonAtIndex`.
    using AlertViewPresenter = std::function<void(const NBAlertViewRequest&)>;

    /// Attaches itself to the locations controller as its push controller. `pushClient` defaults
    /// to the shared client.
    static std::shared_ptr<NBPushNotificationsController> create(std::shared_ptr<NBUserLocationsController> userLocationsController,
        std::shared_ptr<plat::PushClient> pushClient = nullptr);
    ~NBPushNotificationsController() override;

    const std::shared_ptr<NBUserLocationsController>& userLocationsController() const { return m_userLocationsController; }
    const std::shared_ptr<plat::PushClient>& pushClient() const { return m_pushClient; }

    /// The presenter of the alerts overlay (held weakly). Setting it makes an alerts request that
    /// waited for it.
    std::shared_ptr<NBAlertsOverlayPresenting> presentationController() const { return m_presentationController.lock(); }
    void setPresentationController(std::weak_ptr<NBAlertsOverlayPresenting> presentationController);
    const AlertViewPresenter& alertViewPresenter() const { return m_alertViewPresenter; }
    void setAlertViewPresenter(AlertViewPresenter presenter) { m_alertViewPresenter = std::move(presenter); }
    /// The app's presenter: a modal alert view over the key window whose pressed button comes
    /// back to `controller` (held weakly) through `alertViewClickedButtonAtIndex`.
    static AlertViewPresenter modalAlertViewPresenter(std::weak_ptr<NBPushNotificationsController> controller);

    /// Sets the single tag of the favourite, or no tag without a favourite, and updates the
    /// device's registration.
    void updateFavoriteLocationForPushNotifications() override;
    /// Fetches the favourite's alerts for `completionHandler` (nothing without a favourite).
    void retreiveAlertsForFavoriteLocation();
    /// Makes the favourite active and presents its alerts overlay, when alerts were received.
    void showAlertsOverlay();
    /// Index 1 ("MoreInfo_Abbr14") opens the overlay with the alerts already fetched.
    void alertViewClickedButtonAtIndex(int buttonIndex);

    /// The alerts last received; none before and while a request runs.
    const std::shared_ptr<const std::vector<NBAlert>>& alerts() const { return m_alerts; }
    const std::shared_ptr<NBAlertService>& alertService() const { return m_alertService; }
    bool hasPendingAlertsToShow() const { return m_hasPendingAlertsToShow; }

    /// The text of a payload's "aps" → "alert": a string, or the "body" of a dictionary.
    static std::optional<std::string> alertText(const plat::PushPayload& payload);

    // plat::PushRegistrationDelegate
    void registrationSucceeded(const std::string& channelId, const std::string& deviceToken) override;
    // plat::PushNotificationDelegate
    void launchedFromNotification(const plat::PushPayload& payload) override;
    void receivedForegroundNotification(const plat::PushPayload& payload) override;
    void receivedBackgroundNotification(const plat::PushPayload&) override { }

private:
    NBPushNotificationsController(std::shared_ptr<NBUserLocationsController> userLocationsController, std::shared_ptr<plat::PushClient> pushClient);

    std::shared_ptr<NBUserLocationsController> m_userLocationsController;
    std::shared_ptr<plat::PushClient> m_pushClient;
    std::weak_ptr<NBAlertsOverlayPresenting> m_presentationController;
    AlertViewPresenter m_alertViewPresenter;
    std::shared_ptr<NBAlertService> m_alertService;
    std::shared_ptr<const std::vector<NBAlert>> m_alerts;
    AlertsCompletionHandler m_completionHandler;
    bool m_hasPendingAlertsToShow { false };
};
