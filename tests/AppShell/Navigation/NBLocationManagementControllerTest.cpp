/*
 * Drives the pager through swipes, programmatic moves, dragging and changes of the location list,
 * then checks the locations on the pages, the page in view, the scroll offset, the active location
 * and the events reported. The strip holds at most three pages, which are rebound as the user
 * moves through a longer list. The pages are 320 wide, so the offsets 0, 320 and 640 put the
 * first, second or third page in view. Tests change `locations` first and call the pager's list
 * method afterwards, because the pager reads the changed list during that call. Tests with a table
 * rebuild the whole fixture for each row.
 */
#include "AppShell/Navigation/NBLocationManagementController.h"

#include "AppShell/Navigation/NBLocationBarTitleButton.h"
#include "tests/AppShell/Navigation/NBLocationBarTestSupport.h"
#include "tests/AppShell/Navigation/NBPageStripTestSupport.h"
#include "tests/ViewControllers/ForecastCards/RecordingPresentationController.h"

using namespace veldrin::test;

// Adds to the shared pages fixture a recording delegate and helpers that speak in list indexes. An
// index counts through the whole location list, whereas page(n) counts places in the strip: with
// City 2 to City 4 on the pages, location 4 is on page 2.
class NBLocationManagementControllerTest : public NBPagesTest<NBLocationManagementController> {
protected:
    // Hides the base's method of the same name in order to attach the recorder. Tests here should
    // go through this one, or recorder->events stays empty.
    void show(int count)
    {
        NBPagesTest::show(count);
        // Set after the pages have been shown, so that loading them leaves nothing in the recorder
        // and a test can compare the events from its first action on.
        pager->setDelegate(recorder);
    }

    /// Swipes from the first location to the location at `index`.
    void swipeTo(int index)
    {
        // Counts from the first location, so that one must be in view at the start. Index 0 makes
        // no swipe at all.
        for (int i = 0; i < index; ++i)
            swipe(+1);
    }

    // Reads the list anew on every call, so after a removal the same index gives the location that
    // moved up. An index past the end throws.
    std::shared_ptr<NBUserLocation> at(std::size_t index) { return locations->userLocations().at(index); }
    void remove(std::size_t index)
    {
        // The key is read while the location is still in the list, and the pager is told only once
        // it is gone. In the other order the pager would lay out its pages from a list that still
        // had the location.
        locations->deleteLocationByKey(*at(index)->key());
        pager->didRemoveLocationAtIndex(*list, index);
    }
};

