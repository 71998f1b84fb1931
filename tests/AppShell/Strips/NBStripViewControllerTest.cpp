/*
 * Drives a real strip in a 320 × 568 window and checks listing, layout, presentation, scrolling
 * and drag reordering. The usual path is to fill the source with cards, set its predicate or
 * estimate, show the strip, then scroll or touch and compare frames, moves and event lines.
 * Animations, presses and auto-scroll steps run on a manual clock, so a test must advance time
 * before it reads their results. Events pile up from the first reload, which is why many tests
 * clear them before the step they examine.
 */
#include "AppShell/Strips/NBStripViewController.h"

#include "AppShell/Strips/NBReorderGestureRecognizer.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/PanGestureRecognizer.h"
#include "Platform/UI/ScreenRenderer.h"
#include "Platform/UI/SwipeGestureRecognizer.h"
#include "Platform/UI/TapGestureRecognizer.h"
#include "Platform/UI/TouchScript.h"
#include "Platform/UI/Window.h"
#include "tests/AppShell/Strips/NBStripTestSupport.h"
#include "tests/Support/ManualClockTest.h"
#include "tests/Support/TestOutput.h"


using namespace veldrin::test;
using Names = std::vector<std::string>;

// Holds one strip whose data source and delegate are the same recorder. The fixture keeps the
// shared pointer to that recorder so tests can change its cards and read its records.
class NBStripViewControllerTest : public ManualClockTest {
protected:
    void SetUp() override
    {
        // Table tests call SetUp again for each case on the same fixture, sometimes with no
        // TearDown between, so a window left from the previous case has to let go of its strip
        // first.
        if (window) {
            window->setRootViewController(nullptr);
            window.reset();
        }
        ManualClockTest::SetUp();
        source = std::make_shared<NBStripTestDataSource>();
        strip = NBStripViewController::create();
        strip->setDataSource(source);
        strip->setDelegate(source);
    }

    void TearDown() override
    {
        // Also runs a second time after table tests that call it themselves; the window is null by
        // then and is skipped.
        if (window)
            window->setRootViewController(nullptr);
        window.reset();
        ManualClockTest::TearDown();
    }

    /// Cards named A, B, C ... of the given lengths.
    void addCards(const std::vector<double>& lengths)
    {
        // The letter comes from the number of cards already there, so a second call carries on the
        // sequence instead of starting at A again.
        for (double length : lengths)
            source->cards.push_back(NBStripTestCard::create(std::string(1, char('A' + source->cards.size())), length));
    }

    /// Puts the strip on a 320 × 568 screen and loads it.
    void showStrip(int layoutDirection = NBStripViewController::LayoutDirectionVertical)
    {
        strip->setLayoutDirectionType(layoutDirection);
        window = plat::Window::create({ 0, 0, 320, 568 });
        window->setBackgroundColor(plat::Color::white());
        window->setRootViewController(strip);
        window->makeKeyAndVisible();
        plat::Window::layoutVisibleWindows();
        // Comes last, when the strip has its direction and its laid-out bounds: a strip without
        // bounds presents nothing. Showing the window does not list by itself, so the source is
        // asked for indexes from this call on.
        strip->reloadData();
    }

    // Gives null for an unknown name, and callers use the result unchecked, so the name must be
    // that of a card still in the source.
    std::shared_ptr<NBStripTestCard> card(const char* name) const
    {
        for (auto& c : source->cards) {
            if (c->name() == name)
                return c;
        }
        return nullptr;
    }

    void scrollTo(double offset)
    {
        if (strip->isHorizontal())
            strip->scrollView()->setContentOffset({ offset, 0 });
        else
            strip->scrollView()->setContentOffset({ 0, offset });
    }

    Names presented() const { return namesIn(strip->presentedControllers()); }

    /// The point of a card's handle on screen.
    plat::Point handleOf(const char* name) const
    {
        auto c = card(name);
        plat::Rect frame = c->view()->frame();
        // Turns a content position into a screen position by taking off the scroll offset. With
        // 150-point cards at offset 0, B's handle is at 150 + 20 = 170. It holds for vertical
        // strips only, as x is fixed at the middle of the screen.
        return { 160, frame.y() - strip->scrollView()->contentOffset().y + NBStripTestCard::HandleHeight / 2 };
    }

    // A finger held down at `at` long enough for the reorder press to begin.
    void press(plat::Point at)
    {
        finger = at;
        window->touchDown(at);
        advance(0.1);
    }
    // The held finger moves to `to` in steps of at most 4 points, one each frame.
    void moveFinger(plat::Point to)
    {
        double distance = std::hypot(to.x - finger.x, to.y - finger.y);
        // A move from 20 to 170 covers 150 points, and 150 / 4 = 37.5 rounds up to 38 steps. At
        // least one step is sent, so a move to the same point still delivers a touch.
        int steps = std::max(1, int(std::ceil(distance / 4)));
        // The start is copied because the loop overwrites the finger's position at each step.
        plat::Point from = finger;
        for (int i = 1; i <= steps; ++i) {
            double t = double(i) / steps;
            finger = { from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t };
            window->touchMove(finger);
            advance(plat::TouchScript::moveInterval);
        }
    }
    void lift()
    {
        // Ends the touch where the last move left it, so a test has to move through moveFinger for
        // this point to be right.
        window->touchUp(finger);
        advance(0.01);
    }

