/*
 * Drives a drawer through calls, taps and drags and checks where the centre stands, who gets the
 * touches, and which appearance and delegate events are sent. The fixture puts it in a 320 × 568
 * window with a ledge of 50, so the open centre rests at x 270. Both sides write to one shared log
 * and the delegate to its own; the take helpers empty them, so a check sees only what came since
 * the last one. Time moves through advance, which lets checks fall in the middle of a slide.
 */
#include "Platform/UI/DrawerController.h"

#include "Platform/UI/Button.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/TouchScript.h"
#include "Platform/UI/View.h"
#include "Platform/UI/Window.h"
#include "tests/Support/ManualClockTest.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

using Log = std::vector<std::string>;

// Logs its appearance calls under its own name. As both sides share the log, the order between the
// centre's calls and the left side's can be compared as well.
class Side : public ViewController {
public:
    Side(std::string name, std::shared_ptr<Log> log)
        : m_name(std::move(name))
        , m_log(std::move(log))
    {
    }
    void viewDidLoad() override
    {
        // A button at the centre's left edge, which the ledge shows while the drawer is open.
        button = Button::create();
        // Spans x 0 to 44 and y 100 to 144 of its side. With the centre moved to 270 the button
        // covers 270 to 314 of the window, inside the ledge, where a tap could still reach it.
        button->setFrame({ 0, 100, 44, 44 });
        button->addTarget([this](Control&) { ++presses; }, ControlEventTouchUpInside);
        view()->addSubview(button);
    }
    void viewWillAppear(bool) override { add("willAppear"); }
    void viewDidAppear(bool) override { add("didAppear"); }
    void viewWillDisappear(bool) override { add("willDisappear"); }
    void viewDidDisappear(bool) override { add("didDisappear"); }

    std::shared_ptr<Button> button;
    int presses { 0 };

private:
    void add(const std::string& event) { m_log->push_back(m_name + "." + event); }
    std::string m_name;
    std::shared_ptr<Log> m_log;
};

// Marks the events that came without animation, so a test can tell a finished slide from an
// immediate change.
struct DelegateRecorder : DrawerControllerDelegate {
    void drawerDidOpen(DrawerController&, bool animated) override { events.push_back(animated ? "open" : "open (not animated)"); }
    void drawerDidClose(DrawerController&, bool animated) override { events.push_back(animated ? "close" : "close (not animated)"); }
    Log events;
};

class DrawerControllerTest : public veldrin::test::ManualClockTest {
protected:
    // The ledge and the delegate are set before the drawer enters the window. What the launch logs
    // is moved to launchLog, so each test begins with an empty log and can still check the launch.
    void SetUp() override
    {
        ManualClockTest::SetUp();
        center = std::make_shared<Side>("center", log);
        left = std::make_shared<Side>("left", log);
        drawer = DrawerController::create(center, left);
        drawer->setLeftSize(50);
        drawer->setDelegate(delegate);
        window->setRootViewController(drawer);
        window->makeKeyAndVisible();
        advance(0);
        launchLog = take();
    }

    // The model's position, which takes its final value as soon as a toggle is called.
    double centerX() const { return center->view()->frame().x(); }
    // The position on screen, read from the presentation layer, which is still on its way during a
    // slide.
    double drawnCenterX() const { return center->view()->layer()->presentationLayer()->frame().x(); }
    Log take() { return std::exchange(*log, {}); }
    Log takeEvents() { return std::exchange(delegate->events, {}); }

    std::shared_ptr<Window> window = Window::create({ 0, 0, 320, 568 });
    std::shared_ptr<Log> log = std::make_shared<Log>();
    Log launchLog;
    std::shared_ptr<Side> center;
    std::shared_ptr<Side> left;
    std::shared_ptr<DrawerController> drawer;
    std::shared_ptr<DelegateRecorder> delegate = std::make_shared<DelegateRecorder>();
};