TEST_F(NBLocationManagementControllerTest, ALoadedStripHasAPageForEachOfTheFirstThreeLocations)
{
    struct Case {
        int count;
        Log pages;
    };
    // Five locations load no more pages than three do: the others get one when the user comes near
    // them.
    const Case cases[] = {
        { 0, {} },
        { 1, { "City 0" } },
        { 2, { "City 0", "City 1" } },
        { 5, { "City 0", "City 1", "City 2" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        // The framework has already run SetUp once and runs TearDown after the body, so tearing
        // down first keeps the calls paired and no page, count or binding carries over from the
        // row before.
        TearDown();
        SetUp();
        show(c.count);
        EXPECT_EQ(shown(), c.pages);
        EXPECT_EQ(pages->made, int(c.pages.size()));
        EXPECT_EQ(inView(), c.count ? "City 0" : "none");
        // An empty list has no active index, which must stay distinct from index 0, the first
        // location.
        EXPECT_EQ(pager->activeLocationIndex(), c.count ? std::optional<std::size_t>(0) : std::nullopt);
    }
}

// After every swipe the page in view sits in the middle, or at an end for the first and the last
// location, its neighbours show the locations beside it, and the offset shows it.
TEST_F(NBLocationManagementControllerTest, NormalisesAfterEverySwipe)
{
    // A swipe of +1 goes to the next location, -1 to the previous one. A swipe beyond either end
    // of the list leaves everything as it was.
    struct Case {
        int count;
        std::vector<int> swipes;
        Log pages;
        std::string inView;
        double offset;
    };
    // With five locations the first swipe goes to offset 320, already the middle. The second
    // reaches City 2 on the last page at 640; the pages then become City 1 to City 3 and the
    // offset drops back to 320. At City 4 no later location exists, so the pages stay City 2 to
    // City 4 and the offset stays 640.
    const Case cases[] = {
        { 1, { +1 }, { "City 0" }, "City 0", 0 },
        { 1, { -1 }, { "City 0" }, "City 0", 0 },
        { 2, { +1 }, { "City 0", "City 1" }, "City 1", 320 },
        { 2, { +1, +1 }, { "City 0", "City 1" }, "City 1", 320 },
        { 2, { +1, -1 }, { "City 0", "City 1" }, "City 0", 0 },
        { 5, { -1 }, { "City 0", "City 1", "City 2" }, "City 0", 0 },
        { 5, { +1 }, { "City 0", "City 1", "City 2" }, "City 1", 320 },
        { 5, { +1, +1 }, { "City 1", "City 2", "City 3" }, "City 2", 320 },
        { 5, { +1, +1, +1 }, { "City 2", "City 3", "City 4" }, "City 3", 320 },
        { 5, { +1, +1, +1, +1 }, { "City 2", "City 3", "City 4" }, "City 4", 640 },
        { 5, { +1, +1, +1, +1, +1 }, { "City 2", "City 3", "City 4" }, "City 4", 640 },
        { 5, { +1, +1, +1, +1, -1 }, { "City 2", "City 3", "City 4" }, "City 3", 320 },
        { 5, { +1, +1, +1, -1, -1 }, { "City 0", "City 1", "City 2" }, "City 1", 320 },
        { 5, { +1, +1, -1, -1 }, { "City 0", "City 1", "City 2" }, "City 0", 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.count << " locations, " << c.swipes.size() << " swipes");
        TearDown();
        SetUp();
        show(c.count);
        for (int direction : c.swipes)
            swipe(direction);
        EXPECT_EQ(shown(), c.pages);
        EXPECT_EQ(inView(), c.inView);
        EXPECT_EQ(offsetX(), c.offset);
        EXPECT_EQ(strip->presentedControllers().size(), 1u) << "at rest";
        // The page, the active location and the bar are compared separately, since each could lag
        // behind the others after a swipe.
        EXPECT_EQ(active(), c.inView);
        EXPECT_EQ(nameOf(bar->userLocation()), c.inView);
        EXPECT_TRUE(pager->isNormalizedAfterScroll());
        EXPECT_EQ(pages->made, std::min(c.count, 3)) << "pages are rebound, not made again";
        EXPECT_TRUE(transition->dummyLocationBarViewController()->view()->isHidden()) << "the transition has ended";
    }
}

TEST_F(NBLocationManagementControllerTest, NormalisationRebindsJumpsAndReportsInOrder)
{
    show(5);
    // Goes to the middle page first, where nothing has to move. The swipe that is measured then
    // lands on the last page and forces a jump from 640 to 320.
    swipe(+1);
    recorder->events.clear();
    scene->calls.clear();
    // A sum over the three places does not depend on which page stands where, so it can be
    // compared before and after the pages change order.
    auto bindings = [&] { return page(0)->bindings + page(1)->bindings + page(2)->bindings; };
    int before = bindings();
    swipe(+1);
    EXPECT_EQ(recorder->events, (Log { "normalizing City 2", "normalized City 2" }));
    EXPECT_EQ(scene->of("keep"), Log { "City 2" }) << "only the location in view keeps its node";
    // City 1 was on a page already and its page is still bound once more; the count shows that the
    // page in view is left alone.
    EXPECT_EQ(bindings() - before, 2) << "only the two neighbours were rebound";
    // The page in view kept its place on screen through the jump.
    EXPECT_EQ(page(1)->view()->frame().x() - offsetX(), 0);
}

// Normalising around a page that is not in view, when the offset already shows the place that
// page moves to: no scroll happens, yet the page asked for is the one presented afterwards.
TEST_F(NBLocationManagementControllerTest, NormalisingAroundAnotherPagePresentsItWhenTheOffsetNeedsNoJump)
{
    struct Case {
        const char* name;
        int count;
        int swipes;
        std::size_t page;  // place in the page order before normalising
        std::size_t location;
        Log pages;
        double offset;
    };
    // In the first row one swipe leaves City 0 to City 2 at offset 320. The page in place 0 is
    // given City 3 and goes to the middle, between City 2 and City 4, which is again 320. In the
    // other rows the page's location is the last of the list, so it goes to the last place: 320
    // with two pages, 640 with three.
    const Case cases[] = {
        { "inside the list", 5, 1, 0, 3, { "City 2", "City 3", "City 4" }, 320 },
        { "the last of two", 2, 1, 0, 1, { "City 0", "City 1" }, 320 },
        { "the last of five", 5, 4, 0, 4, { "City 2", "City 3", "City 4" }, 640 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        show(c.count);
        for (int i = 0; i < c.swipes; ++i)
            swipe(+1);
        // Both assertions guard the point of the test: with another offset a scroll would present
        // the page, and with the page already in view there would be nothing to change.
        ASSERT_EQ(offsetX(), c.offset) << "the offset is where the page will go";
        auto target = page(c.page);
        ASSERT_NE(pager->pageInView(), target);
        // The page must have its new location before the call, because normalising arranges the
        // neighbours around the location that the page shows.
        target->setUserLocation(at(c.location));
        pager->normalizeViewControllersAroundViewController(target);
        EXPECT_EQ(shown(), c.pages);
        EXPECT_EQ(offsetX(), c.offset);
        EXPECT_EQ(strip->presentedControllers(), std::vector<NBLocationManagementController::Page> { target });
        EXPECT_EQ(inView(), nameOf(at(c.location)));
        EXPECT_EQ(pager->activeLocationIndex(), c.location);
        EXPECT_EQ(active(), nameOf(at(c.location)));
    }
}

// Moving pages replaces the strip's list of pages; a caller that hands over the page as an
// element of that list must not find it gone half way through.
TEST_F(NBLocationManagementControllerTest, NormalisingAroundAnElementOfTheStripsOwnListIsSafe)
{
    show(5);
    // The last page shows City 2, inside the list: it moves to the middle, the first page to the end.
    pager->normalizeViewControllersAroundViewController(strip->viewControllersInStrip().back());
    // City 0 was in view before the call, so normalising brings the given page into view as well
    // as reordering the strip.
    EXPECT_EQ(shown(), (Log { "City 1", "City 2", "City 3" }));
    EXPECT_EQ(inView(), "City 2");
    EXPECT_EQ(active(), "City 2");
}

// Half way between two pages both titles and both nodes are at one half; the incoming one grows
// as the drag continues, whichever way it goes.
TEST_F(NBLocationManagementControllerTest, CrossFadesTitlesAndNodesWhileDragging)
{
    show(3);
    struct Step {
        double offset;
        Log fades; // incoming first
        double realAlpha; // the real bar shows the incoming location
        double dummyAlpha;
        double realX;
    };
    // The incoming share is the distance covered divided by the width: 240 / 320 = 0.75, with the
    // real bar still 320 - 240 = 80 to the right. Going back to 192, the first page comes in with
    // 1 - 192 / 320 = 0.4, and its bar is at -192, on the left.
    const Step steps[] = {
        { 160, { "City 1 0.50", "City 0 0.50" }, 0.5, 0.5, 160 },
        { 240, { "City 1 0.75", "City 0 0.25" }, 0.75, 0.25, 80 },
        // Back towards the first page: the first location comes in again.
        { 192, { "City 0 0.40", "City 1 0.60" }, 0.4, 0.6, -192 },
    };
    // The steps build on one another and are not reset: 192 counts as a backward move only because
    // 240 came before it. Only the scene's calls are cleared, to list the fades of one step.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.offset);
        scene->calls.clear();
        strip->scrollView()->setContentOffset({ step.offset, 0 });
        ASSERT_EQ(strip->presentedControllers().size(), 2u);
        EXPECT_EQ(scene->of("fade"), step.fades);
        auto real = bar;
        auto dummy = transition->dummyLocationBarViewController();
        EXPECT_NEAR(real->locationNameButton()->alpha(), step.realAlpha, 1e-9);
        EXPECT_NEAR(dummy->locationNameButton()->alpha(), step.dummyAlpha, 1e-9);
        EXPECT_EQ(real->view()->frame().x(), step.realX);
        // The sign tells the side the incoming bar enters from; the outgoing bar is one full width
        // away on the other side.
        EXPECT_EQ(real->view()->frame().x() - dummy->view()->frame().x(), step.realX > 0 ? 320 : -320) << "side by side";
        EXPECT_EQ(recorder->events, Log {}) << "no normalisation while between pages";
    }

    // At rest on the second page the bar shows it, its node is opaque and it is the active one.
    scene->calls.clear();
    strip->scrollView()->setContentOffset({ 320, 0 });
    EXPECT_EQ(nameOf(bar->userLocation()), "City 1");
    EXPECT_EQ(scene->of("fade"), Log { "City 1 1.00" });
    EXPECT_EQ(active(), "City 1");
    // Setting the offset is not a drag, so its end is reported by hand before the bars are
    // expected back in their resting state.
    pager->didEndDraggingAt(*strip, { 320, 0 }, false);
    EXPECT_EQ(bar->view()->frame().x(), 0);
    EXPECT_DOUBLE_EQ(bar->locationNameButton()->alpha(), 1);
    EXPECT_TRUE(transition->dummyLocationBarViewController()->view()->isHidden());
}

TEST_F(NBLocationManagementControllerTest, MovesProgrammaticallyAsIfToTheNeighbour)
{
    struct Case {
        int startAt;
        std::size_t target;
        bool animated;
        Log pages;
        double offset;
    };
    // From City 1 the pages are City 0 to City 2. For target 4 the last page takes City 4 and the
    // strip scrolls by one page, not three; normalising then fills in City 2 and City 3. From City
    // 3 to City 0 the first page is used in the same way.
    const Case cases[] = {
        { 1, 4, true, { "City 2", "City 3", "City 4" }, 640 },
        { 3, 0, true, { "City 0", "City 1", "City 2" }, 0 },
        { 1, 3, false, { "City 2", "City 3", "City 4" }, 320 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        TearDown();
        SetUp();
        show(5);
        swipeTo(c.startAt);
        recorder->events.clear();
        // Picked before the move, while the neighbour is still at an end of the strip; normalising
        // afterwards can put it elsewhere.
        auto target = c.target > std::size_t(c.startAt) ? strip->viewControllersInStrip().back() : strip->viewControllersInStrip().front();

        pager->didSelectLocationAtIndex(*list, c.target, c.animated);
        std::string name = "City " + std::to_string(c.target);
        EXPECT_EQ(nameOf(std::dynamic_pointer_cast<NBHasUserLocation>(target)->userLocation()), name) << "the neighbour took the target";
        EXPECT_EQ(recorder->events, Log { "will move " + name });
        // This holds without animation too: the call only begins the move, and its end comes when
        // the clock advances.
        EXPECT_TRUE(pager->changingLocationsThroughAnimation());
        if (c.animated) {
            // Stops 0.02 short of the end, and the next step of 0.05 passes it, so the two
            // together pin down the duration.
            advance(NBLocationManagementController::MoveDuration - 0.02);
            EXPECT_EQ(recorder->events.size(), 1u) << "still scrolling";
        }
        advance(0.05);
        // The move is reported as finished before normalising starts, so a delegate hears "did
        // move" while the strip still has its old arrangement.
        EXPECT_EQ(recorder->events, (Log { "will move " + name, "did move " + name, "normalizing " + name, "normalized " + name }));
        EXPECT_FALSE(pager->changingLocationsThroughAnimation());
        EXPECT_EQ(shown(), c.pages);
        EXPECT_EQ(inView(), name);
        EXPECT_EQ(offsetX(), c.offset);
        EXPECT_EQ(active(), name);
    }
}

TEST_F(NBLocationManagementControllerTest, MovingToTheLocationInViewOnlyNormalisesAndPastTheEndDoesNothing)
{
    show(5);
    swipe(+1);
    recorder->events.clear();
    // City 1 is at index 1 and in view already, so neither move event is reported.
    pager->didSelectLocationAtIndex(*list, 1, true);
    EXPECT_EQ(recorder->events, (Log { "normalizing City 1", "normalized City 1" }));
    EXPECT_FALSE(pager->changingLocationsThroughAnimation());

    recorder->events.clear();
    // Five locations end at index 4, so 5 is just past the end. The second call names a location
    // that is not in the list at all.
    pager->didSelectLocationAtIndex(*list, 5, true);
    pager->pageToLocation(makeUserLocation("9999", "Elsewhere"), true);
    advance(1);
    EXPECT_EQ(recorder->events, Log {});
    EXPECT_EQ(shown(), (Log { "City 0", "City 1", "City 2" }));

    // Shows that the call ignored above does work for a location in the list.
    pager->pageToLocation(at(2), false);
    advance(0.1);
    EXPECT_EQ(inView(), "City 2");
}

TEST_F(NBLocationManagementControllerTest, AnAddedLocationIsShownAndThePagesFollowTheCount)
{
    show(2);
    // The names count from zero, so this saves City 2, the third location. It is in the list
    // before the pager hears of it.
    save(2);
    pager->didAddLocationAtIndex(*list, 2);
    // An added location is reached by normalising alone, with no move events. As the last of three
    // it ends up at 640.
    EXPECT_EQ(recorder->events, (Log { "will add City 2", "normalizing City 2", "normalized City 2" }));
    EXPECT_EQ(shown(), (Log { "City 0", "City 1", "City 2" }));
    EXPECT_EQ(inView(), "City 2");
    EXPECT_EQ(offsetX(), 640);
    EXPECT_EQ(active(), "City 2");
}

TEST_F(NBLocationManagementControllerTest, AGPSFixNeverPullsTheUserAwayFromAnotherLocation)
{
    show(2);
    swipe(+1);
    auto gps = makeUserLocation("5005", "Here", true);
    // The device's location goes in front of the saved ones, so City 1 moves from index 1 to 2.
    // The pager must follow the location in view and not its old index, which now belongs to City
    // 0.
    locations->setCurrentGeoLocation(gps);
    pager->didUpdateLocationAtIndex(*list, 0);
    EXPECT_EQ(inView(), "City 1");
    EXPECT_EQ(shown(), (Log { "Here", "City 0", "City 1" })) << "the neighbours follow the new list";
    EXPECT_EQ(active(), "City 1");

    // With the GPS page in view, a new fix shows there.
    swipe(-1);
    // City 1 is now on the third page, hence two swipes back to the first.
    swipe(-1);
    ASSERT_EQ(inView(), "Here");
    locations->setCurrentGeoLocation(makeUserLocation("6006", "Moved", true));
    pager->didUpdateLocationAtIndex(*list, 0);
    EXPECT_EQ(inView(), "Moved");
    EXPECT_EQ(shown(), (Log { "Moved", "City 0", "City 1" }));
}

TEST_F(NBLocationManagementControllerTest, RemovalKeepsThePageInViewOnItsLocationWhereItStillExists)
{
    struct Case {
        int count;
        int viewing;
        std::size_t removed;
        Log pages;
        std::string inView;
        double offset;
    };
    // If the location in view is removed, the one that follows takes its index: without City 1 the
    // page shows City 2. If it was the last, the one before it is shown, as City 3 after City 4.
    // If an earlier one is removed, the view stays and only its place changes: without City 0,
    // City 1 goes from offset 320 to 0.
    const Case cases[] = {
        { 3, 2, 2, { "City 0", "City 1" }, "City 1", 320 },
        { 5, 4, 4, { "City 1", "City 2", "City 3" }, "City 3", 640 },
        { 5, 1, 3, { "City 0", "City 1", "City 2" }, "City 1", 320 },
        { 5, 1, 1, { "City 0", "City 2", "City 3" }, "City 2", 320 },
        { 2, 0, 0, { "City 1" }, "City 1", 0 },
        { 2, 1, 0, { "City 1" }, "City 1", 0 },
        { 3, 1, 0, { "City 1", "City 2" }, "City 1", 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.count << " locations, viewing " << c.viewing << ", removing " << c.removed);
        TearDown();
        SetUp();
        show(c.count);
        swipeTo(c.viewing);
        remove(c.removed);
        EXPECT_EQ(shown(), c.pages);
        EXPECT_EQ(inView(), c.inView);
        EXPECT_EQ(offsetX(), c.offset);
        EXPECT_EQ(active(), c.inView);
        EXPECT_EQ(strip->presentedControllers().size(), 1u);
    }
}

TEST_F(NBLocationManagementControllerTest, RemovingTheLastLocationLeavesNoPageAndNoActiveLocation)
{
    show(1);
    remove(0);
    EXPECT_TRUE(strip->viewControllersInStrip().empty());
    EXPECT_EQ(inView(), "none");
    EXPECT_EQ(locations->activeUserLocation(), nullptr);
    EXPECT_EQ(pager->activeLocationIndex(), std::nullopt);

    // Calls for indexes that no longer exist change nothing; a new location is shown again.
    pager->didRemoveLocationAtIndex(*list, 0);
    // The list is empty here, so any index is out of range, 0 included.
    pager->didUpdateLocationAtIndex(*list, 3);
    pager->didSelectLocationAtIndex(*list, 0, true);
    // The number only makes the name City 7; in the empty list the location gets index 0. The
    // strip has to make its way back from no pages at all.
    save(7);
    pager->didAddLocationAtIndex(*list, 0);
    EXPECT_EQ(shown(), Log { "City 7" });
    EXPECT_EQ(inView(), "City 7");
    EXPECT_EQ(active(), "City 7");
}

// An add tile of the location list opens the city search, the way the location bar's add button
// does: faded in, over the scene unless the search is opaque, with a cancel button only when
// there is a location to go back to.
TEST_F(NBLocationManagementControllerTest, AnAddTileOpensTheCitySearch)
{
    struct Case {
        const char* name;
        int count;
        bool opaque;
        bool cancelButton;
        unsigned options;
    };
    // The cancel button depends on the number of locations alone, the options on whether the
    // search is opaque alone.
    const Case cases[] = {
        { "no location", 0, false, false, 77 },
        { "a location", 1, false, true, 77 },
        { "an opaque search", 2, true, true, 69 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        show(c.count);
        auto presenter = std::make_shared<RecordingPresentationController>();
        // Without a presenter or a search the tile does nothing.
        pager->locationListViewControllerAddLocationPressed(*list);
        pager->setPresentationController(presenter);
        // The first press had neither presenter nor search; this one has the presenter but still
        // nothing that makes a search.
        pager->locationListViewControllerAddLocationPressed(*list);
        EXPECT_TRUE(presenter->presented.empty());

        // Empty until the maker runs, so a maker that was never called does not pass for one that
        // was asked for no cancel button.
        std::optional<bool> cancelAsked;
        auto search = std::make_shared<TestOverlay>();
        pager->setLocationSearchMaker([&](bool shouldShowCancelButton) {
            cancelAsked = shouldShowCancelButton;
            EXPECT_TRUE(presenter->presented.empty()) << "made before it is presented";
            return search;
        });
        pager->setOpaqueLocationSearchScreen(c.opaque);
        recorder->events.clear();
        pager->locationListViewControllerAddLocationPressed(*list);
        EXPECT_EQ(cancelAsked, c.cancelButton);
        EXPECT_EQ(recorder->events, Log { "will present" });
        ASSERT_EQ(presenter->presented.size(), 1u);
        EXPECT_EQ(presenter->presented[0].overlay, search);
        EXPECT_EQ(presenter->presented[0].type, 3);
        EXPECT_EQ(presenter->presented[0].options, c.options);
    }
}

TEST_F(NBLocationManagementControllerTest, ACallForAnIndexPastTheEndLeavesThePageInView)
{
    show(3);
    swipe(+1);
    // The list itself is unchanged and ends at index 2. Both calls must leave the page in view
    // alone and not fall back to the nearest location.
    pager->didRemoveLocationAtIndex(*list, 7);
    pager->didUpdateLocationAtIndex(*list, 9);
    EXPECT_EQ(inView(), "City 1");
    EXPECT_EQ(shown(), (Log { "City 0", "City 1", "City 2" }));
}

TEST_F(NBLocationManagementControllerTest, AMovedLocationRebindsTheNeighbours)
{
    show(3);
    auto saved = locations->savedLocations();
    // The new orders put City 2 first, then City 0, then City 1. `saved` keeps its old sequence,
    // so saved[2] is still City 2 when the pager is told.
    saved[2]->setSortOrder(0);
    saved[0]->setSortOrder(1);
    saved[1]->setSortOrder(2);
    locations->batchUpdateLocations(saved);
    pager->movedLocation(*list, saved[2], 0);
    EXPECT_EQ(shown(), (Log { "City 2", "City 0", "City 1" }));
    // City 0 stays in view although its index goes from 0 to 1, which is why the offset becomes
    // 320.
    EXPECT_EQ(inView(), "City 0");
    EXPECT_EQ(offsetX(), 320);
}

TEST_F(NBLocationManagementControllerTest, SignificantChangesLockTheStripAndFollowTheNewList)
{
    show(2);
    pager->locationListViewControllerWillMakeSignificantChangesToLocations(*list);
    EXPECT_FALSE(strip->view()->isUserInteractionEnabled());
    // The list grows from two to four without a call for each addition; the pager catches up in
    // the closing call, which also unlocks the strip.
    save(2);
    save(3);
    pager->locationListViewControllerDidMakeSignificantChangesToLocations(*list);
    EXPECT_TRUE(strip->view()->isUserInteractionEnabled());
    EXPECT_EQ(shown(), (Log { "City 0", "City 1", "City 2" }));
    EXPECT_EQ(inView(), "City 0");
}

TEST_F(NBLocationManagementControllerTest, BecomingTheListsDelegateAgainBringsThePageCountUpToDate)
{
    show(1);
    EXPECT_EQ(pager->locationListViewControllerDelegate(), pager);
    save(1);
    save(2);
    save(3);
    pager->willBecomeActiveLocationListViewControllerDelegate();
    // Three locations were saved, but the strip goes from one page to its limit of three, so only
    // two pages are added and reported.
    EXPECT_EQ(recorder->events, (Log { "will add City 1", "will add City 2" }));
    EXPECT_EQ(shown(), (Log { "City 0", "City 1", "City 2" }));
    EXPECT_EQ(active(), "City 0") << "the active location is kept";
}

TEST_F(NBLocationManagementControllerTest, AStripWithoutWidthSkipsTheFadeAndNormalisation)
{
    // Sets up the strip by hand because the usual helper would give it a width. The locations are
    // saved first, so they are there when the pages load.
    for (int i = 0; i < 5; ++i)
        save(i);
    pager = NBLocationManagementController::create();
    wire();
    pager->setDelegate(recorder);
    strip->view()->setFrame({ 0, 0, 0, 568 });
    strip->reloadData();
    ASSERT_EQ(strip->scrollView()->frame().width(), 0);
    // Between two pages, as a drag would leave it.
    strip->presentViewController(strip->viewControllersInStrip().at(0));
    strip->presentViewController(strip->viewControllersInStrip().at(1));
    ASSERT_EQ(strip->presentedControllers().size(), 2u);
    scene->calls.clear();
    // Offset 100 would call for a fade and offset 0 for normalising. Without a width there is no
    // share of a page to work out from an offset, so both must be skipped.
    pager->didScrollToContentOffset(*strip, { 100, 0 }, NBStripScrollDirection::Forward);
    pager->didScrollToContentOffset(*strip, { 0, 0 }, NBStripScrollDirection::Backward);
    EXPECT_EQ(scene->of("fade"), Log {});
    EXPECT_EQ(recorder->events, Log {});
}

TEST_F(NBLocationManagementControllerTest, PagesJoinAndLeaveTheSceneAsTheyShow)
{
    show(3);
    swipe(+1);
    // City 2 has a page as well, but it never came into view and so does not join the scene.
    EXPECT_EQ(scene->of("add"), Log { "City 1" });
    EXPECT_EQ(scene->of("remove"), Log { "City 0" });
}
