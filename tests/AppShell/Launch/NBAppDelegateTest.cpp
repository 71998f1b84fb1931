#include "AppShell/Launch/NBAppDelegate.h"

#include "AppShell/Launch/NBComponentFactory.h"
#include "AppShell/Launch/NBStartupController.h"
#include "AppShell/Navigation/NBDeckViewController.h"
#include "AppShell/Navigation/NBTapDetectingWindow.h"
#include "Locations/Preferences/NBUserPreferences.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Services/PushClient.h"
#include "Platform/UI/Window.h"
#include "tests/AppShell/AppShellTest.h"

#include <filesystem>

using namespace veldrin::test;

class NBAppDelegateTest : public AppShellTest {
protected:
    std::shared_ptr<NBAppDelegate> launch()
    {
        auto delegate = NBAppDelegate::create();
        plat::Application::shared().setDelegate(delegate);
        plat::Application::shared().launch();
        return delegate;
    }
};

TEST_F(NBAppDelegateTest, LaunchShowsTheStartupWindowAndKeepsTheDefaultFactory)
{
    auto delegate = launch();
    ASSERT_TRUE(delegate->window());
    EXPECT_EQ(delegate->window(), delegate->startupController()->startupWindow());
    EXPECT_EQ(plat::Window::keyWindow(), delegate->window());
    EXPECT_EQ(delegate->factory(), NBComponentFactory::defaultFactory());
    EXPECT_TRUE(std::dynamic_pointer_cast<NBDeckViewController>(delegate->window()->rootViewController()));
}

TEST_F(NBAppDelegateTest, DeepLinksAreTheTwoHostsOfTheAppsSchemeOnceTheFirstLaunchIsSeen)
{
    struct Case {
        const char* url;
        bool firstLaunchSeen;
        bool handled;
    };
    const Case cases[] = {
        { "NimbrixApp://currentLocation", true, true },
        { "NimbrixApp://precipio", true, true },
        { "nimbrixapp://precipio", true, true },
        { "NimbrixApp://currentLocation", false, false },
        { "NimbrixApp://precipio", false, false },
        { "NimbrixApp://currentlocation", true, false },
        { "NimbrixApp://Precipio", true, false },
        { "NimbrixApp://elsewhere/currentLocation", true, false },
        { "https://example.com/currentLocation?precipio", true, false },
        { "OtherApp://currentLocation", true, false },
        { "not a url currentLocation", true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        NBUserPreferences::sharedUserPreferences()->setHasSeenFirstLaunch(c.firstLaunchSeen);
        auto delegate = launch();
        EXPECT_EQ(plat::Application::shared().handleIncomingURL(c.url), c.handled);
        advance(1);
        plat::Application::shared().resetForTesting();
        NBComponentFactory::clearDefault();
    }
}

TEST_F(NBAppDelegateTest, BackgroundWritesTheUserDefaultsAndBecomingActiveClearsTheBadge)
{
    launch();
    plat::PushClient::shared()->setBadgeNumber(4);
    plat::UserDefaults::standard()->setBool("com.nimbrix.test.written", true);

    auto file = plat::UserDefaults::standard()->file();
    std::filesystem::remove(file);
    plat::Application::shared().enterBackground();
    EXPECT_TRUE(std::filesystem::exists(file)) << "written on entering the background";

    plat::Application::shared().enterForeground();
    EXPECT_EQ(plat::PushClient::shared()->badgeNumber(), 0);
}