    double offsetY() const { return strip->scrollView()->contentOffset().y; }

    std::shared_ptr<NBStripTestDataSource> source;
    std::shared_ptr<NBStripViewController> strip;
    std::shared_ptr<plat::Window> window;
    plat::Point finger;
};

// MARK: - Listing, layout and presentation

TEST_F(NBStripViewControllerTest, AnEmptyDataSourceGivesAnEmptyStripAndRemovingAllDataZeroesTheContent)
{
    showStrip();
    // Even an empty source is asked once, since listing ends at the first null.
    EXPECT_EQ(source->askedIndexes, (std::vector<std::size_t> { 0 }));
    EXPECT_TRUE(strip->viewControllersInStrip().empty());
    EXPECT_EQ(strip->scrollView()->contentSize().height, 0);
    EXPECT_EQ(strip->scrollView()->contentSize().width, 320) << "across the axis, the strip's width";

    addCards({ 100, 100 });
    strip->reloadData();
    // The first 0 is left from the empty listing; the reload then asks 0 and 1 for the cards and 2
    // for the end.
    EXPECT_EQ(source->askedIndexes, (std::vector<std::size_t> { 0, 0, 1, 2 }));
    // Unlike a reload with an empty source, which keeps the width of 320, this zeroes both
    // dimensions, and it tears the cards down as well.
    strip->removeAllData();
    EXPECT_TRUE(strip->viewControllersInStrip().empty());
    EXPECT_TRUE(strip->presentedControllers().empty());
    EXPECT_EQ(strip->scrollView()->contentSize(), (plat::Size { 0, 0 }));
    EXPECT_EQ(source->namesOf("tear down"), (Names { "A", "B" }));
    EXPECT_FALSE(card("A")->parentViewController());
    EXPECT_FALSE(card("A")->view()->superview());
}

