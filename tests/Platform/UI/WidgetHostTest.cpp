/*
 * Tests the host that runs a widget from a storyboard as if it were an app: the life cycle it
 * drives, the update requests it keeps, the frame it gives the widget and how it reports a failed
 * load. launch() registers a storyboard whose scene makes a LoggingWidget, makes the host the
 * application's delegate and launches, which brings the widget up. Widget and fixture share one
 * log, so a test reads the order of callbacks there and the host's own account from its accessors.
 * Application is shared by the whole process and is therefore reset around each test.
 */
#include "Platform/UI/WidgetHost.h"

#include "Platform/UI/Application.h"
#include "Platform/UI/ExtensionContext.h"
#include "Platform/UI/Storyboard.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"
#include "tests/Support/ManualClockTest.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

using Log = std::vector<std::string>;

// A widget that writes its life cycle into a log and answers (or not) the update request.
class LoggingWidget final : public ViewController
    , public WidgetProviding {
public:
    LoggingWidget(std::shared_ptr<Log> log, bool answers, double height)
        : m_log(std::move(log))
        , m_answers(answers)
        , m_height(height)
    {
    }
    void viewDidLoad() override { m_log->push_back("viewDidLoad"); }
    void viewWillAppear(bool) override { m_log->push_back("viewWillAppear"); }
    void viewDidAppear(bool) override { m_log->push_back("viewDidAppear"); }
    void viewDidDisappear(bool) override { m_log->push_back("viewDidDisappear"); }
    // The widget asks for its height during layout, and the host takes its frame from this. A new
    // m_height has no effect before the next layout pass.
    void viewWillLayoutSubviews() override { setPreferredContentSize({ view()->bounds().size.width, m_height }); }
    bool respondsToWidgetPerformUpdate() const override { return m_answers; }
    void widgetPerformUpdate(UpdateCompletion completion) override
    {
        m_log->push_back("widgetPerformUpdate");
        completion(WidgetUpdateResult::NewData);
        completion(WidgetUpdateResult::Failed); // a second answer is not the answer
    }
    // Only stores the height and marks the view; the caller has to run a layout for the host to
    // see it.
    void setHeight(double height)
    {
        m_height = height;
        view()->setNeedsLayout();
    }

private:
    // Shared with the fixture. Tests empty the log in place, since a new one would not be the one
    // the widget writes to.
    std::shared_ptr<Log> m_log;
    bool m_answers;
    double m_height;
};

class WidgetHostTest : public veldrin::test::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        Application::shared().resetForTesting();
    }
    void TearDown() override
    {
        // Null in a test that never calls launch(). The host is torn down while it is still the
        // application's delegate, and the base class, set up first, comes last.
        if (host)
            host->tearDown();
        Application::shared().setDelegate(nullptr);
        Application::shared().resetForTesting();
        ManualClockTest::TearDown();
    }

    std::shared_ptr<LoggingWidget> launch(bool answers, double height = 110)
    {
        StoryboardDefinition definition;
        definition.initialScene = "Widget";
        // The maker captures the fixture for its log, so it must run only while this test is
        // alive.
        definition.scenes["Widget"].make = [this, answers, height](StoryboardSceneContext&) {
            return std::make_shared<LoggingWidget>(log, answers, height);
        };
        Storyboard::registerStoryboard("TestWidget", std::move(definition));
        host = WidgetHost::create({ .storyboardName = "TestWidget", .displayName = "Test" });
        // The delegate has to be set before the launch, as the host brings up its widget in answer
        // to it.
        Application::shared().setDelegate(host);
        Application::shared().launch();
        // Null when no LoggingWidget came up, which is why a test that uses the result should
        // check it first.
        return std::dynamic_pointer_cast<LoggingWidget>(host->widgetViewController());
    }

    std::shared_ptr<Log> log = std::make_shared<Log>();
    std::shared_ptr<WidgetHost> host;
};

