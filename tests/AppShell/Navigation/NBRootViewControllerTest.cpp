/*
 * Checks the root screen from three sides: a storyboard built in code whose segues fill its two
 * containers, the orientation mask, and the hit testing of its root view. The first test follows
 * the whole path from scene creation through window layout to the appearance calls, which both
 * child screens write into one shared log so that their order can be compared. The touch test
 * needs no controller: it builds the root view by hand and changes the delegate's redirect target
 * from case to case.
 */
#include "AppShell/Navigation/NBRootViewController.h"

#include "AppShell/Navigation/NBRootView.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/Storyboard.h"
#include "Platform/UI/Window.h"
#include "tests/AppShell/AppShellTest.h"

using namespace veldrin::test;

namespace {

/// A child screen that notes its appearance calls.
class AppearanceLog final : public plat::ViewController {
public:
    // Keeps a reference to the caller's log, not a copy, so the vector must outlive the screen,
    // and two screens given the same vector write into one sequence.
    explicit AppearanceLog(std::vector<std::string>& log, std::string name)
        : m_log(log)
        , m_name(std::move(name))
    {
    }
    void viewWillAppear(bool) override { m_log.push_back(m_name + " will appear"); }
    void viewDidAppear(bool) override { m_log.push_back(m_name + " did appear"); }
    void viewWillDisappear(bool) override { m_log.push_back(m_name + " will disappear"); }
    void viewDidDisappear(bool) override { m_log.push_back(m_name + " did disappear"); }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

// Answers the root view's question with whatever view the test has put in target; null means that
// there is no overlay to send the touch to.
class Redirect final : public NBRootViewDelegate {
public:
    std::shared_ptr<plat::View> target;
    std::shared_ptr<plat::View> touchRedirectTargetForRootView(NBRootView&) override { return target; }
};

}

class NBRootViewControllerTest : public AppShellTest { };

TEST_F(NBRootViewControllerTest, EmbedsItsScenesThroughItsSeguesAndKeepsTheBarTwentyPointsHigh)
{
    std::vector<std::string> log;
    plat::StoryboardDefinition definition;
    definition.initialScene = "Root";
    definition.scenes["Root"] = { .make = [](plat::StoryboardSceneContext&) -> std::shared_ptr<plat::ViewController> { return NBRootViewController::create(); },
        .segues = {
            { NBRootViewController::ToAppNavigationSegue, "Main", [](plat::ViewController& source) {
                 // The cast relies on the "Root" scene's maker returning an NBRootViewController;
                 // a different controller there would make both segue functions invalid.
                 return static_cast<NBRootViewController&>(source).navigationContainerView();
             } },
            { NBRootViewController::ToAdAndBrandingSegue, "Bar", [](plat::ViewController& source) {
                 return static_cast<NBRootViewController&>(source).adAndBrandingContainerView();
             } },
        } };
    definition.scenes["Main"] = { .make = [&log](plat::StoryboardSceneContext&) -> std::shared_ptr<plat::ViewController> { return std::make_shared<AppearanceLog>(log, "main"); } };
    definition.scenes["Bar"] = { .make = [&log](plat::StoryboardSceneContext&) -> std::shared_ptr<plat::ViewController> { return std::make_shared<AppearanceLog>(log, "bar"); } };
    // The definition is moved into the registry, so all scenes and segues have to be filled in
    // before this line.
    plat::Storyboard::registerStoryboard("RootTest", std::move(definition));

    auto root = std::dynamic_pointer_cast<NBRootViewController>(plat::Storyboard::named("RootTest")->instantiateInitialViewController());
    ASSERT_TRUE(root);
    auto window = plat::Window::create({ 0, 0, 320, 568 });
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    plat::Window::layoutVisibleWindows();
    advance(0.1);

    ASSERT_TRUE(root->adAndBrandingViewController());
    EXPECT_EQ(root->adAndBrandingViewController()->view()->superview(), root->adAndBrandingContainerView());
    EXPECT_EQ(root->adAndBrandingHeightConstraint()->constant(), NBRootViewController::AdAndBrandingBarHeight);
    // In a window 568 points high the 20-point bar starts at 568 - 20 = 548, and the navigation
    // container takes the 548 points above it, so the two meet without a gap or an overlap.
    EXPECT_EQ(root->adAndBrandingContainerView()->frame(), plat::Rect(0, 548, 320, 20));
    EXPECT_EQ(root->navigationContainerView()->frame(), plat::Rect(0, 0, 320, 548));

    // Appearance reaches both children after the root's own, in order.
    EXPECT_EQ(log, (std::vector<std::string> { "main will appear", "bar will appear", "main did appear", "bar did appear" }));
    // Cleared so that the second comparison sees the disappearance calls alone.
    log.clear();
    window->setRootViewController(nullptr);
    advance(0.1);
    EXPECT_EQ(log, (std::vector<std::string> { "main will disappear", "bar will disappear", "main did disappear", "bar did disappear" }));
}

TEST_F(NBRootViewControllerTest, StaysInPortrait)
{
    auto root = NBRootViewController::create();
    EXPECT_EQ(root->supportedInterfaceOrientations(), plat::interfaceOrientationMask::Portrait);
}

TEST_F(NBRootViewControllerTest, TheBarsEmptyAreaPassesTouchesToTheTopOverlayButThePartnerButtonKeepsItsOwn)
{
    auto rootView = NBRootView::create({ 0, 0, 320, 568 });
    auto overlay = plat::View::create({ 0, 0, 320, 568 });
    auto bar = plat::View::create({ 0, 548, 320, 20 });
    auto partner = plat::Button::create();
    // The frame is in the bar's coordinates. In the root view the button covers x 250 to 320 and y
    // 548 to 568, so the point (280, 558) hits it while (100, 558) hits the bare bar.
    partner->setFrame({ 250, 0, 70, 20 });
    // The overlay fills the whole root view and the bar is added after it, so the bar lies in
    // front and takes touches at y 558 unless they are redirected.
    rootView->addSubview(overlay);
    rootView->addSubview(bar);
    bar->addSubview(partner);
    rootView->setAdAndBrandingView(bar);
    rootView->setPartnerBrandingView(partner);
    auto redirect = std::make_shared<Redirect>();
    rootView->setDelegate(redirect);

    struct Case {
        const char* name;
        plat::Point point;
        bool overlayPresented;
        std::shared_ptr<plat::View> expected;
    };
    const Case cases[] = {
        { "empty bar, no overlay", { 100, 558 }, false, bar },
        { "empty bar, overlay", { 100, 558 }, true, overlay },
        { "partner button, overlay", { 280, 558 }, true, partner },
        { "partner button, no overlay", { 280, 558 }, false, partner },
        { "above the bar, overlay", { 100, 300 }, true, overlay },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One root view serves all cases; only the delegate's answer changes, so it has to be set
        // before each hit test.
        redirect->target = c.overlayPresented ? overlay : nullptr;
        EXPECT_EQ(rootView->hitTest(c.point), c.expected);
    }
}
