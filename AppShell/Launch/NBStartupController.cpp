#include "AppShell/Launch/NBStartupController.h"

#include "AppShell/Launch/NBAlertsPagingViewControllerAssembly.h"
#include "AppShell/Launch/NBClientSettings.h"
#include "AppShell/Launch/NBComponentFactory.h"
#include "AppShell/Launch/NBControllerAssembly.h"
#include "AppShell/Launch/NBDailyDetailsPagingViewControllerAssembly.h"
#include "AppShell/Launch/NBLFSPagingViewControllerAssembly.h"
#include "AppShell/Launch/NBNavigationAssembly.h"
#include "AppShell/Launch/NBNecessaryEvilsAssembly.h"
#include "AppShell/Launch/NBMainStoryboard.h"
#include "AppShell/Launch/NBPropertyInjectingStoryboard.h"
#include "AppShell/Launch/NBStripViewCellViewControllerAssembly.h"
#include "AppShell/Launch/NBViewControllerAssembly.h"
#include "AppShell/Launch/NBWeatherStripViewControllerAssembly.h"
#include "AppShell/Navigation/NBDeckViewController.h"
#include "AppShell/Navigation/NBLocationLookupViewController.h"
#include "AppShell/Navigation/NBTapDetectingWindow.h"
#include "AppShell/Presentation/NBAnalyticsReporting.h"
#include "AppShell/Presentation/NBStackablePresentationController.h"
#include "AppShell/Presentation/NBTabletPresentationDelegate.h"
#include "AppShell/Refresh/NBRefreshController.h"
#include "AppShell/Refresh/NBRefreshUserInterfacePolicy.h"
#include "AppShell/Services/NBPushNotificationsController.h"
#include "AppShell/Services/NBiCloudController.h"
#include "Platform/UI/Device.h"
#include "Platform/UI/Storyboard.h"
#include "AppShell/Services/Plauditor.h"
#include "Locations/Migration/NBDataMigrationController.h"
#include "Locations/NBUserLocationsController.h"
#include "Locations/Preferences/NBUserPreferences.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/StartupTrace.h"
#include "Platform/Net/NetworkActivityIndicator.h"
#include "Platform/Services/AppEventsClient.h"
#include "Platform/Services/AudienceContextClient.h"
#include "Platform/Services/AudienceMeasurementClient.h"
#include "Platform/Services/PushClient.h"
#include "Platform/Services/UsageAnalyticsClient.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Screen.h"
#include "UIToolkit/NBColor.h"

#include <cstdlib>
#include <string_view>

std::shared_ptr<NBStartupController> NBStartupController::create(FirstLaunchExperienceMaker firstLaunchExperience,
    ProductInstaller installProducts)
{
    return std::shared_ptr<NBStartupController>(
        new NBStartupController(std::move(firstLaunchExperience), std::move(installProducts)));
}

NBStartupController::NBStartupController(FirstLaunchExperienceMaker firstLaunchExperience, ProductInstaller installProducts)
    : m_firstLaunchExperience(std::move(firstLaunchExperience))
    , m_installProducts(std::move(installProducts))
{
}

std::vector<std::unique_ptr<NBAssembly>> NBStartupController::appAssemblies()
{
    std::vector<std::unique_ptr<NBAssembly>> assemblies;
    assemblies.push_back(std::make_unique<NBNavigationAssembly>());
    assemblies.push_back(std::make_unique<NBControllerAssembly>());
    assemblies.push_back(std::make_unique<NBViewControllerAssembly>());
    assemblies.push_back(std::make_unique<NBNecessaryEvilsAssembly>());
    assemblies.push_back(std::make_unique<NBWeatherStripViewControllerAssembly>());
    assemblies.push_back(std::make_unique<NBStripViewCellViewControllerAssembly>());
    assemblies.push_back(std::make_unique<NBDailyDetailsPagingViewControllerAssembly>());
    assemblies.push_back(std::make_unique<NBLFSPagingViewControllerAssembly>());
    assemblies.push_back(std::make_unique<NBAlertsPagingViewControllerAssembly>());
    return assemblies;
}

