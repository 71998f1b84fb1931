#pragma once

#include "Platform/Foundation/ObserverToken.h"
#include "Platform/UI/AlertView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class Plauditor;
namespace plat {
class UserDefaults;
class ViewController;
}

/// Hears what the rating prompt did. Every method is optional; none is set in the app.
class PlauditorDelegate {
public:
    virtual ~PlauditorDelegate() = default;
    virtual void plauditorDidDisplayAlert(Plauditor&) { }
    virtual void plauditorDidDeclineToRate(Plauditor&) { }
    virtual void plauditorDidOptToRate(Plauditor&) { }
    virtual void plauditorDidOptToSendFeedback(Plauditor&) { }
};

/// The rating prompt. It counts launches per build of the app in the standard user defaults and,
/// once enough time and launches have passed and the network is reachable, asks the user — "Back
/// to the app!" (never again for this build), "Yes, rate it now!" (the store page) or "No, send
/// feedback" (a support mail). The side menu and the settings screen show the same alert at once
/// (`forceShowPrompt`) or go straight to the mail (`sendFeedback`).
///
/// Threads: counting, the condition test and the network test run on the global queue of
/// background priority (`appLaunched`); only the alert goes back to the main queue. Counting is
/// serialised, so launches counted from several queues at once are all kept. Everything else —
/// the alert, its buttons, the store page, the mail — runs on the main thread.
///
/// The network test reads the reachability flags and sends nothing. The version counts as rated
/// after "Yes, rate it now!", or once a feedback mail was really sent or saved.
class Plauditor final : public plat::AlertViewDelegate, public std::enable_shared_from_this<Plauditor> {
public:
    static constexpr const char* CurrentVersionKey = "kPlauditorCurrentVersion";
    static constexpr const char* FirstUseDateKey = "kPlauditorFirstUseDate";
    static constexpr const char* UseCountKey = "kPlauditorUseCount";
    static constexpr const char* SignificantEventCountKey = "kPlauditorSignificantEventCount";
    static constexpr const char* RatedCurrentVersionKey = "kPlauditorRatedCurrentVersion";
    static constexpr const char* DeclinedToRateKey = "kPlauditorDeclinedToRate";
    static constexpr const char* ReminderRequestDateKey = "kPlauditorReminderRequestDate";

    enum ButtonIndex : long { BackToTheAppButton = 0, RateNowButton = 1, SendFeedbackButton = 2 };

    /// The process-wide settings, with their values when the app loads.
    struct Settings {
        std::optional<std::string> appId;
        double daysUntilPrompt { 30 };
        std::int64_t usesUntilPrompt { 20 };
        std::int64_t significantEventsUntilPrompt { -1 };
        double timeBeforeReminding { 1 };
        bool usesAnimation { true };
        bool debug { false };
    };

    /// The one instance, made on first use (on any thread).
    static std::shared_ptr<Plauditor> sharedInstance();

    static Settings settings();
    static void setAppId(std::string appId);
    static void setDaysUntilPrompt(double days);
    static void setUsesUntilPrompt(std::int64_t uses);
    static void setSignificantEventsUntilPrompt(std::int64_t events);
    static void setTimeBeforeReminding(double days);
    static void setUsesAnimation(bool usesAnimation);
    static void setDebug(bool debug);
    static void setDelegate(std::weak_ptr<PlauditorDelegate> delegate);

    /// Counts a launch on the background queue and prompts when `canPromptForRating` and the
    /// conditions and the network allow.
    static void appLaunched(bool canPromptForRating = true);
    /// The same for a return to the foreground (not used by the app).
    static void appEnteredForeground(bool canPromptForRating);
    /// Counts a significant event the same way (not used by the app).
    static void userDidSignificantEvent(bool canPromptForRating);
    /// Shows the alert when the network is reachable and the user has neither declined nor rated
    /// this version (not used by the app). Main thread.
    static void showPrompt();
    /// Shows the alert now, with no condition and no network test. Main thread.
    static void forceShowPrompt();
    /// The support mail with the feedback subject, over the top-most screen. Main thread.
    static void sendFeedback();
    /// Marks the version rated and opens the app's store page. Main thread.
    static void rateApp();
    /// Hides the alert without recording an answer (the app is leaving the screen). Main thread.
    static void appWillResignActive();

    /// The top-most screen of the key window (or of the first normal-level window when the key
    /// window is not one); none without a window or a root screen.
    static std::shared_ptr<plat::ViewController> getRootViewController();
    /// `controller`'s presented screen, followed down to the last one.
    static std::shared_ptr<plat::ViewController> topMostViewController(std::shared_ptr<plat::ViewController> controller);
    /// The store page's URL for the current settings and system; none when the app id is not
    /// digits or the store host is not a host name.
    static std::optional<std::string> storeURL();

    /// Back to the settings at load and no shared instance (tests).
    static void resetForTesting();

    void incrementAndRate(bool canPromptForRating);
    void incrementSignificantEventAndRate(bool canPromptForRating);
    void incrementUseCount();
    void incrementSignificantEventCount();
    bool ratingConditionsHaveBeenMet() const;
    bool connectedToNetwork() const;
    void showRatingAlert();
    void hideRatingAlert();
    bool userHasDeclinedToRate() const;
    bool userHasRatedCurrentVersion() const;

    const std::shared_ptr<plat::AlertView>& ratingAlert() const { return m_ratingAlert; }
    /// Systems 7.0 and later open the store app; older ones would show the store's review page.
    bool openInAppStore() const { return m_openInAppStore; }
    std::weak_ptr<PlauditorDelegate> delegate() const { return m_delegate; }

    void didDismissWithButtonIndex(plat::AlertView&, long index) override;

    Plauditor();

private:
    void countAndRate(plat::UserDefaults&, const char* counterKey, bool canPromptForRating);
    void incrementCounter(plat::UserDefaults&, const char* counterKey);
    bool conditionsMet(plat::UserDefaults&) const;

    std::shared_ptr<plat::AlertView> m_ratingAlert;
    bool m_openInAppStore { true };
    std::weak_ptr<PlauditorDelegate> m_delegate;
    plat::ObserverToken m_resignActiveObserver;
};