TEST_F(NBStripViewControllerTest, LayoutPutsChildrenEndToEndTruncatingEachRunningOffset)
{
    struct Case {
        int direction;
        std::vector<double> lengths;
        std::vector<double> origins;
        double contentLength;
    };
    // Each end is cut to a whole number before the next child starts there. In the first row 100.6
    // becomes 100, 100 + 200.7 becomes 300 and 300 + 50.2 becomes 350. Cutting only the final sum
    // would give 351.
    const Case cases[] = {
        { NBStripViewController::LayoutDirectionVertical, { 100.6, 200.7, 50.2 }, { 0, 100, 300 }, 350 },
        { NBStripViewController::LayoutDirectionVertical, { 0.9, 0.9, 10 }, { 0, 0, 0 }, 10 },
        { NBStripViewController::LayoutDirectionHorizontal, { 320.5, 320.5, 320.5 }, { 0, 320, 640 }, 960 },
        { 7, { 99.99, 1 }, { 0, 99 }, 100 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        SetUp();
        addCards(c.lengths);
        showStrip(c.direction);
        bool horizontal = c.direction != NBStripViewController::LayoutDirectionVertical;
        for (std::size_t i = 0; i < c.lengths.size(); ++i) {
            plat::Rect frame = source->cards[i]->view()->frame();
            EXPECT_EQ(horizontal ? frame.x() : frame.y(), c.origins[i]) << i;
            // A child that has not been presented keeps its own size across the axis, so that
            // check is limited to presented ones.
            if (strip->isViewControllerPresented(source->cards[i])) {
                EXPECT_EQ(horizontal ? frame.y() : frame.x(), 0) << i;
                EXPECT_EQ(horizontal ? frame.height() : frame.width(), horizontal ? 568 : 320) << "presented, so stretched across " << i;
            }
        }
        plat::Size content = strip->scrollView()->contentSize();
        EXPECT_EQ(horizontal ? content.width : content.height, c.contentLength);
        EXPECT_EQ(horizontal ? content.height : content.width, horizontal ? 568 : 320);
        // A direction value of 7 is laid out horizontally yet does not page: layout asks whether
        // the value is vertical, while paging needs exactly the horizontal one.
        EXPECT_EQ(strip->scrollView()->isPagingEnabled(), c.direction == NBStripViewController::LayoutDirectionHorizontal);
        EXPECT_EQ(strip->scrollView()->scrollsToTop(), !horizontal);
        TearDown();
    }
}

TEST_F(NBStripViewControllerTest, PresentsExactlyTheChildrenThatOverlapTheVisibleBounds)
{
    struct Case {
        int direction;
        double offset;
        Names presented;
    };
    // A child counts when it overlaps the visible range by more than an edge. At offset 368 the
    // range is 368 to 936, so B (200 to 400) and E (800 to 1000) are in. At 400, B ends just where
    // the range begins and is out.
    const Case cases[] = {
        { NBStripViewController::LayoutDirectionVertical, 0, { "A", "B", "C" } },
        { NBStripViewController::LayoutDirectionVertical, 368, { "B", "C", "D", "E" } },
        { NBStripViewController::LayoutDirectionVertical, 400, { "C", "D", "E" } }, // B only touches the top edge
        { NBStripViewController::LayoutDirectionVertical, 432, { "C", "D", "E" } },
        { NBStripViewController::LayoutDirectionHorizontal, 0, { "A", "B" } },
        { NBStripViewController::LayoutDirectionHorizontal, 320, { "B", "C", "D" } },
        { NBStripViewController::LayoutDirectionHorizontal, 400, { "C", "D" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.direction << " at " << c.offset);
        SetUp();
        addCards({ 200, 200, 200, 200, 200 });
        showStrip(c.direction);
        scrollTo(c.offset);
        Names names = presented();
        // The test fixes which children are presented, not the order in which the strip lists
        // them.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.presented);
        TearDown();
    }

    // A paging strip at rest shows one page: its neighbours only share its edges.
    SetUp();
    source->cards = { NBStripTestCard::create("A", 320), NBStripTestCard::create("B", 320), NBStripTestCard::create("C", 320) };
    showStrip(NBStripViewController::LayoutDirectionHorizontal);
    scrollTo(320);
    EXPECT_EQ(presented(), (Names { "B" }));
}

TEST_F(NBStripViewControllerTest, ScrollingOutDeactivatesWithoutTearDownAndBackAddsNoSecondRecognizer)
{
    addCards({ 300, 300, 300, 300 });
    source->reorderable = [](const NBStripTestCard&) { return true; };
    showStrip();
    // With immediate loading all four are placed at once, though only A and B reach into the 568
    // points on screen.
    EXPECT_EQ(source->namesOf("place"), (Names { "A", "B", "C", "D" }));
    EXPECT_EQ(presented(), (Names { "A", "B" }));
    // Recognizers are added on presentation, not on placement, so C and D have none yet.
    EXPECT_EQ(strip->reorderGestureRecognizers().size(), 2u);
    EXPECT_TRUE(card("A")->handle()->isUserInteractionEnabled());

    source->events.clear();
    scrollTo(600);
    EXPECT_EQ(presented(), (Names { "C", "D" }));
    // Departing children are dealt with in full before arriving ones, and the scroll callback
    // comes after both, so a delegate told of a scroll already sees the new set presented.
    EXPECT_EQ(source->events, (Names { "deactivate A", "deactivated A", "deactivate B", "deactivated B", "activate C", "activated C",
                                  "activate D", "activated D", "scroll 1" }))
        << "B only touches the visible part";
    scrollTo(0);
    EXPECT_EQ(source->namesOf("tear down"), Names {});
    EXPECT_EQ(source->namesOf("activate"), (Names { "C", "D", "A", "B" }));
    EXPECT_EQ(card("A")->parentViewController(), strip) << "still placed";
    EXPECT_EQ(strip->reorderGestureRecognizers().size(), 4u) << "one per handle";
    // A has now been presented twice; a second recognizer on its handle would answer the same
    // press twice.
    EXPECT_EQ(card("A")->handle()->gestureRecognizers().size(), 1u);
}

TEST_F(NBStripViewControllerTest, ALazyStripPlacesEveryEarlierChildInOrderBeforeTheOneItPresents)
{
    source->loadImmediately = false;
    source->estimate = plat::Size { 320, 568 };
    addCards({ 320, 320, 320, 320 });
    showStrip(NBStripViewController::LayoutDirectionHorizontal);
    EXPECT_EQ(source->namesOf("place"), (Names { "A" }));
    EXPECT_FALSE(card("C")->isViewLoaded()) << "placed by its estimate, its view not loaded";
    // All four count toward the content before three of them load, one by its real width and the
    // others by the estimate.
    EXPECT_EQ(strip->scrollView()->contentSize().width, 4 * 320);

    source->events.clear();
    // Jumps straight to C. B is passed over and never visible, yet it has to be placed first so
    // that places are given in strip order.
    scrollTo(640);
    EXPECT_EQ(source->namesOf("place"), (Names { "B", "C" }));
    EXPECT_EQ(presented(), (Names { "C" }));
    EXPECT_EQ(card("C")->view()->frame(), (plat::Rect { 640, 0, 320, 568 }));
    EXPECT_FALSE(card("D")->isViewLoaded());
}

TEST_F(NBStripViewControllerTest, PlacingEveryChildOfALazyStripLaysThemOutByTheirRealLengths)
{
    source->loadImmediately = false;
    source->estimate = plat::Size { 320, 600 };
    addCards({ 568, 300, 200, 300 });
    showStrip();
    EXPECT_EQ(source->namesOf("place"), (Names { "A" }));
    // A is exactly as tall as the screen, so B only touches the bottom edge and stays unplaced.
    // The height is A's real 568 plus three estimates of 600.
    EXPECT_EQ(strip->scrollView()->contentSize().height, 568 + 3 * 600);

    source->events.clear();
    strip->placeViewControllers();
    EXPECT_EQ(source->namesOf("place"), (Names { "B", "C", "D" })) << "in strip order, each once";
    // Real lengths have replaced the estimates: D starts at 1068, where it would have started at
    // 568 + 2 × 600 = 1768 before.
    EXPECT_EQ(card("D")->view()->frame().y(), 568 + 300 + 200);
    EXPECT_EQ(strip->scrollView()->contentSize().height, 568 + 300 + 200 + 300);
    EXPECT_EQ(presented(), (Names { "A" })) << "placed, not presented: they lie below the screen";

    // Nothing left to place: nothing happens.
    source->events.clear();
    strip->placeViewControllers();
    EXPECT_TRUE(source->events.empty());
}

TEST_F(NBStripViewControllerTest, AnEstimateStandsInOnlyUntilTheChildsViewIsLoaded)
{
    source->loadImmediately = false;
    source->estimate = plat::Size { 320, 100 };
    addCards({ 300, 300, 300 });
    showStrip();
    // A and B are presented, so loaded and 300 tall; C counts 100 until it loads.
    EXPECT_EQ(presented(), (Names { "A", "B" }));
    EXPECT_FALSE(card("C")->isViewLoaded()) << "C lies below the screen once B's real length is known";
    EXPECT_EQ(strip->scrollView()->contentSize().height, 300 + 300 + 100);
    card("C")->view();
    // With C's view loaded, this layout counts its real 300 instead of the estimate of 100, and
    // the content grows from 700 to 900.
    strip->layoutViewControllers(false);
    EXPECT_EQ(strip->scrollView()->contentSize().height, 900);
    EXPECT_EQ(card("C")->view()->frame().y(), 600);
}

TEST_F(NBStripViewControllerTest, ReloadDetachesEveryChildWithoutTearingItDown)
{
    addCards({ 200, 200 });
    showStrip();
    source->events.clear();
    source->cards = { NBStripTestCard::create("X", 100) };
    // Keeps the old card alive for the checks below, since the source has already dropped it.
    auto oldA = strip->viewControllersInStrip().front();
    strip->reloadData();
    // The old children are deactivated but get no "tear down" line; that is kept for removal.
    EXPECT_EQ(source->events, (Names { "deactivate A", "deactivated A", "deactivate B", "deactivated B", "place X", "activate X", "activated X" }));
    EXPECT_FALSE(oldA->parentViewController());
    EXPECT_FALSE(oldA->view()->superview());
    EXPECT_EQ(namesIn(strip->childViewControllers()), (Names { "X" }));
}

TEST_F(NBStripViewControllerTest, BadInputMovesNothing)
{
    addCards({ 100, 100, 100 });
    showStrip();
    auto stranger = NBStripTestCard::create("Z", 100);
    // With three cards the last valid index is 2. The calls that follow try a card's own place, a
    // card from outside the strip, null, and adding a card that is already there.
    strip->moveViewController(card("A"), 3);
    strip->moveViewController(card("A"), 0);
    strip->moveViewController(stranger, 0);
    strip->moveViewController(nullptr, 0);
    strip->removeViewControllerFromStrip(stranger, true);
    strip->presentViewController(stranger);
    strip->addViewControllerToStrip(card("B"));
    EXPECT_EQ(namesIn(strip->viewControllersInStrip()), (Names { "A", "B", "C" }));
    EXPECT_EQ(presented(), (Names { "A", "B", "C" }));
    EXPECT_EQ(source->namesOf("tear down"), Names {});

    // A valid move shows that the refusals above left the strip working. Index 2 counts after A is
    // taken out, so A lands behind C at 200.
    strip->moveViewController(card("A"), 2);
    EXPECT_EQ(namesIn(strip->viewControllersInStrip()), (Names { "B", "C", "A" }));
    EXPECT_EQ(card("A")->view()->frame().y(), 200);

    // No bounds yet: nothing is presented, nothing breaks.
    auto unsized = NBStripViewController::create();
    unsized->setDataSource(source);
    unsized->view()->setFrame({ 0, 0, 0, 0 });
    unsized->scrollView()->setFrame({ 0, 0, 0, 0 });
    source->cards = { NBStripTestCard::create("Q", 100) };
    unsized->reloadData();
    EXPECT_TRUE(unsized->presentedControllers().empty());
}

TEST_F(NBStripViewControllerTest, RemovingAChildTearsItDownDropsItsRecognizerAndClosesTheGap)
{
    addCards({ 100, 100, 100 });
    source->reorderable = [](const NBStripTestCard&) { return true; };
    showStrip();
    source->events.clear();
    strip->removeViewControllerFromStrip(card("B"), true);
    // Removal deactivates a presented child before tearing it down, and its neighbours hear
    // nothing.
    EXPECT_EQ(source->events, (Names { "deactivate B", "deactivated B", "tear down B" }));
    EXPECT_TRUE(card("B")->handle()->gestureRecognizers().empty());
    EXPECT_EQ(strip->reorderGestureRecognizers().size(), 2u);
    // C moves up from 200 to 100 and the content shrinks by B's length, from 300 to 200.
    EXPECT_EQ(card("C")->view()->frame().y(), 100);
    EXPECT_EQ(strip->scrollView()->contentSize().height, 200);
}

TEST_F(NBStripViewControllerTest, ScrollCallbacksReportTheDirectionAlongTheAxis)
{
    struct Case {
        int direction;
        plat::Point offset;
        const char* event;
    };
    // The rows depend on their order: each is measured against the offset the row before it left.
    // 0 to 50 gives 1, 50 to 20 gives 2, and a move across the axis alone gives 0.
    const Case cases[] = {
        { NBStripViewController::LayoutDirectionVertical, { 0, 50 }, "scroll 1" },
        { NBStripViewController::LayoutDirectionVertical, { 0, 20 }, "scroll 2" },
        { NBStripViewController::LayoutDirectionVertical, { 30, 20 }, "scroll 0" },
        { NBStripViewController::LayoutDirectionHorizontal, { 60, 0 }, "scroll 1" },
        { NBStripViewController::LayoutDirectionHorizontal, { 60, 10 }, "scroll 0" },
        { NBStripViewController::LayoutDirectionHorizontal, { 0, 10 }, "scroll 2" },
    };
    int direction = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        // A new strip is built only when the layout direction changes; rebuilding it for each row
        // would reset the offset that the next row is compared with.
        if (c.direction != direction) {
            SetUp();
            addCards({ 400, 400, 400 });
            showStrip(c.direction);
            direction = c.direction;
        }
        source->events.clear();
        strip->scrollView()->setContentOffset(c.offset);
        EXPECT_EQ(source->events.back(), c.event);
        EXPECT_EQ(strip->previousContentOffset(), c.offset);
    }

    // A finger's drag: begin, steps down, the end; a deceleration's end is reported without one.
    SetUp();
    addCards({ 400, 400, 400 });
    showStrip();
    // The finger goes up from 400 to 200, which makes the offset grow, so "scroll 1" must appear
    // and "scroll 2" must not.
    plat::TouchScript::drag(window, { 160, 400 }, { 160, 200 }, 0.5);
    advance(0.6);
    ASSERT_FALSE(source->events.empty());
    // The events were not cleared after the strip was shown, so its placement lines come first.
    EXPECT_EQ(source->events.front(), "place A");
    auto begin = std::find(source->events.begin(), source->events.end(), "begin dragging");
    ASSERT_NE(begin, source->events.end());
    EXPECT_NE(std::find(begin, source->events.end(), "scroll 1"), source->events.end());
    EXPECT_EQ(std::count(source->events.begin(), source->events.end(), "scroll 2"), 0);
    // Leaves time for a deceleration to run out. Its end is logged as "end dragging" without the
    // suffix, which namesOf("end") shortens to "dragging".
    advance(5);
    auto ends = source->namesOf("end");
    ASSERT_FALSE(ends.empty());
    EXPECT_EQ(ends.back(), "dragging") << "the last end comes without deceleration";
}

TEST_F(NBStripViewControllerTest, ChildRefreshablesCollectsRefreshablesAndTheRefreshablesOfContainers)
{
    // A card that can itself be refreshed, with empty methods because the test only asks whether
    // the strip finds it.
    struct RefreshableCard : NBStripTestCard, NBRefreshable {
        using NBStripTestCard::NBStripTestCard;
        void refreshImmediately() override { }
        std::shared_ptr<NBRefreshDelegate> refreshDelegate() const override { return nullptr; }
        void setRefreshDelegate(const std::weak_ptr<NBRefreshDelegate>&) override { }
    };
    // A card that cannot be refreshed itself but hands out others that can. The strip should list
    // those in its place.
    struct ContainerCard : NBStripTestCard, NBHasRefreshables {
        using NBStripTestCard::NBStripTestCard;
        NBRefreshableList inside;
        NBRefreshableList childRefreshables() const override { return inside; }
    };
    auto first = std::make_shared<RefreshableCard>("R", 600, plat::Color::white());
    auto container = std::make_shared<ContainerCard>("C", 600, plat::Color::white());
    auto innerA = std::make_shared<RefreshableCard>("a", 10, plat::Color::white());
    auto innerB = std::make_shared<RefreshableCard>("b", 10, plat::Color::white());
    container->inside = { innerA, innerB };
    auto last = std::make_shared<RefreshableCard>("L", 600, plat::Color::white());
    source->loadImmediately = false;
    source->estimate = plat::Size { 320, 600 };
    source->cards = { first, NBStripTestCard::create("P", 600), container, last };
    showStrip();
    EXPECT_FALSE(last->isViewLoaded()) << "neither placed nor presented, and still counted";
    // P offers nothing and is left out, and the container is replaced by its two inner cards at
    // its own position, so strip order is kept.
    NBRefreshableList expected { first, innerA, innerB, last };
    EXPECT_EQ(strip->childRefreshables(), expected);
}

TEST_F(NBStripViewControllerTest, TheTapGoesAlongWithOtherGesturesOnlyWhileNoCardIsInReorderMode)
{
    addCards({ 200 });
    source->reorderable = [](const NBStripTestCard&) { return true; };
    showStrip();
    auto tap = plat::TapGestureRecognizer::create();
    auto pan = plat::PanGestureRecognizer::create();
    auto swipe = plat::SwipeGestureRecognizer::create();
    auto reorder = NBReorderGestureRecognizer::create();
    struct Case {
        bool reorderMode;
        plat::GestureRecognizer* first;
        plat::GestureRecognizer* other;
        bool simultaneous;
    };
    // The answer depends on which recognizer is asked: with reorder mode off, the tap accepts the
    // pan but the pan refuses the tap. Reorder mode only changes the tap's answer for the pan; a
    // swipe goes along with it in either mode.
    const Case cases[] = {
        { false, tap.get(), reorder.get(), false },
        { false, tap.get(), pan.get(), true },
        { true, tap.get(), reorder.get(), false },
        { true, tap.get(), pan.get(), false },
        { true, tap.get(), tap.get(), false },
        { true, tap.get(), swipe.get(), true },
        { false, pan.get(), tap.get(), false },
        { false, pan.get(), swipe.get(), true },
    };
    // An active reorder recognizer exists only after a press on a handle, and the rows below
    // switch its mode directly.
    plat::TouchScript::longPress(window, handleOf("A"), 0.2);
    advance(0.3);
    ASSERT_TRUE(strip->activeReorderGestureRecognizer());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.reorderMode << " " << c.simultaneous);
        strip->activeReorderGestureRecognizer()->enableReorderMode(c.reorderMode, false);
        EXPECT_EQ(strip->shouldRecognizeSimultaneously(*c.first, *c.other), c.simultaneous);
    }
}

