/*
 * Checks the order in which view controllers hear about loading, appearing and changing parents,
 * in windows, parent-child pairs, modal presentations and navigation stacks. Controllers that log
 * their callbacks write into one shared list, so the order between different controllers can be
 * compared as well as the order within one. A test acts, moves the manual clock where a transition
 * or a queued callback needs it, then takes the list, which empties it for the next step.
 */
#include "Platform/UI/ViewController.h"

#include "Platform/UI/Layer.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/View.h"
#include "Platform/UI/Window.h"
#include "tests/Support/ManualClockTest.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

using Log = std::vector<std::string>;

// Writes "name.event" to the shared log for each callback it overrides. A null parent is logged
// apart as "(null)", which tells leaving a parent from joining one. The forwarding flag decides
// whether appearance events are passed on to its children automatically.
class LoggingController : public ViewController {
public:
    LoggingController(std::string name, std::shared_ptr<Log> log, bool forwards = true)
        : m_name(std::move(name))
        , m_log(std::move(log))
        , m_forwards(forwards)
    {
    }
    void viewDidLoad() override { add("viewDidLoad"); }
    void viewWillAppear(bool) override { add("willAppear"); }
    void viewDidAppear(bool) override { add("didAppear"); }
    void viewWillDisappear(bool) override { add("willDisappear"); }
    void viewDidDisappear(bool) override { add("didDisappear"); }
    void willMoveToParentViewController(const std::shared_ptr<ViewController>& parent) override { add(parent ? "willMove" : "willMove(null)"); }
    void didMoveToParentViewController(const std::shared_ptr<ViewController>& parent) override { add(parent ? "didMove" : "didMove(null)"); }
    bool shouldAutomaticallyForwardAppearanceMethods() const override { return m_forwards; }

private:
    void add(const std::string& event) { m_log->push_back(m_name + "." + event); }
    std::string m_name;
    std::shared_ptr<Log> m_log;
    bool m_forwards;
};

class ViewControllerTest : public veldrin::test::ManualClockTest {
protected:
    std::shared_ptr<Log> log = std::make_shared<Log>();
    std::shared_ptr<Window> window = Window::create({ 0, 0, 320, 568 });

    std::shared_ptr<LoggingController> make(const std::string& name, bool forwards = true)
    {
        return std::make_shared<LoggingController>(name, log, forwards);
    }
    // Hands over the events and leaves the log empty, so an expectation covers just what happened
    // since the previous call. The controllers keep pointing at the same list.
    Log take() { return std::exchange(*log, {}); }
};

TEST_F(ViewControllerTest, ViewLoadsLazilyOnce)
{
    auto controller = make("a");
    EXPECT_FALSE(controller->isViewLoaded());
    EXPECT_TRUE(log->empty());
    // The first request for the view loads it. Asking whether it is loaded, as above, must not do
    // so, or the log would already hold an entry.
    auto view = controller->view();
    EXPECT_TRUE(controller->isViewLoaded());
    EXPECT_EQ(controller->view(), view);
    EXPECT_EQ(view->viewController(), controller);
    EXPECT_EQ(take(), Log { "a.viewDidLoad" });
}

TEST_F(ViewControllerTest, WindowRootAppearsAndChildrenFollowAutomatically)
{
    auto root = make("root");
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    EXPECT_EQ(root->view()->frame(), window->bounds());
    EXPECT_EQ(Window::keyWindow(), window);
    window->setHidden(true);
    window->makeKeyAndVisible(); // shown again: still listed once
    EXPECT_EQ(Window::windows(), std::vector<std::shared_ptr<Window>> { window });
    // Lets queued work run without moving time. Hiding and showing the window again before this
    // point must leave no second pair of appearance events in the log.
    advance(0);
    EXPECT_EQ(take(), (Log { "root.viewDidLoad", "root.willAppear", "root.didAppear" }));

    auto child = make("child");
    root->addChildViewController(child);
    root->view()->addSubview(child->view());
    // Adding the child sends the "will move" call, but the "did move" call is the caller's duty
    // once the view is in place, which is why it comes last in the log. The appearance events come
    // from adding the view to a parent that is already on screen.
    child->didMoveToParentViewController(root);
    EXPECT_EQ(take(), (Log { "child.willMove", "child.viewDidLoad", "child.willAppear", "child.didAppear", "child.didMove" }));

    // Removal mirrors this: the caller announces the move to null first, taking the view out makes
    // the child disappear, and leaving the parent sends the final "did move".
    child->willMoveToParentViewController(nullptr);
    child->view()->removeFromSuperview();
    child->removeFromParentViewController();
    EXPECT_EQ(take(), (Log { "child.willMove(null)", "child.willDisappear", "child.didDisappear", "child.didMove(null)" }));
}

TEST_F(ViewControllerTest, ManualForwardingReachesChildrenOnlyWhenAsked)
{
    auto root = make("root", false);
    window->setRootViewController(root);
    auto child = make("child");
    root->addChildViewController(child);
    root->view()->addSubview(child->view());
    child->didMoveToParentViewController(root);
    // Drops the events of the setup, so that what follows shows the window's effect alone.
    take();

    window->makeKeyAndVisible();
    advance(0);
    // No child entry here: with automatic forwarding off, the root appears without its child being
    // told.
    EXPECT_EQ(take(), (Log { "root.willAppear", "root.didAppear" }));

    child->beginAppearanceTransition(true, true);
    child->beginAppearanceTransition(true, true); // no second will
    child->endAppearanceTransition();
    // Begins and ends do not add up: two of each still log one "will" and one "did".
    child->endAppearanceTransition();
    child->beginAppearanceTransition(false, false);
    child->endAppearanceTransition();
    EXPECT_EQ(take(), (Log { "child.willAppear", "child.didAppear", "child.willDisappear", "child.didDisappear" }));
}

