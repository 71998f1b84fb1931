#include "AppShell/Launch/NBAppDelegate.h"

#include "AppShell/Launch/NBComponentFactory.h"
#include "AppShell/Launch/NBControllerAssembly.h"
#include "AppShell/Launch/NBNavigationAssembly.h"
#include "AppShell/Launch/NBStartupController.h"
#include "AppShell/Launch/NBViewControllerAssembly.h"
#include "AppShell/Navigation/NBTapDetectingWindow.h"
#include "AppShell/Presentation/NBPrecipioOverlayViewController.h"
#include "AppShell/Presentation/NBStackablePresentationController.h"
#include "Locations/LocationList/NBLocationListViewController.h"
#include "Locations/NBUserLocationsController.h"
#include "Locations/Preferences/NBUserPreferences.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Services/Analytics.h"
#include "Platform/Services/PushClient.h"

std::shared_ptr<NBAppDelegate> NBAppDelegate::create(std::shared_ptr<NBStartupController> startupController)
{
    return std::shared_ptr<NBAppDelegate>(new NBAppDelegate(std::move(startupController)));
}

NBAppDelegate::NBAppDelegate(std::shared_ptr<NBStartupController> startupController)
    : m_startupController(std::move(startupController))
{
}

NBAppDelegate::~NBAppDelegate()
{
    if (m_factory && NBComponentFactory::defaultFactory() == m_factory)
        NBComponentFactory::clearDefault();
}

bool NBAppDelegate::didFinishLaunching(plat::Application&)
{
    plat::log::setup(/* systemLog */ true, /* terminal */ true);
    if (!m_startupController)
        m_startupController = NBStartupController::create();
    m_window = m_startupController->startupWindow();
    m_startupController->performStartupTasks();
    m_factory = NBComponentFactory::defaultFactory();
    m_window->makeKeyAndVisible();
    return true;
}

void NBAppDelegate::didEnterBackground(plat::Application&)
{
    plat::UserDefaults::standard()->synchronize();
    // Hits waiting for the next batch go now: the process may not come back to send them.
    plat::Analytics::shared()->dispatch();
}

void NBAppDelegate::didBecomeActive(plat::Application&)
{
    plat::PushClient::shared()->resetBadge();
}

bool NBAppDelegate::openURL(plat::Application&, const std::string& text, const std::string&)
{
    // A link that arrives before the first-launch flow is done is not remembered.
    if (!NBUserPreferences::sharedUserPreferences()->hasSeenFirstLaunch() || !m_factory)
        return false;
    auto url = plat::URL::parse(text);
    // Only the two links of our own scheme: a marker anywhere else in a URL is not a link to us.
    if (!url || url->scheme() != URLScheme)
        return false;
    void (NBAppDelegate::*handler)(const std::shared_ptr<NBUserLocation>&) = nullptr;
    if (url->host() == CurrentLocationHost)
        handler = &NBAppDelegate::showCurrentLocation;
    else if (url->host() == PrecipioHost)
        handler = &NBAppDelegate::showPrecipio;
    else
        return false;
    auto userLocations = m_factory->assembly<NBControllerAssembly>().userLocationsController();
    userLocations->startTrackingGeoLocationWithCompletionHandler(
        [weakSelf = weak_from_this(), handler](const std::shared_ptr<NBUserLocation>& location, const std::optional<plat::Error>&) {
            if (auto self = weakSelf.lock())
                (self.get()->*handler)(location);
        });
    return true;
}

bool NBAppDelegate::accessibilityPerformEscape(plat::Application&)
{
    // Before the main screen exists there are no overlays, and asking for the presenter would
    // build its collaborators.
    if (!NBUserPreferences::sharedUserPreferences()->hasSeenFirstLaunch() || !m_factory)
        return false;
    auto presenter = m_factory->assembly<NBNavigationAssembly>().presentationController();
    if (!presenter || presenter->presentedStack().empty())
        return false;
    auto top = presenter->presentedStack().back();
    top->accessibilityPerformEscape();
    return true;
}

void NBAppDelegate::showCurrentLocation(const std::shared_ptr<NBUserLocation>& location)
{
    if (!location || !m_factory)
        return;
    // The list tells its delegate, which pages to the location; a location it doesn't hold selects
    // nothing.
    m_factory->assembly<NBNavigationAssembly>().locationListViewController()->selectUserLocation(location, false);
}

void NBAppDelegate::showPrecipio(const std::shared_ptr<NBUserLocation>& location)
{
    // Without a position there is nothing to show the minute forecast for: no overlay opens, and
    // one already open keeps its location.
    if (!location || !m_factory)
        return;
    auto& navigation = m_factory->assembly<NBNavigationAssembly>();
    auto presenter = navigation.presentationController();
    navigation.locationListViewController()->selectUserLocation(location, false);
    if (!presenter)
        return;
    // An open minute overlay on top shows the new location; the stack does not grow.
    const auto& stack = presenter->presentedStack();
    if (auto open = stack.empty() ? nullptr : std::dynamic_pointer_cast<NBPrecipioOverlayViewController>(stack.back())) {
        open->updateForNewUserLocation(location);
        return;
    }
    auto overlay = m_factory->assembly<NBViewControllerAssembly>().precipioStripViewControllerWithUserLocation(location);
    if (overlay)
        presenter->overlayViewController(overlay, PrecipioPresentationType, PrecipioPresentationOptions);
}