// MARK: - Reordering

TEST_F(NBStripViewControllerTest, APressWithoutMovementLeavesTheCardDimmedUntilATapOnTheStrip)
{
    addCards({ 150, 150, 150 });
    source->reorderable = [](const NBStripTestCard&) { return true; };
    showStrip();
    auto view = card("B")->view();
    plat::TouchScript::longPress(window, handleOf("B"), 0.3);
    advance(1.0);
    ASSERT_TRUE(strip->activeReorderGestureRecognizer());
    EXPECT_TRUE(strip->activeReorderGestureRecognizer()->isReorderModeEnabled());
    EXPECT_EQ(view->backgroundColor(), plat::Color::black());
    EXPECT_EQ(view->alpha(), 0.5);
    // The last subview is drawn on top, so the pressed card covers its neighbours.
    EXPECT_EQ(strip->scrollView()->subviews().back(), view) << "lifted above the others";
    EXPECT_TRUE(source->moves.empty());

    // The three cards end at 450, so this tap lands on the empty strip below them.
    plat::TouchScript::tap(window, { 160, 500 });
    advance(1.0);
    EXPECT_FALSE(strip->activeReorderGestureRecognizer());
    EXPECT_EQ(view->backgroundColor(), plat::Color::fromRGB(0.2, 0.5, 0.8));
    EXPECT_EQ(view->alpha(), 1.0);
}