std::shared_ptr<NBTapDetectingWindow> NBStartupController::startupWindow()
{
    if (!m_window) {
        m_window = NBTapDetectingWindow::create(plat::Screen::mainBounds());
        m_window->setTintColor(NBColor::appTintColor());
    }
    return m_window;
}

void NBStartupController::performStartupTasks()
{
    auto& application = plat::Application::shared();
    application.setAudioSessionCategory("ambient");
    plat::NetworkActivityIndicator::setObserver([](bool visible) {
        plat::Application::shared().setNetworkActivityIndicatorVisible(visible);
    });

    auto factory = NBComponentFactory::create(appAssemblies());
    if (m_installProducts)
        m_installProducts(*factory);
    factory->makeDefault();
    auto& controllers = factory->assembly<NBControllerAssembly>();
    // The first request loads the factory: every singleton is made, and the wiring is checked.
    auto migration = controllers.dataMigrationController();
    if (!factory->configurationErrors().empty())
        plat::programmingError("the component factory is misconfigured: " + factory->configurationErrors().front());
    plat::StartupTrace::mark("composition root built");
    migration->migrateLegacyData();

    initializeAnalyticsAndTrackingSDKs();
    m_pushNotificationController = controllers.pushNotificationController();
    // Alerts opened from a notification come up through the overlay presenter.
    m_pushNotificationController->setPresentationController(factory->assembly<NBNavigationAssembly>().presentationController());
    m_userLocationsController = controllers.userLocationsController();
    NBUserPreferences::sharedUserPreferences()->setFirstLaunchDate();
    // The launch's dimensions read the first-launch date and the locations, so they come after both.
    m_analyticsController = factory->assembly<NBNecessaryEvilsAssembly>().analyticsController();
    if (m_analyticsController)
        m_analyticsController->setupDefaults();
    prepareInitialViewControllers(*factory);
    initializePushService();
}

void NBStartupController::initializeAnalyticsAndTrackingSDKs()
{
    plat::AppEventsClient::shared()->activateApp();
    plat::UsageAnalyticsClient::shared()->startSession(NBClientSettings::usageAnalyticsKey());
    plat::AudienceMeasurementClient::shared()->setup(NBClientSettings::audienceMeasurementKey(), std::nullopt, {});
    plat::AudienceContextClient::shared()->setApplicationContext("Veldrin");
    Plauditor::setAppId(NBClientSettings::storeAppId());
    Plauditor::setDaysUntilPrompt(0);
    Plauditor::setUsesUntilPrompt(8);
    Plauditor::setSignificantEventsUntilPrompt(-1);
    Plauditor::setTimeBeforeReminding(0);
    Plauditor::appLaunched(true);
}

bool NBStartupController::shouldShowFirstLaunchExperience() const
{
    return m_firstLaunchExperience && !NBUserPreferences::sharedUserPreferences()->hasSeenFirstLaunch();
}

void NBStartupController::markFirstLaunchExperienceAsSeen()
{
    NBUserPreferences::sharedUserPreferences()->setHasSeenFirstLaunch(true);
}

void NBStartupController::prepareInitialViewControllers(NBComponentFactory& factory)
{
    // A tablet shows its root container where a phone shows the deck; the tablet storyboard is
    // registered by the screens' library, so a build without it keeps the deck.
    if (plat::Device::current().userInterfaceIdiom() == plat::UserInterfaceIdiom::Pad
        && plat::Storyboard::isRegistered(NBViewControllerAssembly::TabletStoryboardName)) {
        auto tablet = NBPropertyInjectingStoryboard::storyboardWithName(NBViewControllerAssembly::TabletStoryboardName);
        m_tabletRootViewController = tablet ? tablet->instantiateInitialViewController() : nullptr;
        if (m_tabletRootViewController)
            prepareTabletServices(factory);
    }
    if (!m_tabletRootViewController) {
        auto storyboard = NBPropertyInjectingStoryboard::storyboardWithName(NBMainStoryboard::Name);
        m_deckViewController = std::dynamic_pointer_cast<NBDeckViewController>(storyboard->instantiateInitialViewController());
    }
    if (const char* setting = std::getenv(FirstLaunchEnvironmentSetting); setting && std::string_view(setting) == "seen")
        markFirstLaunchExperienceAsSeen();
    if (shouldShowFirstLaunchExperience()) {
        startupWindow()->setRootViewController(m_firstLaunchExperience(*this));
        return;
    }
    startTrackingLocationAndEnablePushNotifications();
    startupWindow()->setRootViewController(mainInterfaceViewController());
}