TEST_F(WidgetHostTest, DrivesTheLifeCycleAtLaunchAndAtEachReturnToTheForeground)
{
    auto widget = launch(true);
    ASSERT_TRUE(widget);
    EXPECT_EQ(*log, (Log { "viewDidLoad", "viewWillAppear", "viewDidAppear", "widgetPerformUpdate" }));
    ASSERT_EQ(host->updateRequests().size(), 1u);
    EXPECT_TRUE(host->updateRequests()[0].asked);
    // The widget completes twice, with NewData and then Failed; the host keeps the first.
    EXPECT_EQ(host->updateRequests()[0].result, WidgetUpdateResult::NewData);
    EXPECT_EQ(widget->extensionContext(), host->extensionContext());
    EXPECT_EQ(Window::keyWindow(), host->window());

    log->clear();
    Application::shared().enterBackground();
    EXPECT_EQ(*log, (Log { "viewDidDisappear" }));
    log->clear();
    Application::shared().enterForeground();
    // There is no second viewDidLoad: the same widget comes back and is asked for an update again.
    // The log names only the callbacks that LoggingWidget overrides.
    EXPECT_EQ(*log, (Log { "viewWillAppear", "viewDidAppear", "widgetPerformUpdate" }));
    EXPECT_EQ(host->appearances(), 2);
    EXPECT_EQ(host->updateRequests().size(), 2u);
}

TEST_F(WidgetHostTest, AWidgetThatDoesNotAnswerIsNeverAskedAndItsSilenceIsRecorded)
{
    launch(false);
    EXPECT_EQ(*log, (Log { "viewDidLoad", "viewWillAppear", "viewDidAppear" }));
    // A request is recorded even though the widget was not called: asked is false and result stays
    // empty, which differs from a widget that was asked and failed.
    ASSERT_EQ(host->updateRequests().size(), 1u);
    EXPECT_FALSE(host->updateRequests()[0].asked);
    EXPECT_FALSE(host->updateRequests()[0].result);
}

TEST_F(WidgetHostTest, TheWidgetSpansTheScreenBelowItsNameAtTheHeightItsLayoutAsksFor)
{
    auto widget = launch(true, 110);
    Rect frame = host->widgetFrame();
    EXPECT_EQ(frame.origin.y, WidgetHost::HeaderTop + WidgetHost::HeaderHeight);
    EXPECT_EQ(frame.size.width, 320);
    EXPECT_EQ(frame.size.height, 110);
    EXPECT_EQ(widget->view()->frame(), frame);

    // A layout that grows the widget (a row opening) grows its place on the screen.
    widget->setHeight(170);
    // Needed because setHeight only marks the view. This pass runs viewWillLayoutSubviews, which
    // asks for 170 instead of 110, and both the view and widgetFrame() follow.
    Window::layoutVisibleWindows();
    EXPECT_EQ(widget->view()->frame().size.height, 170);
    EXPECT_EQ(host->widgetFrame().size.height, 170);
}

TEST_F(WidgetHostTest, OpeningAURLRecordsItPrintsItAndAnswersLater)
{
    auto widget = launch(true);
    std::vector<std::string> heard;
    widget->extensionContext()->setOnOpenURL([&](const std::string& url) { heard.push_back(url); });
    // Empty means no answer yet, so the first check below tests for the absence of an answer, not
    // for an answer of false.
    std::optional<bool> answered;
    testing::internal::CaptureStdout();
    widget->extensionContext()->openURL("NimbrixApp://precipio", [&](bool success) { answered = success; });
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "open-url NimbrixApp://precipio\n");
    EXPECT_EQ(widget->extensionContext()->openedURLs(), (std::vector<std::string> { "NimbrixApp://precipio" }));
    EXPECT_EQ(heard, widget->extensionContext()->openedURLs());
    EXPECT_FALSE(answered) << "the answer comes later, never inside the call";
    // Delivers the answer while answered is still in scope, since the callback writes to it by
    // reference.
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(answered, true);
}

TEST_F(WidgetHostTest, AStoryboardWithoutAWidgetIsAnErrorNotACrash)
{
    StoryboardDefinition definition;
    definition.initialScene = "Plain";
    definition.scenes["Plain"].make = [](StoryboardSceneContext&) { return ViewController::create(); };
    Storyboard::registerStoryboard("NotAWidget", std::move(definition));
    // Two ways to fail: a scene whose controller provides no widget, and a name that was not
    // registered. Both leave an error, no widget and no update request.
    for (const char* name : { "NotAWidget", "NoSuchStoryboard" }) {
        SCOPED_TRACE(name);
        auto failing = WidgetHost::create({ .storyboardName = name, .displayName = "Test" });
        // Launched directly rather than through Application, so the fixture's host stays null.
        failing->launchWidget();
        EXPECT_FALSE(failing->widgetViewController());
        EXPECT_TRUE(failing->loadError());
        EXPECT_TRUE(failing->updateRequests().empty());
    }
}

}