TEST_F(NBStripViewControllerTest, AnotherCardsPressOrAScrollDragUndimsThePressedCard)
{
    addCards({ 150, 150, 150, 150, 150 });
    source->reorderable = [](const NBStripTestCard&) { return true; };
    showStrip();
    plat::TouchScript::longPress(window, handleOf("A"), 0.3);
    advance(1.0);
    plat::TouchScript::longPress(window, handleOf("C"), 0.3);
    advance(1.0);
    EXPECT_EQ(card("A")->view()->alpha(), 1.0);
    EXPECT_EQ(card("C")->view()->alpha(), 0.5);
    // Pressing C hands the active role over from A, so there is one card to move at a time.
    EXPECT_EQ(strip->activeReorderGestureRecognizer()->viewControllerToMove(), card("C"));

    // Calls the scroll callback directly, so no finger or scrolling is involved in the check.
    strip->scrollViewWillBeginDragging(*strip->scrollView());
    advance(1.0);
    EXPECT_EQ(card("C")->view()->alpha(), 1.0);
    // The recognizer stays active with its mode off, whereas a tap on the strip clears it
    // altogether.
    EXPECT_FALSE(strip->activeReorderGestureRecognizer()->isReorderModeEnabled());
}

TEST_F(NBStripViewControllerTest, ACardDraggedDownOverItsNeighbourLandsRightAfterItAndTheDataSourceHearsOnce)
{
    addCards({ 150, 150, 150, 150 });
    source->reorderable = [](const NBStripTestCard&) { return true; };
    showStrip();
    // The finger covers 150 points, which takes A's top from 0 to 150, where B begins.
    plat::TouchScript::drag(window, { 160, 20 }, { 160, 170 }, 1.5);
    advance(1.0);
    // Only 1.0 of the drag's 1.5 seconds have passed: the finger is still down and the swap has
    // already happened.
    EXPECT_TRUE(strip->moved());
    EXPECT_EQ(card("A")->view()->alpha(), 0.5) << "dimmed while dragged";
    EXPECT_EQ(card("A")->view()->backgroundColor(), plat::Color::black());
    advance(1.0);

    EXPECT_EQ(source->moves, (std::vector<std::pair<std::size_t, std::size_t>> { { 0, 1 } }));
    EXPECT_EQ(namesIn(strip->viewControllersInStrip()), (Names { "B", "A", "C", "D" }));
    EXPECT_FALSE(strip->activeReorderGestureRecognizer());
    EXPECT_FALSE(strip->moved());
    // The order is already final here, but the card is still flying to its slot, so frames are
    // read after another second.
    advance(1.0);
    EXPECT_EQ(card("B")->view()->frame().y(), 0);
    EXPECT_EQ(card("A")->view()->frame().y(), 150) << "flew into its slot";
    EXPECT_EQ(card("C")->view()->frame().y(), 300);
    EXPECT_EQ(card("A")->view()->alpha(), 1.0);
    EXPECT_EQ(card("A")->view()->backgroundColor(), plat::Color::fromRGB(0.2, 0.5, 0.8));

    // And back up over B: the card takes B's place.
    plat::TouchScript::drag(window, handleOf("A"), { 160, handleOf("A").y - 150 }, 1.5);
    advance(3.0);
    EXPECT_EQ(source->moves.back(), (std::pair<std::size_t, std::size_t> { 1, 0 }));
    EXPECT_EQ(namesIn(strip->viewControllersInStrip()), (Names { "A", "B", "C", "D" }));
}