TEST_F(ViewControllerTest, ModalPresentationAndDismissalWithCompletion)
{
    auto root = make("root");
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    advance(0);
    take();

    auto modal = make("modal");
    int presented = 0, dismissed = 0;
    root->presentViewController(modal, true, [&] { ++presented; });
    EXPECT_EQ(root->presentedViewController(), modal);
    EXPECT_EQ(modal->presentingViewController(), root);
    EXPECT_EQ(modal->view()->window(), window);
    // Partway through the slide: the model centre is already final while the drawn position is
    // still lower on the screen, y growing downwards. The completion must wait for the end,
    // reached within the 0.35 s that both steps add up to.
    advance(0.15);
    EXPECT_EQ(presented, 0);
    EXPECT_GT(modal->view()->layer()->presentationLayer()->position().y, modal->view()->center().y); // sliding up
    advance(0.2);
    EXPECT_EQ(presented, 1);
    EXPECT_EQ(take(), (Log { "modal.viewDidLoad", "modal.willAppear", "root.willDisappear", "modal.didAppear", "root.didDisappear" }));

    // One presentation at a time.
    root->presentViewController(make("second"), false);
    // The refused controller also leaves no trace in the log taken below, so its view was neither
    // loaded nor shown.
    EXPECT_EQ(root->presentedViewController(), modal);

    modal->dismissViewController(false, [&] { ++dismissed; });
    advance(0);
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(modal->view()->superview(), nullptr);
    // The modal controller comes first in both the "will" and the "did" pair, just as when it was
    // presented.
    EXPECT_EQ(take(), (Log { "modal.willDisappear", "root.willAppear", "modal.didDisappear", "root.didAppear" }));
}

TEST_F(ViewControllerTest, NavigationStackPushesAndPops)
{
    auto first = make("first");
    auto navigation = NavigationController::create(first);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    advance(0);
    // The navigation controller logs nothing itself. Its root joins it before its view is loaded,
    // so both move events precede "viewDidLoad".
    EXPECT_EQ(take(), (Log { "first.willMove", "first.didMove", "first.viewDidLoad", "first.willAppear", "first.didAppear" }));
    EXPECT_EQ(first->navigationController(), navigation);

    auto second = make("second");
    navigation->pushViewController(second, true);
    EXPECT_EQ(navigation->topViewController(), second);
    advance(0.3);
    // The pushed controller gets "did move" before the transition ends: the two "did" appearance
    // events come after it.
    EXPECT_EQ(take(), (Log { "second.willMove", "second.viewDidLoad", "first.willDisappear", "second.willAppear", "second.didMove",
                          "first.didDisappear", "second.didAppear" }));
    // A covered page's view leaves the hierarchy, so it has to be put back when the page above it
    // is popped.
    EXPECT_EQ(first->view()->superview(), nullptr);
    EXPECT_EQ(second->view()->frame(), navigation->view()->bounds());

    EXPECT_EQ(navigation->popViewController(false), second);
    EXPECT_EQ(navigation->popViewController(false), nullptr); // never the root
    // No clock step is needed: an unanimated pop delivers its events before it returns. The
    // refused second pop adds none.
    EXPECT_EQ(take(), (Log { "second.willMove(null)", "second.willDisappear", "first.willAppear", "second.didDisappear", "first.didAppear",
                          "second.didMove(null)" }));
    EXPECT_EQ(navigation->viewControllers(), std::vector<std::shared_ptr<ViewController>> { first });
}

TEST_F(ViewControllerTest, NavigationBarShowsTheTopItemAndItsButtonActsForALiveTargetOnly)
{
    auto page = make("page");
    auto navigation = NavigationController::create(page);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    advance(0);
    // An empty item gets no bar: the page has the whole view.
    EXPECT_EQ(navigation->navigationBar(), nullptr);
    EXPECT_EQ(page->view()->frame(), navigation->view()->bounds());

    int closes = 0;
    auto target = std::make_shared<int>(0);
    page->setTitle("Terms");
    // The item is given a weak pointer, so it does not keep its target alive. The target here is a
    // plain int whose value does not matter; just its lifetime does.
    page->navigationItem().setRightBarButtonItem(BarButtonItem::create("Close", BarButtonItem::Style::Done, std::weak_ptr<int>(target),
        [&closes](int&) { ++closes; }));
    navigation->setNavigationBarHidden(false);
    ASSERT_NE(navigation->navigationBar(), nullptr);
    EXPECT_EQ(navigation->navigationBarTitleLabel()->text(), "Terms");
    ASSERT_NE(navigation->rightBarButton(), nullptr);
    EXPECT_EQ(navigation->rightBarButton()->currentTitle(), "Close");
    EXPECT_EQ(page->view()->frame().minY(), NavigationController::NavigationBarHeight);
    // With the top edge at the bar's height and the bottom edge unchanged, the page has been
    // shortened, not pushed down.
    EXPECT_EQ(page->view()->frame().maxY(), navigation->view()->bounds().maxY());

    navigation->rightBarButton()->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(closes, 1);
    // Releases the last strong reference, so the next tap finds an expired target and the count
    // stays at 1.
    target.reset();
    navigation->rightBarButton()->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(closes, 1);

    navigation->setNavigationBarHidden(true);
    EXPECT_EQ(navigation->navigationBar(), nullptr);
    EXPECT_EQ(page->view()->frame(), navigation->view()->bounds());
}

}
