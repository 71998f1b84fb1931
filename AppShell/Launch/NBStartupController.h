#pragma once

#include "AppShell/Launch/NBFirstLaunchExperienceControllerDelegate.h"

#include <functional>
#include <memory>
#include <vector>

class NBAnalyticsReporting;
class NBAssembly;
class NBComponentFactory;
class NBDeckViewController;
class NBPushNotificationsController;
class NBLocationLookupViewController;
class NBTabletPresentationDelegate;
class NBTapDetectingWindow;
class NBiCloudController;
class NBUserLocationsController;
namespace plat {
class ViewController;
}

/// The launch of the app once the application delegate has taken over: it owns the one window,
/// builds the component factory from the nine assemblies, runs the one-time services of a launch
/// in a fixed order, and chooses the first screen — the first-launch flow while the user has not
/// finished it, else the main interface: the side-menu deck, or on a tablet (`--idiom pad`) the
/// root container, the initial scene of the storyboard "Main-iPad" once the screens' library has
/// registered it. When the flow ends it swaps the main interface in under a snapshot that fades
/// out in 0.5 s, and starts GPS tracking and push 3.0 s later.
///
/// The phone's root screen makes the cloud-sync controller and its page strip hosts the overlays;
/// a tablet launch has neither, so there the start-up controller makes the cloud-sync controller
/// (which reads the store at once) and has the one presenter show its overlays in the root
/// container.
///
/// Lives as long as the application delegate (the whole process). Main thread only.
class NBStartupController final : public NBFirstLaunchExperienceControllerDelegate
    , public std::enable_shared_from_this<NBStartupController> {
public:
    /// Makes the first-launch flow's screen, wired to report its end to the start-up controller
    /// (`firstLaunchExperienceControllerDidFinish`). None: the app has no first-launch flow, and a
    /// fresh home goes straight to the deck without marking the flow seen.
    using FirstLaunchExperienceMaker = std::function<std::shared_ptr<plat::ViewController>(NBStartupController&)>;

    /// Installs into the new factory the definitions whose classes live in libraries above the
    /// shell (the cards, the overlays they open): those libraries link the shell, so the shell
    /// cannot name their classes. Runs before the factory builds anything.
    using ProductInstaller = std::function<void(NBComponentFactory&)>;

    static constexpr double FirstLaunchFadeDuration = 0.5;
    static constexpr double DelayBeforeTrackingAfterFirstLaunch = 3.0;

    static std::shared_ptr<NBStartupController> create(FirstLaunchExperienceMaker firstLaunchExperience = {},
        ProductInstaller installProducts = {});

    /// The nine assemblies of the app, in the order the factory is built from them.
    static std::vector<std::unique_ptr<NBAssembly>> appAssemblies();

    /// The process's one window, made on the first call: the main screen's bounds, the app's
    /// tint colour.
    std::shared_ptr<NBTapDetectingWindow> startupWindow();
    /// Runs the launch sequence; called once, right after the window has been taken.
    void performStartupTasks();
    /// The first-launch flow is done: marks it seen, shows the deck under a fading snapshot and
    /// starts GPS tracking and push 3.0 s later.
    void firstLaunchExperienceControllerDidFinish();
    void firstLaunchExperienceControllerDidFinish(plat::ViewController&) override { firstLaunchExperienceControllerDidFinish(); }

    /// The environment setting VELDRIN_FIRST_LAUNCH: "seen" marks the flow seen before the first
    /// screen is chosen, as a finished flow would (scripts and tests that start on a fresh home
    /// but are about the main screen); any other value is ignored.
    static constexpr const char* FirstLaunchEnvironmentSetting = "VELDRIN_FIRST_LAUNCH";

    /// The phone's main interface; none on a tablet that shows its root container instead.
    const std::shared_ptr<NBDeckViewController>& deckViewController() const { return m_deckViewController; }
    /// The tablet's root container; none on a phone.
    const std::shared_ptr<plat::ViewController>& tabletRootViewController() const { return m_tabletRootViewController; }
    /// The tablet's cloud-sync controller and the presenter's delegate there; none on a phone.
    const std::shared_ptr<NBiCloudController>& tabletICloudController() const { return m_tabletICloudController; }
    const std::shared_ptr<NBTabletPresentationDelegate>& tabletPresentationDelegate() const { return m_tabletPresentationDelegate; }
    /// The refreshable of the lookup of the device's position on a tablet, whose message the now
    /// screen shows; none on a phone, whose main screen has one of its own.
    const std::shared_ptr<NBLocationLookupViewController>& tabletLocationLookup() const { return m_tabletLocationLookup; }
    const std::shared_ptr<NBPushNotificationsController>& pushNotificationController() const { return m_pushNotificationController; }
    const std::shared_ptr<NBUserLocationsController>& userLocationsController() const { return m_userLocationsController; }
    /// The app's tracker, taken from the factory at launch; none when the app has no analytics.
    const std::shared_ptr<NBAnalyticsReporting>& analyticsController() const { return m_analyticsController; }

private:
    NBStartupController(FirstLaunchExperienceMaker firstLaunchExperience, ProductInstaller installProducts);

    void initializeAnalyticsAndTrackingSDKs();
    bool shouldShowFirstLaunchExperience() const;
    void markFirstLaunchExperienceAsSeen();
    void prepareInitialViewControllers(NBComponentFactory& factory);
    void prepareTabletServices(NBComponentFactory& factory);
    /// The deck, or the tablet's root container.
    std::shared_ptr<plat::ViewController> mainInterfaceViewController() const;
    void startTrackingLocationAndEnablePushNotifications();
    void initializePushService();

    FirstLaunchExperienceMaker m_firstLaunchExperience;
    ProductInstaller m_installProducts;
    std::shared_ptr<NBTapDetectingWindow> m_window;
    std::shared_ptr<NBDeckViewController> m_deckViewController;
    std::shared_ptr<plat::ViewController> m_tabletRootViewController;
    std::shared_ptr<NBiCloudController> m_tabletICloudController;
    std::shared_ptr<NBTabletPresentationDelegate> m_tabletPresentationDelegate;
    std::shared_ptr<NBLocationLookupViewController> m_tabletLocationLookup;
    std::shared_ptr<NBPushNotificationsController> m_pushNotificationController;
    std::shared_ptr<NBUserLocationsController> m_userLocationsController;
    std::shared_ptr<NBAnalyticsReporting> m_analyticsController;
};
