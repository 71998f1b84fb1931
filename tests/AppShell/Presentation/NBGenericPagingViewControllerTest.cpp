/*
 * Checks the pager that shows location pages over the main screen: which pages it opens with, how
 * a choice in the list moves it, and how a sideways swipe pages it while an upward flick dismisses
 * it. The fixture wires a data source and a horizontal strip, builds the pager from them, and
 * places it in a new window by hand. Tests save their locations before calling open, since the
 * initial location comes from that list.
 */
#include "AppShell/Presentation/NBGenericPagingViewController.h"

#include "AppShell/Refresh/NBPullToRefreshGestureHandler.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/LayerRenderer.h"
#include "Platform/UI/PanGestureRecognizer.h"
#include "tests/AppShell/Navigation/NBPageStripTestSupport.h"
#include "tests/AppShell/Refresh/NBRefreshUserInterfaceTestSupport.h"
#include "tests/Support/TestOutput.h"

#include <iostream>

using namespace veldrin::test;

namespace {

/// The main screen's page strip with the pager's own strip presented over it: the pager over
/// `count` saved locations shows test pages in its own horizontal strip, over a screen of the
/// test page colour, with a presenter that keeps a stack.
class NBGenericPagingViewControllerTest : public NBPagesTest<NBLocationManagementController> {
protected:
    void open(std::shared_ptr<NBUserLocation> initial)
    {
        dataSource = NBLocationManagementController::create();
        dataSource->setUserLocationsController(locations);
        dataSource->setLocationBarTransitionViewController(transition);
        dataSource->setAnimationViewController(scene);
        dataSource->setViewControllerHasUserLocationFactory(pages);
        pagerStrip = NBStripViewController::create();
        pagerStrip->setLayoutDirectionType(NBStripViewController::LayoutDirectionHorizontal);
        pager = NBGenericPagingViewController::create(pagerStrip, std::move(initial), dataSource);
        pager->setPullToRefreshGestureHandler(handler);
        pager->setPresentationController(presenter);
        // Starts from an empty stack, so that the pager pushed below is its only entry and a
        // dismissal leaves the stack empty.
        presenter->stack.clear();

        auto screen = plat::ViewController::create();
        screen->view()->setBackgroundColor(NBColor::daySkyColor());
        window = plat::Window::create({ 0, 0, Width, 568 });
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        // The pager is put on screen by hand, without a presentation transition: its view fills
        // the screen, its controller becomes a child, and the presenter's stack gets the matching
        // entry.
        pager->view()->setFrame(screen->view()->bounds());
        screen->addChildViewController(pager);
        screen->view()->addSubview(pager->view());
        presenter->stack.push_back(pager);
        plat::Window::layoutVisibleWindows();
        advance(0.1);
    }
    // Saves numbers 0 to count - 1 in order, so that a location's index in the list equals the
    // number in its name.
    void saveLocations(int count)
    {
        for (int i = 0; i < count; ++i)
            save(i);
    }
    Log pagerShown() const
    {
        Log names;
        for (const auto& page : pagerStrip->viewControllersInStrip())
            names.push_back(nameOf(std::dynamic_pointer_cast<NBHasUserLocation>(page)->userLocation()));
        return names;
    }
    std::string pagerInView() const
    {
        auto page = dataSource->pageInView();
        // A missing page gives "none", which fails a comparison readably where a null dereference
        // would end the run.
        return page ? nameOf(std::dynamic_pointer_cast<NBHasUserLocation>(page)->userLocation()) : "none";
    }