TEST_F(DrawerControllerTest, ToggleSlidesTheCentreOverLeavingTheLedge)
{
    EXPECT_EQ(drawer->childViewControllers(), (std::vector<std::shared_ptr<ViewController>> { center, left }));
    // The window's width less the ledge: 320 - 50 = 270.
    EXPECT_EQ(drawer->leftWidth(), 270);
    EXPECT_FALSE(left->isViewLoaded()); // nothing of the left side until it opens

    drawer->toggleLeftView();
    EXPECT_TRUE(drawer->isLeftOpen());
    EXPECT_EQ(centerX(), 270);
    EXPECT_EQ(left->view()->frame(), Rect(0, 0, 270, 568));
    EXPECT_EQ(left->view()->superview(), drawer->view());
    // Half way through the slide: the model already stands at 270, the picture is between the
    // ends, and the delegate has heard nothing. Another 0.16 brings the total to 0.31 seconds,
    // when the slide is over and the event must have come.
    advance(0.15);
    EXPECT_GT(drawnCenterX(), 0);
    EXPECT_LT(drawnCenterX(), 270);
    EXPECT_TRUE(takeEvents().empty());
    advance(0.16);
    EXPECT_EQ(drawnCenterX(), 270);
    EXPECT_EQ(takeEvents(), Log { "open" });

    drawer->toggleLeftView();
    EXPECT_FALSE(drawer->isLeftOpen());
    advance(0.15);
    EXPECT_TRUE(takeEvents().empty());
    EXPECT_EQ(left->view()->superview(), drawer->view()); // still in sight while the centre slides back
    advance(0.16);
    EXPECT_EQ(drawnCenterX(), 0);
    EXPECT_EQ(takeEvents(), Log { "close" });
    EXPECT_EQ(left->view()->superview(), nullptr);

    // Without animation the delegate hears at once; a second open is no change.
    drawer->openLeftView(false);
    drawer->openLeftView(false);
    EXPECT_EQ(takeEvents(), Log { "open (not animated)" });
    EXPECT_EQ(centerX(), 270);

    // A wider drawer keeps the same ledge.
    drawer->view()->setFrame({ 0, 0, 568, 320 });
    drawer->view()->layoutIfNeeded();
    // The ledge stays at 50 and the left side takes the rest: 568 - 50 = 518.
    EXPECT_EQ(drawer->leftWidth(), 518);
    EXPECT_EQ(centerX(), 518);
    EXPECT_EQ(left->view()->frame().width(), 518);
}

TEST_F(DrawerControllerTest, TapOnTheOpenCentreClosesItAndReachesNothingInside)
{
    TouchScript::tap(window, { 20, 120 });
    advance(0.1);
    EXPECT_EQ(center->presses, 1); // closed: the centre's button works

    drawer->openLeftView(false);
    takeEvents();
    TouchScript::tap(window, { 100, 300 }); // on the left side: stays open
    advance(0.1);
    EXPECT_TRUE(drawer->isLeftOpen());

    // With the centre at 270 this point is 20 points into its button. The tap must close the
    // drawer instead of pressing, so presses stays at 1.
    TouchScript::tap(window, { 290, 120 }); // on the button, in the ledge
    advance(0.1);
    EXPECT_FALSE(drawer->isLeftOpen());
    advance(0.3);
    EXPECT_EQ(takeEvents(), Log { "close" });
    EXPECT_EQ(center->presses, 1);
    EXPECT_EQ(centerX(), 0);

    TouchScript::tap(window, { 20, 120 }); // closed again: the centre has its touches back
    advance(0.1);
    EXPECT_EQ(center->presses, 2);
}