TEST_F(NBStripViewControllerTest, NoSecondSwapStartsWhileOneAnimates)
{
    addCards({ 150, 150, 150, 150 });
    source->reorderable = [](const NBStripTestCard&) { return true; };
    showStrip();
    press({ 160, 20 });
    // Over B's band (A's top at 150) and on to C's (A's top at 300) within 0.3 s.
    moveFinger({ 160, 170 });
    EXPECT_EQ(source->moves.size(), 1u);
    EXPECT_TRUE(strip->isReordering());
    // Six touches 25 points apart take the finger from 170 to 320 in 0.06 seconds, so A's top
    // reaches 300, the start of C's band, before the first swap has finished.
    for (int i = 0; i < 6; ++i) {
        window->touchMove({ 160, 170 + 25.0 * (i + 1) });
        advance(0.01);
    }
    EXPECT_EQ(source->moves.size(), 1u) << "A's top is over C's band, but the first swap still animates";
    advance(0.3);
    EXPECT_FALSE(strip->isReordering());
    // One point further puts A's top at 301. With no swap animating any more, the pending exchange
    // with C goes through.
    window->touchMove({ 160, 321 });
    advance(0.01);
    EXPECT_EQ(source->moves, (std::vector<std::pair<std::size_t, std::size_t>> { { 0, 1 }, { 1, 2 } }));
    lift();
    advance(1.0);
    EXPECT_EQ(namesIn(strip->viewControllersInStrip()), (Names { "B", "C", "A", "D" }));
}