    std::shared_ptr<NBRefreshTestPresenter> presenter = std::make_shared<NBRefreshTestPresenter>();
    std::shared_ptr<NBPullToRefreshGestureHandler> handler = NBPullToRefreshGestureHandler::create();
    std::shared_ptr<NBLocationManagementController> dataSource;
    std::shared_ptr<NBStripViewController> pagerStrip;
    // Hides the base fixture's member of the same name; in these tests pager is the presented
    // screen, and dataSource is what supplies its pages.
    std::shared_ptr<NBGenericPagingViewController> pager;
};

TEST_F(NBGenericPagingViewControllerTest, OpensOnTheGivenLocationWithItsNeighboursReady)
{
    struct Case {
        int count;
        int initial; // -1: a location no longer in the list
        Log pages;
        std::string inView;
    };
    // The strip holds at most three pages here. City 2 of five has a neighbour on each side; City
    // 4 is the last, so the three pages shift back to 2, 3 and 4; a location that is not in the
    // list falls back to the first one; a single location gives a single page.
    const Case cases[] = {
        { 5, 2, { "City 1", "City 2", "City 3" }, "City 2" },
        { 5, 4, { "City 2", "City 3", "City 4" }, "City 4" },
        { 5, -1, { "City 0", "City 1", "City 2" }, "City 0" },
        { 1, 0, { "City 0" }, "City 0" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.count << " locations, opened on " << c.initial);
        // GoogleTest runs SetUp and TearDown once around the whole test body, so each row renews
        // the fixture itself.
        TearDown();
        SetUp();
        saveLocations(c.count);
        std::shared_ptr<NBUserLocation> initial;
        if (c.initial < 0) {
            // Saved and deleted again, which leaves a complete location object whose key the list
            // no longer knows.
            initial = save(99);
            locations->deleteLocationByKey(*initial->key());
        } else {
            initial = locations->userLocations().at(std::size_t(c.initial));
        }
        open(initial);
        EXPECT_EQ(pagerShown(), c.pages);
        EXPECT_EQ(pagerInView(), c.inView);
        EXPECT_EQ(pagerStrip->view()->frame(), pager->view()->bounds());
        EXPECT_EQ(pagerStrip->parentViewController(), pager);
        EXPECT_TRUE(pagerStrip->scrollView()->isPagingEnabled());
        // An unset answer counts as opaque and fails: the pager has to state that it is not
        // opaque.
        EXPECT_FALSE(pager->isOpaque().value_or(true));
        EXPECT_EQ(pager->locationPagingScrollView(), pagerStrip->scrollView());
        ASSERT_TRUE(pager->panGestureMediator());
        EXPECT_EQ(pager->panGestureMediator()->panGestureRecognizer()->view(), pager->view());
    }
}

// While the overlay is open the list talks to its data source: choosing a location pages the
// overlay (and makes that location the active one).
TEST_F(NBGenericPagingViewControllerTest, ChoosingALocationInTheListPagesTheOverlay)
{
    saveLocations(5);
    open(locations->userLocations().at(1));
    pager->willBecomeActiveLocationListViewControllerDelegate();
    auto listDelegate = pager->locationListViewControllerDelegate();
    ASSERT_EQ(listDelegate, std::static_pointer_cast<NBLocationListViewControllerDelegate>(dataSource));
    // City 4 is not among the pages 0, 1 and 2 around the start, so the strip has to replace
    // pages, not just scroll to a neighbour. As the last of five, City 4 ends up with 2 and 3
    // before it.
    listDelegate->didSelectLocationAtIndex(*list, 4, true);
    advance(1);
    EXPECT_EQ(pagerInView(), "City 4");
    EXPECT_EQ(pagerShown(), (Log { "City 2", "City 3", "City 4" }));
    EXPECT_EQ(active(), "City 4");
}

TEST_F(NBGenericPagingViewControllerTest, SwipingPagesAndAnUpwardFlickDismisses)
{
    saveLocations(3);
    open(locations->userLocations().at(0));
    plat::TouchScript::drag(window, { 280, 300 }, { 40, 300 }, 0.25);
    advance(3);
    EXPECT_EQ(pagerInView(), "City 1");
    EXPECT_EQ(active(), "City 1");

    // Half lifted: the finger holds the overlay 200 pt up.
    plat::Point at { 160, 450 };
    // Twenty moves of 10 points, one every sixtieth of a second, take the finger from y 450 to
    // 250. The overlay follows it one to one, hence the origin of exactly -200, and has begun to
    // fade.
    window->touchDown(at);
    for (int i = 0; i < 20; ++i) {
        advance(1.0 / 60);
        at.y -= 10;
        window->touchMove(at);
    }
    EXPECT_DOUBLE_EQ(pager->view()->frame().origin.y, -200);
    EXPECT_LT(pager->view()->alpha(), 1);
    auto root = window->rootViewController()->view();
    root->layoutIfNeeded();
    plat::LayerRenderer renderer({ 320, 568 }, 2);
    auto picture = renderer.render(*root->layer());
    ASSERT_TRUE(picture);
    const auto file = testOutputFolder("NBGenericPagingViewControllerTest") / "NBGenericPagerHalfLifted.png";
    ASSERT_TRUE(picture->writePNG(file));
    std::cout << "[ picture  ] " << file.string() << "\n";

    // A quick last flick upward.
    for (int i = 0; i < 3; ++i) {
        // Three moves of 20 points at the same interval make 1200 points a second, twice the speed
        // of the lift, so the finger is moving fast upwards when it is released at y 190.
        advance(1.0 / 60);
        at.y -= 20;
        window->touchMove(at);
    }
    window->touchUp(at);
    // The stack is already empty at the release; the view and the controller are checked a second
    // later, once the dismissal has had time to run.
    EXPECT_TRUE(presenter->stack.empty());
    advance(1);
    EXPECT_EQ(pager->view()->superview(), nullptr);
    EXPECT_EQ(pager->parentViewController(), nullptr);
}

}