// Each row sets the mode and the starting side, drags once, and checks twice: while the finger is
// down, for whether the centre follows, and after the release, for where it comes to rest.
TEST_F(DrawerControllerTest, DraggingFollowsThePanningMode)
{
    struct Case {
        const char* name;
        DrawerPanningMode mode;
        bool startsOpen;
        Point from, to;
        TimeInterval duration;
        bool movesWithFinger;
        bool endsOpen;
        Log events;
    };
    // The two short drags cover the same 80 points and differ only in speed: 40 points per second
    // falls back, 800 opens. A drag that ends where it began reports no event, so those rows have
    // an empty list.
    const Case cases[] = {
        { "off: the closed centre stays put", DrawerPanningMode::None, false, { 20, 300 }, { 220, 300 }, 0.4, false, false, {} },
        { "off: the open centre stays put", DrawerPanningMode::None, true, { 300, 300 }, { 100, 300 }, 0.4, false, true, {} },
        { "on: dragging the closed centre right opens", DrawerPanningMode::FullView, false, { 20, 300 }, { 220, 300 }, 0.4, true, true, { "open" } },
        { "on: dragging the open centre left closes", DrawerPanningMode::FullView, true, { 300, 300 }, { 100, 300 }, 0.4, true, false, { "close" } },
        { "on: a short slow drag falls back closed", DrawerPanningMode::FullView, false, { 20, 300 }, { 100, 300 }, 2.0, true, false, {} },
        { "on: a short quick flick opens", DrawerPanningMode::FullView, false, { 20, 300 }, { 100, 300 }, 0.1, true, true, { "open" } },
        { "on: a vertical drag is the centre's", DrawerPanningMode::FullView, false, { 100, 100 }, { 100, 400 }, 0.4, false, false, {} },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        drawer->setPanningMode(c.mode);
        if (c.startsOpen)
            drawer->openLeftView(false);
        else
            drawer->closeLeftView(false);
        // Drops the event that setting the starting side may have sent, so the row's list holds
        // just what the drag caused.
        takeEvents();
        double start = centerX();

        TouchScript::drag(window, c.from, c.to, c.duration);
        // Nine tenths of the way the finger is still down, so a changed position comes from
        // following it and not from the slide after release.
        advance(c.duration * 0.9);
        EXPECT_EQ(centerX() != start, c.movesWithFinger) << centerX();
        // The last tenth of the drag, then half a second for the centre to settle.
        advance(c.duration * 0.1 + 0.5);
        EXPECT_EQ(drawer->isLeftOpen(), c.endsOpen);
        EXPECT_EQ(centerX(), c.endsOpen ? 270 : 0);
        EXPECT_EQ(takeEvents(), c.events);
        // The left view is in the hierarchy only while the drawer is open, also after a drag that
        // showed it for a moment and fell back.
        EXPECT_EQ(left->view()->superview() != nullptr, c.endsOpen);
    }
}

TEST_F(DrawerControllerTest, LeftSideAppearsAsItOpensAndDisappearsAsItCloses)
{
    EXPECT_EQ(launchLog, (Log { "center.willAppear", "center.didAppear" })); // with the drawer; the left side is closed

    drawer->toggleLeftView();
    // The first call of each pair comes with the toggle itself, the second only when the slide has
    // ended.
    EXPECT_EQ(take(), (Log { "left.willAppear" }));
    advance(0.31);
    EXPECT_EQ(take(), (Log { "left.didAppear" }));
    drawer->toggleLeftView();
    EXPECT_EQ(take(), (Log { "left.willDisappear" }));
    advance(0.31);
    EXPECT_EQ(take(), (Log { "left.didDisappear" }));

    // Closed again before it was open: it never did appear, and the delegate hears nothing.
    takeEvents();
    drawer->toggleLeftView();
    advance(0.1);
    drawer->toggleLeftView();
    advance(0.5);
    EXPECT_EQ(take(), (Log { "left.willAppear", "left.willDisappear", "left.didDisappear" }));
    EXPECT_TRUE(takeEvents().empty());

    // A drag that opens part way and falls back: the same pairs.
    drawer->setPanningMode(DrawerPanningMode::FullView);
    // 60 points in 2 seconds, too short and slow to open. After 1 second the finger is half way
    // and the left side has begun to appear; the next 1.5 seconds take in the release and the
    // slide back.
    TouchScript::drag(window, { 20, 300 }, { 80, 300 }, 2.0);
    advance(1);
    EXPECT_EQ(take(), (Log { "left.willAppear" }));
    advance(1.5);
    EXPECT_EQ(take(), (Log { "left.willDisappear", "left.didDisappear" }));
    EXPECT_TRUE(takeEvents().empty());

    // The centre goes with the drawer, and so does an open left side.
    drawer->openLeftView(false);
    take();
    window->setRootViewController(ViewController::create());
    // Both sides hear that they will disappear before either hears that it did, the centre first
    // each time.
    EXPECT_EQ(take(), (Log { "center.willDisappear", "left.willDisappear", "center.didDisappear", "left.didDisappear" }));
}

}