TEST_F(NBStripViewControllerTest, CardsTheDataSourceDoesNotCallReorderableAreNeitherDraggedNorSwapped)
{
    addCards({ 150, 150, 150 });
    source->reorderable = [](const NBStripTestCard& c) { return c.name() != "B"; };
    showStrip();
    EXPECT_TRUE(card("B")->handle()->gestureRecognizers().empty());
    // The same drag swaps two reorderable cards in the earlier test. Here B may not move, so A
    // finds no partner and goes back.
    plat::TouchScript::drag(window, { 160, 20 }, { 160, 170 }, 1.5);
    advance(3.0);
    EXPECT_TRUE(source->moves.empty());
    EXPECT_EQ(card("A")->view()->frame().y(), 0) << "back in its slot";
}

TEST_F(NBStripViewControllerTest, HoldingADraggedCardNearAnEdgeScrollsStepwiseUntilTheEnd)
{
    // Content 750 tall on a 568 screen: offsets run from 0 to 182.
    addCards({ 150, 150, 150, 150, 150 });
    // With A the only reorderable card no swap can happen, which leaves scrolling as the one thing
    // that changes the layout.
    source->reorderable = [](const NBStripTestCard& c) { return c.name() == "A"; };
    showStrip();
    press({ 160, 20 });
    moveFinger({ 160, 420 }); // 2 points into the bottom band
    EXPECT_TRUE(strip->isTouchInEdge());
    // The first step of 5 points comes as soon as the finger enters the band; later ones follow
    // every 0.4 seconds.
    EXPECT_EQ(offsetY(), 5);
    // Frames are in content coordinates, so the offset is taken off to get the place on screen.
    // While the strip scrolls, the card's frame has to move by the same 5 points to stay put
    // there.
    double cardOnScreen = card("A")->view()->frame().y() - offsetY();

    std::vector<double> offsets;
    for (int step = 0; step < 40; ++step) {
        advance(0.4);
        offsets.push_back(offsetY());
    }
    EXPECT_EQ(offsets[0], 10);
    EXPECT_EQ(offsets[1], 15);
    // The offset after entry n of the list is 5 + 5 × (n + 1), so entry 34 holds 180. The end is
    // at 182 and the 2 points left are less than a step, so it stays there.
    EXPECT_EQ(offsets[34], 180);
    EXPECT_EQ(offsets.back(), 180) << "stops within 5 points of the end";
    EXPECT_EQ(card("A")->view()->frame().y() - offsetY(), cardOnScreen) << "the card stays under the finger";
    EXPECT_EQ(strip->scrollView()->contentSize().height, 750);

    // At the end the card follows the finger again.
    // The last point it followed is the one before the band.
    double before = card("A")->view()->frame().y();
    // The 400 points from 20 to 420 were sent in 100 steps of 4, so 416 was the last point outside
    // the band. Measuring from there is why the card now moves 24 points and not 20.
    EXPECT_EQ(strip->previousTouchLocation().y, 416);
    moveFinger({ 160, 440 });
    EXPECT_EQ(card("A")->view()->frame().y(), before + (440 - 416));
    EXPECT_EQ(offsetY(), 180);

    // Up into the top band: steps up until the offset is 5 or less.
    moveFinger({ 160, 50 });
    EXPECT_TRUE(strip->isTouchInEdge());
    // Entering the top band takes one step at once, from 180 to 175. Getting from there to 5 needs
    // 34 of the 40 waits below.
    EXPECT_EQ(offsetY(), 175);
    for (int step = 0; step < 40; ++step)
        advance(0.4);
    EXPECT_EQ(offsetY(), 5);

    lift();
    advance(1.0);
    EXPECT_FALSE(strip->isTouchInEdge());
    EXPECT_EQ(offsetY(), 5);
    // The card returns to its slot although it was carried down and up the whole strip, while the
    // scroll offset stays where the drag left it.
    EXPECT_EQ(card("A")->view()->frame().y(), 0);
    EXPECT_EQ(card("A")->view()->alpha(), 1.0);
}

