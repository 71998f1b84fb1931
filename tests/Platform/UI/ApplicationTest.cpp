#include "Platform/UI/Application.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Device.h"
#include "Platform/UI/Screen.h"
#include "tests/Support/ManualClockTest.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

struct RecordingDelegate : ApplicationDelegate {
    std::vector<std::string> events;
    bool didFinishLaunching(Application&) override { return events.push_back("launch"), true; }
    void didBecomeActive(Application&) override { events.push_back("active"); }
    void willResignActive(Application&) override { events.push_back("resign"); }
    void didEnterBackground(Application&) override { events.push_back("background"); }
    void willEnterForeground(Application&) override { events.push_back("foreground"); }
    void willTerminate(Application&) override { events.push_back("terminate"); }
    void didReceiveMemoryWarning(Application&) override { events.push_back("memory"); }
    bool openURL(Application&, const std::string& url, const std::string&) override
    {
        events.push_back("open " + url);
        return url.find("currentLocation") != std::string::npos;
    }
};

class ApplicationTest : public veldrin::test::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        app.resetForTesting();
        app.setDelegate(delegate);
    }
    void TearDown() override
    {
        app.resetForTesting();
        Device::configure({});
        ManualClockTest::TearDown();
    }
    Application& app = Application::shared();
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(ApplicationTest, LifeCycleRunsInOrderWithNotifications)
{
    std::vector<std::string> notes;
    std::vector<ObserverToken> tokens;
    for (const char* name : { Application::DidBecomeActiveNotification, Application::WillResignActiveNotification,
             Application::DidEnterBackgroundNotification, Application::WillEnterForegroundNotification,
             Application::WillTerminateNotification, Application::DidReceiveMemoryWarningNotification }) {
        tokens.push_back(NotificationCenter::defaultCenter().addObserver(name, [&notes](const Notification& n) { notes.push_back(n.name); }));
    }
    app.launch();
    app.enterBackground();
    app.enterBackground(); // already there
    app.enterForeground();
    app.simulateMemoryWarning();
    app.terminate();
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "launch", "active", "resign", "background", "foreground", "active", "memory",
                                    "resign", "terminate" }));
    EXPECT_EQ(notes.size(), 8u);
    EXPECT_EQ(notes[1], Application::WillResignActiveNotification);
    EXPECT_EQ(notes[2], Application::DidEnterBackgroundNotification);
}

TEST_F(ApplicationTest, UrlsBadgeActivityAndTextSize)
{
    EXPECT_TRUE(app.handleIncomingURL("NimbrixApp://currentLocation"));
    EXPECT_FALSE(app.handleIncomingURL("NimbrixApp://elsewhere"));
    EXPECT_TRUE(app.openURL("itms-apps://itunes.apple.com/app/idAPP_ID"));
    EXPECT_FALSE(app.openURL("not a url"));
    EXPECT_EQ(app.openedURLs(), std::vector<std::string> { "itms-apps://itunes.apple.com/app/idAPP_ID" });

    app.setApplicationIconBadgeNumber(3);
    app.setNetworkActivityIndicatorVisible(true);
    EXPECT_EQ(app.applicationIconBadgeNumber(), 3);
    EXPECT_TRUE(app.isNetworkActivityIndicatorVisible());

    std::vector<std::string> sizes;
    auto token = NotificationCenter::defaultCenter().addObserver(Application::ContentSizeCategoryDidChangeNotification,
        [&](const Notification& n) { sizes.push_back(*n.value<std::string>(Application::ContentSizeCategoryNewValueKey)); });
    app.setPreferredContentSizeCategory(ContentSizeCategory::ExtraExtraLarge);
    app.setPreferredContentSizeCategory(ContentSizeCategory::ExtraExtraLarge);
    EXPECT_EQ(sizes, std::vector<std::string> { "UICTContentSizeCategoryXXL" });
}

TEST_F(ApplicationTest, DeviceFactsDefaultToThePhoneAndConfigureToTheTablet)
{
    EXPECT_EQ(Device::current().model(), "iPhone7,2");
    EXPECT_DOUBLE_EQ(Device::current().systemVersionNumber(), 8.1);
    EXPECT_EQ(Screen::mainBounds(), Rect(0, 0, 320, 568));
    EXPECT_EQ(Screen::mainScale(), 2);
    Device::configure(Device::Configuration::tablet());
    EXPECT_EQ(Device::current().userInterfaceIdiom(), UserInterfaceIdiom::Pad);
    EXPECT_EQ(Screen::mainBounds(), Rect(0, 0, 1024, 768));
}

}
