#pragma once

#include "Platform/Foundation/PropertyList.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

/// The kinds of user-visible notification an app registers for, as bits.
namespace notificationType {
    inline constexpr unsigned None = 0;
    inline constexpr unsigned Badge = 1 << 0;
    inline constexpr unsigned Sound = 1 << 1;
    inline constexpr unsigned Alert = 1 << 2;
}

/// How the push client is started. The keys are configuration values (never logged, never
/// written to the record file).
struct PushConfig {
    bool inProduction { false };
    std::string developmentAppKey;
    std::string developmentAppSecret;
    std::string productionAppKey;
    std::string productionAppSecret;

    static PushConfig defaultConfig() { return {}; }
};

/// A notification's payload: the phone's dictionary ("aps" → "alert", "badge", "sound" ...).
using PushPayload = PropertyList::Dictionary;

/// Told about notifications. All calls arrive on the main queue, never inside the call that
/// caused them.
class PushNotificationDelegate {
public:
    virtual ~PushNotificationDelegate() = default;
    virtual void receivedForegroundNotification(const PushPayload&) { }
    virtual void receivedBackgroundNotification(const PushPayload&) { }
    /// The user opened the app from the notification (also when it launched the app).
    virtual void launchedFromNotification(const PushPayload&) { }
};

/// Told when the device's registration with the push service went through.
class PushRegistrationDelegate {
public:
    virtual ~PushRegistrationDelegate() = default;
    virtual void registrationSucceeded(const std::string& channelId, const std::string& deviceToken) { }
};

/// The outside push-notification service's client. There is no push service here: registration
/// succeeds locally, notifications are injected (the app script's `push JSON`, or tests), and
/// everything the client knows — start-up, notification types, the push switch, tags, badge,
/// registrations and each delivery — is recorded as JSON in the container
/// (`recordFile()`), so tests and scripts can check it.
///
/// - Push is on when the user switch is on (`setUserPushNotificationsEnabled`), else when its
///   default is (`setUserPushNotificationsEnabledByDefault`). The switch survives restarts.
/// - The device registers once the client has taken off with push on. `updateRegistration()`
///   registers again only when what the service would see (switch, types, tags) changed, and
///   each registration tells the registration delegate; so a delegate that updates the
///   registration from its callback does not loop.
/// - A notification injected before take-off launched the app: it is delivered as
///   `launchedFromNotification` once the client takes off. Afterwards the application state
///   decides: active → foreground, inactive (the user tapped it) → launched, background →
///   background. With push off a notification is not delivered (it is recorded as dropped).
///   A payload's "aps" → "badge" number becomes the badge.
///
/// Main thread only.
class PushClient : public std::enable_shared_from_this<PushClient> {
public:
    enum class ApplicationState { Active, Inactive, Background };

    static std::shared_ptr<PushClient> shared();
    /// Forgets the shared client; the next `shared()` starts afresh from the current container's
    /// record (tests).
    static void resetShared();

    ~PushClient();
    PushClient(const PushClient&) = delete;
    PushClient& operator=(const PushClient&) = delete;

    void takeOff(const PushConfig& config);
    bool hasTakenOff() const { return m_takenOff; }

    void setPushNotificationDelegate(std::weak_ptr<PushNotificationDelegate> delegate) { m_notificationDelegate = std::move(delegate); }
    void setRegistrationDelegate(std::weak_ptr<PushRegistrationDelegate> delegate) { m_registrationDelegate = std::move(delegate); }

    unsigned userNotificationTypes() const { return m_types; }
    void setUserNotificationTypes(unsigned types);

    bool userPushNotificationsEnabled() const { return m_userEnabled.value_or(m_enabledByDefault); }
    void setUserPushNotificationsEnabled(bool enabled);
    bool userPushNotificationsEnabledByDefault() const { return m_enabledByDefault; }
    void setUserPushNotificationsEnabledByDefault(bool enabled);

    /// The device's tags, in the order set, without repeats; each set replaces all earlier tags.
    const std::vector<std::string>& tags() const { return m_tags; }
    void setTags(std::vector<std::string> tags);
    void updateRegistration();

    /// The device's push channel once registered.
    const std::optional<std::string>& channelId() const { return m_channelId; }
    int registrationCount() const { return m_registrationCount; }

    std::int64_t badgeNumber() const { return m_badge; }
    void setBadgeNumber(std::int64_t badge);
    void resetBadge() { setBadgeNumber(0); }

    /// Where the application's state comes from (the app shell wires its application in);
    /// without a provider the app counts as active.
    void setApplicationStateProvider(std::function<ApplicationState()> provider) { m_stateProvider = std::move(provider); }

    /// A notification arriving now; delivered as described above.
    void receiveNotification(PushPayload payload);
    /// The same from JSON text (the app script's `push JSON`); false with `errorMessage` set when
    /// the text is not a payload (`payloadFromJSON`).
    bool receiveNotificationJSON(std::string_view json, std::string* errorMessage = nullptr);
    /// The payload JSON text gives: none, with `errorMessage` set, when the text is not a JSON
    /// object or nests too deep. Lets a script's `push` lines be checked before the script plays.
    static std::optional<PushPayload> payloadFromJSON(std::string_view json, std::string* errorMessage = nullptr);
    /// The user opened the app from a notification: `launchedFromNotification` (after take-off).
    void openNotification(PushPayload payload);

    /// `<container home>/Push/PushClient.json`.
    const std::filesystem::path& recordFile() const { return m_recordFile; }

private:
    explicit PushClient(std::filesystem::path recordFile);

    enum class Delivery { Foreground, Background, Launched };

    void deliver(Delivery kind, PushPayload payload);
    void registerIfNeeded();
    void loadRecord();
    /// Writes the record once the main queue's present work is done: the launch changes several
    /// settings in one go, and each write waits for the disk. A client going away writes what is
    /// still to be written.
    void writeRecord();
    void writeRecordNow();

    std::filesystem::path m_recordFile;
    bool m_recordWriteScheduled { false };
    // What the record file was last written with: the launch sets several settings to what they
    // already were.
    std::string m_writtenRecord;
    std::weak_ptr<PushNotificationDelegate> m_notificationDelegate;
    std::weak_ptr<PushRegistrationDelegate> m_registrationDelegate;
    std::function<ApplicationState()> m_stateProvider;

    bool m_takenOff { false };
    bool m_inProduction { false };
    bool m_hasAppKey { false };
    unsigned m_types { notificationType::None };
    std::optional<bool> m_userEnabled;
    bool m_enabledByDefault { false };
    std::vector<std::string> m_tags;
    std::optional<std::string> m_channelId;
    std::optional<std::string> m_registeredState; // what the service last saw
    int m_registrationCount { 0 };
    std::int64_t m_badge { 0 };
    std::vector<PushPayload> m_launchNotifications;
    struct Recorded {
        std::string kind;
        PushPayload payload;
    };
    std::vector<Recorded> m_deliveries;
};

}