TEST_F(NBStripViewControllerTest, LeavingTheBandStopsTheAutoScroll)
{
    addCards({ 150, 150, 150, 150, 150 });
    source->reorderable = [](const NBStripTestCard& c) { return c.name() == "A"; };
    showStrip();
    press({ 160, 20 });
    moveFinger({ 160, 430 });
    advance(0.4 * 3);
    // One step on entering the band and three more in 1.2 seconds: 4 × 5 = 20.
    EXPECT_EQ(offsetY(), 20);
    moveFinger({ 160, 300 });
    EXPECT_FALSE(strip->isTouchInEdge());
    // Long enough for five more steps, which would show as an offset of 45 if the timer were still
    // running.
    advance(2.0);
    EXPECT_EQ(offsetY(), 20);
    lift();
}

// MARK: - Picture

TEST_F(NBStripViewControllerTest, DrawsAStripInReorderModeWithOneCardLiftedAndDimmed)
{
    // Each card has its own colour, so a sampled pixel tells which card shows through.
    source->cards = {
        NBStripTestCard::create("A", 150, plat::Color::fromRGB(0.85, 0.35, 0.25)),
        NBStripTestCard::create("B", 150, plat::Color::fromRGB(0.25, 0.6, 0.35)),
        NBStripTestCard::create("C", 150, plat::Color::fromRGB(0.2, 0.45, 0.85)),
        NBStripTestCard::create("D", 150, plat::Color::fromRGB(0.85, 0.7, 0.2)),
    };
    source->reorderable = [](const NBStripTestCard&) { return true; };
    showStrip();
    press(handleOf("B"));
    // B's top goes from 150 to 210, far enough to overlap C, which begins at 300, but not to reach
    // C's band, so the order stays. The finger is not lifted, which keeps the card raised for the
    // picture.
    moveFinger({ finger.x, finger.y + 60 });
    advance(1.0);

    plat::ScreenRenderer screen;
    auto image = screen.render();
    ASSERT_TRUE(image);
    auto folder = veldrin::test::testOutputFolder("NBStripViewControllerTest");
    ASSERT_TRUE(image->writePNG(folder / "reorder-mode.png"));

    // B sits 60 points low, black at half alpha over the white screen and over C's top.
    EXPECT_EQ(card("B")->view()->frame().y(), 210);
    // B covers 210 to 360 and its handle ends at 250, so this point shows the card's own black.
    // Nothing lies beneath it but the white window, and half of 1.0 gives 0.5.
    plat::Color dimmed = image->colorAt({ 160, 250 });
    EXPECT_NEAR(dimmed.red, 0.5, 0.05);
    EXPECT_NEAR(dimmed.green, 0.5, 0.05);
    // At 340 B lies over C, just below C's handle, which covers 300 to 340. Half of C's blue 0.85
    // is 0.425 and half of its red 0.2 is 0.1.
    plat::Color overC = image->colorAt({ 160, 340 });
    EXPECT_NEAR(overC.blue, 0.85 / 2, 0.05) << "C shows through the dimmed card";
    EXPECT_NEAR(overC.red, 0.2 / 2, 0.05);
    plat::Color a = image->colorAt({ 160, 100 });
    EXPECT_NEAR(a.red, 0.85, 0.02) << "the others keep their look";
}
