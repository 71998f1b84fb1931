/*
 * Drives the shared application object through its life cycle, incoming and outgoing URLs, text
 * size changes and rotation. Effects are read from two sides: a recording delegate and observers
 * at the notification centre, whose strings show the order of the calls. The application and the
 * device settings are global, so the fixture resets them around each test. The last part uses view
 * controllers that log each rotation call to check how a turn spreads from the root to its
 * children.
 */
#include "Platform/UI/Application.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Device.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"
#include "tests/Support/ManualClockTest.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

// Notes one word for each life cycle call, so a whole run can be compared as a list.
struct RecordingDelegate : ApplicationDelegate {
    std::vector<std::string> events;
    // The comma operator records the event and then returns true.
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
        // Accepts just the URLs that contain this word, which lets a test see both answers come
        // back through handleIncomingURL().
        return url.find("currentLocation") != std::string::npos;
    }
};

class ApplicationTest : public veldrin::test::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        // Resetting comes before the delegate is set, so the recorder is attached to an
        // application in its initial state.
        app.resetForTesting();
        app.setDelegate(delegate);
    }
    void TearDown() override
    {
        app.resetForTesting();
        // Puts the default device back, since a test may have switched to the tablet.
        Device::configure({});
        ManualClockTest::TearDown();
    }
    Application& app = Application::shared();
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

// Runs one full life and compares the delegate's calls with the notifications posted alongside
// them.
TEST_F(ApplicationTest, LifeCycleRunsInOrderWithNotifications)
{
    std::vector<std::string> notes;
    // Keeps the observer tokens together for the length of the test.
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
    // The application is active again at this point, so terminating makes it resign first:
    // "resign" comes before "terminate".
    app.terminate();
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "launch", "active", "resign", "background", "foreground", "active", "memory",
                                    "resign", "terminate" }));
    // One fewer than the delegate's nine events: launching has no observer here. The second
    // enterBackground() adds to neither list.
    EXPECT_EQ(notes.size(), 8u);
    // Index 0 is becoming active at launch, so 1 and 2 are the two steps of going to the
    // background, in that order.
    EXPECT_EQ(notes[1], Application::WillResignActiveNotification);
    EXPECT_EQ(notes[2], Application::DidEnterBackgroundNotification);
}

// Groups several small duties of the application object that need no window.
TEST_F(ApplicationTest, UrlsBadgeActivityAndTextSize)
{
    // The result is the delegate's own answer, which depends on "currentLocation" being in the
    // URL.
    EXPECT_TRUE(app.handleIncomingURL("NimbrixApp://currentLocation"));
    EXPECT_FALSE(app.handleIncomingURL("NimbrixApp://elsewhere"));
    EXPECT_TRUE(app.openURL("itms-apps://itunes.apple.com/app/idAPP_ID"));
    EXPECT_FALSE(app.openURL("not a url"));
    // The text that is not a URL was refused and leaves no entry.
    EXPECT_EQ(app.openedURLs(), std::vector<std::string> { "itms-apps://itunes.apple.com/app/idAPP_ID" });

    app.setApplicationIconBadgeNumber(3);
    app.setNetworkActivityIndicatorVisible(true);
    EXPECT_EQ(app.applicationIconBadgeNumber(), 3);
    EXPECT_TRUE(app.isNetworkActivityIndicatorVisible());

    std::vector<std::string> sizes;
    auto token = NotificationCenter::defaultCenter().addObserver(Application::ContentSizeCategoryDidChangeNotification,
        [&](const Notification& n) { sizes.push_back(*n.value<std::string>(Application::ContentSizeCategoryNewValueKey)); });
    app.setPreferredContentSizeCategory(ContentSizeCategory::ExtraExtraLarge);
    // Setting the same category again must post nothing, so the list below has one entry.
    app.setPreferredContentSizeCategory(ContentSizeCategory::ExtraExtraLarge);
    EXPECT_EQ(sizes, std::vector<std::string> { "UICTContentSizeCategoryXXL" });
}

// The expected values are the defaults that hold while nothing is configured. Configuring the
// device changes what Screen reports as well, since both read the same settings.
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

namespace {

// Logs each rotation call with its own name, so the calls of several controllers can share one
// list.
class TurningController : public ViewController {
public:
    TurningController(std::string name, std::vector<std::string>& log)
        : m_name(std::move(name))
        , m_log(log)
    {
    }
    void willRotateToInterfaceOrientation(int to, TimeInterval) override { m_log.push_back(m_name + " will " + std::to_string(to)); }
    void willAnimateRotationToInterfaceOrientation(int to, TimeInterval) override { m_log.push_back(m_name + " animate " + std::to_string(to)); }
    void didRotateFromInterfaceOrientation(int from) override { m_log.push_back(m_name + " did from " + std::to_string(from)); }

private:
    std::string m_name;
    // A reference to the test's list, which must outlive the controller. The test below declares
    // the list first, so it is destroyed last.
    std::vector<std::string>& m_log;
};

// Each phase goes through root and child before the next phase begins.
TEST_F(ApplicationTest, RotationReachesRootsAndChildren)
{
    std::vector<std::string> log;
    auto window = Window::create({ 0, 0, 1024, 768 });
    auto root = std::make_shared<TurningController>("root", log);
    auto child = std::make_shared<TurningController>("child", log);
    root->addChildViewController(child);
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    app.rotateToInterfaceOrientation(3);
    // Already in orientation 3, so this call must log nothing.
    app.rotateToInterfaceOrientation(3);
    // The first two phases name the new orientation, 3, while the last names the one left behind,
    // 1.
    EXPECT_EQ(log, (std::vector<std::string> { "root will 3", "child will 3", "root animate 3", "child animate 3", "root did from 1",
                       "child did from 1" }));
    EXPECT_EQ(app.statusBarOrientation(), 3);
}

}
