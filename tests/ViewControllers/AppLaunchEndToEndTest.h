#pragma once

#include "AppShell/Launch/NBAppDelegate.h"
#include "AppShell/Launch/NBControllerAssembly.h"
#include "AppShell/Launch/NBNavigationAssembly.h"
#include "AppShell/Launch/NBStartupController.h"
#include "AppShell/Navigation/NBNavigationViewController.h"
#include "AppShell/Strips/NBStripViewController.h"
#include "AppShell/Strips/NBWeatherStripViewController.h"
#include "Locations/NBUserLocationsController.h"
#include "Locations/Preferences/NBUserPreferences.h"
#include "NBKit/Services/NBNetworkManager.h"
#include "NBKit/Services/NBServiceSettings.h"
#include "Platform/Location/LocationSimulator.h"
#include "Platform/Services/PushClient.h"
#include "Platform/Services/UbiquitousKeyValueStore.h"
#include "Platform/UI/Device.h"
#include "ViewControllers/NBViewControllersInstallation.h"
#include "tests/AppShell/AppShellTest.h"
#include "tests/EndToEnd/EndToEndSupport.h"
#include "tests/ViewControllers/TabletScreenReader.h"

namespace veldrin::test {

/// The app made by its own composition root (the cards' definitions) against the weather-service
/// executable, the device in Mumbai, a place of the stand-in's gazetteer, past the first-launch
/// flow. A test launches it when it has set the stand-in up.
class AppLaunchEndToEndTest : public AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        connectToWeatherService(clock);
        plat::LocationSimulator::shared().setFixedPosition({ 19.07, 72.88 });
        NBUserPreferences::sharedUserPreferences()->setHasSeenFirstLaunch(true);
    }

    void TearDown() override
    {
        auto manager = NBNetworkManager::sharedInstance();
        EXPECT_TRUE(runUntil([&] { return manager->numberOfExecutingRequests() == 0; }, 30.0));
        m_delegate.reset();
        AppShellTest::TearDown();
        NBServiceSettings::setBaseURL(std::nullopt);
        plat::Device::configure(plat::Device::Configuration::phone());
    }

    /// The device becomes a tablet with a screen of `screen` points (lying by default), before
    /// the launch; a phone again after the test.
    static void configureTablet(plat::Size screen = { 1024, 768 })
    {
        auto tablet = plat::Device::Configuration::tablet();
        tablet.screenSize = screen;
        plat::Device::configure(tablet);
    }
    /// What the launched tablet's screens show.
    TabletScreenReader tablet() { return TabletScreenReader(*m_delegate->factory()->assembly<NBNavigationAssembly>().navigationContainerViewController()); }

    /// Lets `seconds` pass on the clock in frames, running what falls due.
    void pass(double seconds)
    {
        for (double passed = 0; passed < seconds; passed += 1.0 / 30) {
            advance(1.0 / 30);
            plat::RunLoop::main().runUntilIdle();
        }
    }

    /// Launches the app; with `firstLaunch` a home that has not seen the flow shows it.
    void launch(NBStartupController::FirstLaunchExperienceMaker firstLaunch = {})
    {
        m_delegate = NBAppDelegate::create(NBStartupController::create(std::move(firstLaunch), installViewControllers));
        plat::Application::shared().setDelegate(m_delegate);
        plat::Application::shared().launch();
    }
    /// Ends the launched app and lets go of what the process kept in memory, so that the next
    /// `launch` reads the same home as a new process would.
    void relaunch()
    {
        m_delegate.reset();
        plat::Application::shared().resetForTesting();
        NBComponentFactory::clearDefault();
        NBUserPreferences::resetShared();
        plat::UbiquitousKeyValueStore::resetDefaultStore();
        plat::PushClient::resetShared();
        restart();
    }

    NBNavigationViewController& navigation() { return *m_delegate->factory()->assembly<NBNavigationAssembly>().navigationViewController(); }
    /// The card of type `Card` on the first page the strip presents, once its view is loaded.
    template<typename Card>
    std::shared_ptr<Card> cardOnFirstPage()
    {
        auto strip = navigation().pageStripViewController();
        if (!strip || strip->presentedControllers().empty())
            return nullptr;
        auto page = std::dynamic_pointer_cast<NBWeatherStripViewController>(strip->presentedControllers().front());
        if (!page || !page->viewControllers())
            return nullptr;
        for (const auto& shown : *page->viewControllers()) {
            if (auto found = std::dynamic_pointer_cast<Card>(shown); found && found->isViewLoaded())
                return found;
        }
        return nullptr;
    }
    NBUserLocationsController& locations() { return *m_delegate->factory()->assembly<NBControllerAssembly>().userLocationsController(); }

    std::shared_ptr<NBAppDelegate> m_delegate;
};

}