void NBStartupController::prepareTabletServices(NBComponentFactory& factory)
{
    // The coordinator asks the root container's screens where it asks the phone's pages, so new
    // units (from the settings form or the cloud store) and the timer reach them.
    auto& navigation = factory.assembly<NBNavigationAssembly>();
    navigation.refreshControllerDelegate()->setTabletRootViewController(std::dynamic_pointer_cast<NBHasRefreshables>(m_tabletRootViewController));
    // The lookup of the device's position is a refreshable of its own, as under the phone's main
    // screen: a failed lookup is told to the coordinator, which tries it again on the schedule of
    // a failed screen, and the timer and the retries reach it. The now screen shows its message.
    m_tabletLocationLookup = navigation.tabletLocationLookupViewController();
    m_tabletLocationLookup->setRefreshDelegate(std::static_pointer_cast<NBRefreshDelegate>(navigation.refreshController()));
    navigation.refreshControllerDelegate()->setLocationLookupRefreshable(std::static_pointer_cast<NBRefreshable>(m_tabletLocationLookup));
    // What the phone's root screen does at its making: the cloud sync, set up with the locations
    // controller and the refresh coordinator before it first reads the store, and listening.
    m_tabletICloudController = NBiCloudController::create(m_userLocationsController, factory.assembly<NBNavigationAssembly>().refreshController());
    m_tabletICloudController->startListeningForiCloudChanges();
    // Overlays (the data partner's attribution, the alerts of a notification) come up over the
    // root container; the ads and the tracker still hear of them.
    m_tabletPresentationDelegate = NBTabletPresentationDelegate::create(m_tabletRootViewController);
    factory.injectDeclaredProperties(m_tabletPresentationDelegate);
    factory.assembly<NBNavigationAssembly>().presentationController()->setDelegate(m_tabletPresentationDelegate);
}

std::shared_ptr<plat::ViewController> NBStartupController::mainInterfaceViewController() const
{
    if (m_tabletRootViewController)
        return m_tabletRootViewController;
    return m_deckViewController;
}

void NBStartupController::startTrackingLocationAndEnablePushNotifications()
{
    m_userLocationsController->startTrackingGeoLocation();
    plat::PushClient::shared()->setUserPushNotificationsEnabled(true);
}

void NBStartupController::initializePushService()
{
    auto config = plat::PushConfig::defaultConfig();
    config.inProduction = true;
    config.productionAppKey = NBClientSettings::pushAppKey();
    config.productionAppSecret = NBClientSettings::pushAppSecret();
    auto client = plat::PushClient::shared();
    client->setUserNotificationTypes(plat::notificationType::Badge | plat::notificationType::Sound | plat::notificationType::Alert);
    client->setPushNotificationDelegate(m_pushNotificationController);
    client->setRegistrationDelegate(m_pushNotificationController);
    client->takeOff(config);
    // Push is off until the user has reached the main screen; a later launch has switched it on
    // already, and the client keeps that through take-off.
    client->setUserPushNotificationsEnabledByDefault(false);
}

void NBStartupController::firstLaunchExperienceControllerDidFinish()
{
    markFirstLaunchExperienceAsSeen();
    plat::dispatchAfter(DelayBeforeTrackingAfterFirstLaunch, [self = shared_from_this()] {
        self->startTrackingLocationAndEnablePushNotifications();
    });
    auto window = startupWindow();
    auto snapshot = window->snapshotView();
    window->setRootViewController(mainInterfaceViewController());
    if (!snapshot)
        return;
    window->addSubview(snapshot);
    plat::View::animate(FirstLaunchFadeDuration, [snapshot] { snapshot->setAlpha(0); },
        [snapshot](bool) { snapshot->removeFromSuperview(); });
}
