#include "AppShell/Navigation/NBPageStripViewControllerDataSource.h"

#include "AppShell/Navigation/NBLocationBarTitleButton.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/LayerRenderer.h"
#include "tests/AppShell/Navigation/NBPageStripTestSupport.h"
#include "tests/Support/TestOutput.h"

#include <iostream>

using namespace veldrin::test;

class NBPageStripViewControllerDataSourceTest : public NBPagesTest<NBPageStripViewControllerDataSource> {
protected:
    void show(int count)
    {
        NBPagesTest::show(count);
        pager->setPageStripViewControllerDelegate(recorder);
    }

    double verticalOffset(std::size_t index) const { return page(index)->verticalStripViewController()->scrollView()->contentOffset().y; }
    bool scrollsToTop(std::size_t index) const { return page(index)->verticalStripViewController()->scrollView()->scrollsToTop(); }
    std::string lastActivated() const { return nameOf(pager->lastActivatedLocation()); }
};

TEST_F(NBPageStripViewControllerDataSourceTest, PagesArePlacedAtOnceWithTheirCardsAndOnlyTheActiveOneScrollsToTheTop)
{
    show(3);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(page(i)->verticalStripViewController()->viewControllersInStrip().size(), 2u) << "loaded when placed";
        EXPECT_EQ(scrollsToTop(i), i == 0);
    }
    EXPECT_EQ(lastActivated(), "City 0");
    EXPECT_EQ(pager->delegate(), pager) << "its own delegate";
}

// As at launch: the page the strip opens on gets its cards at once, the pages beside it on the
// next turn, after the first frame, or as soon as they come into view.
TEST_F(NBPageStripViewControllerDataSourceTest, ThePagesBesideTheFirstGetTheirCardsOnTheNextTurnOrAsTheyComeIntoView)
{
    show(3);
    auto cardCount = [&](std::size_t index) { return page(index)->verticalStripViewController()->viewControllersInStrip().size(); };
    for (bool comesIntoView : { false, true }) {
        SCOPED_TRACE(comesIntoView);
        strip->removeAllData();
        strip->reloadData();
        EXPECT_EQ(cardCount(0), 2u);
        EXPECT_EQ(cardCount(1), 0u);
        EXPECT_EQ(cardCount(2), 0u);
        if (comesIntoView) {
            pager->willActivateViewController(*strip, strip->viewControllersInStrip()[1]);
            EXPECT_EQ(cardCount(1), 2u);
            EXPECT_EQ(cardCount(2), 0u);
        }
        advance(0.1);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(cardCount(i), 2u) << i;
    }
}

// The page being entered opens at the vertical position of the page being left, with the layout
// that page has just saved; the main screen hears the move start and end.
TEST_F(NBPageStripViewControllerDataSourceTest, ActivatingAPageCarriesTheVerticalPositionOver)
{
    show(5);
    page(0)->verticalStripViewController()->scrollView()->setContentOffset({ 0, 150 });
    swipe(+1);
    EXPECT_EQ(*pages->log, (Log { "persist City 0", "update City 1" }));
    EXPECT_EQ(verticalOffset(1), 150);
    EXPECT_EQ(lastActivated(), "City 1");
    EXPECT_TRUE(scrollsToTop(1));
    EXPECT_FALSE(scrollsToTop(0));
    EXPECT_EQ(recorder->events, (Log { "transitioning City 1", "transitioned City 1" }));

    // Settling where the strip must be normalised: the neighbours fetch ahead, no second activation.
    pages->log->clear();
    recorder->events.clear();
    swipe(+1);
    EXPECT_EQ(shown(), (Log { "City 1", "City 2", "City 3" }));
    EXPECT_EQ(*pages->log, (Log { "persist City 1", "update City 2", "preload City 1", "preload City 3" }));
    EXPECT_EQ(recorder->events, (Log { "transitioning City 2", "transitioned City 2", "transitioned City 2" }));
}

TEST_F(NBPageStripViewControllerDataSourceTest, SwipingBackToTheStartingPageNeedsNoSecondActivation)
{
    show(3);
    // A short, slow drag: the next page peeks in and the strip springs back.
    plat::TouchScript::drag(window, { 280, 300 }, { 220, 300 }, 0.5);
    advance(3);
    ASSERT_EQ(inView(), "City 0");
    EXPECT_EQ(*pages->log, (Log { "persist City 0", "update City 1" })) << "the peeking page was activated";
    EXPECT_EQ(lastActivated(), "City 0") << "back to the page the user started on";
    EXPECT_TRUE(scrollsToTop(0));

    pages->log->clear();
    pager->normalizeViewControllersAroundViewController(pager->pageInView());
    EXPECT_EQ(*pages->log, (Log { "preload City 1", "preload City 2" })) << "no activation of the page already active";
}

TEST_F(NBPageStripViewControllerDataSourceTest, TheLaunchPageIsFoundByIdentifier)
{
    struct Case {
        std::string identifier;
        std::string inView;
        Log pages;
    };
    const Case cases[] = {
        { "1003", "City 3", { "City 2", "City 3", "City 4" } },
        { "1004", "City 4", { "City 2", "City 3", "City 4" } },
        { "unknown", "City 0", { "City 0", "City 1", "City 2" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        TearDown();
        SetUp();
        show(5);
        auto launch = pager->viewControllerForLocationIdentifier(*strip, c.identifier);
        ASSERT_TRUE(launch);
        EXPECT_EQ(launch, pager->pageInView());
        EXPECT_EQ(inView(), c.inView);
        EXPECT_EQ(shown(), c.pages);
        EXPECT_EQ(active(), c.inView);
        EXPECT_EQ(lastActivated(), c.inView);
    }

    TearDown();
    SetUp();
    show(0);
    EXPECT_EQ(pager->viewControllerForLocationIdentifier(*strip, "1000"), nullptr);
}

TEST_F(NBPageStripViewControllerDataSourceTest, ThePageInViewSavesItsLayoutWhenTheAppGoesToTheBackground)
{
    show(3);
    swipe(+1);
    plat::Application::shared().launch();
    pages->log->clear();
    plat::Application::shared().enterBackground();
    EXPECT_EQ(*pages->log, Log { "persist City 1" });
}

TEST_F(NBPageStripViewControllerDataSourceTest, AnAddedLocationOpensAtTheTopAndActivatesInFullNextTime)
{
    show(2);
    page(0)->verticalStripViewController()->scrollView()->setContentOffset({ 0, 200 });
    save(2);
    pager->didAddLocationAtIndex(*list, 2);
    EXPECT_EQ(inView(), "City 2");
    EXPECT_EQ(verticalOffset(2), 0) << "the page in view is back at its top";
    EXPECT_EQ(pager->lastActivatedLocation(), nullptr);
}

TEST_F(NBPageStripViewControllerDataSourceTest, NeverMakesMoreThanThreePages)
{
    show(5);
    for (int i = 0; i < 5; ++i)
        swipe(+1);
    for (int i = 0; i < 5; ++i)
        swipe(-1);
    EXPECT_EQ(inView(), "City 0");
    EXPECT_EQ(pages->made, 3);
    EXPECT_EQ(strip->viewControllersInStrip().size(), 3u);
}

TEST_F(NBPageStripViewControllerDataSourceTest, AProgrammaticMoveActivatesTheTargetBeforeItScrolls)
{
    show(5);
    pager->didSelectLocationAtIndex(*list, 3, true);
    EXPECT_EQ(*pages->log, (Log { "persist City 0", "update City 3" }));
    EXPECT_EQ(lastActivated(), "City 3");
    advance(0.5);
    EXPECT_EQ(shown(), (Log { "City 2", "City 3", "City 4" }));
    EXPECT_EQ(recorder->events.back(), "transitioned City 3");
}

// A picture of the main screen half way between two locations, for a person to look at: the left
// page slides out, the right one in, and the two titles cross-fade in the bar.
TEST_F(NBPageStripViewControllerDataSourceTest, DrawsThePageStripMidSwipe)
{
    show(2);
    // Half way: each title half on screen at the edge its page leaves by, both at one half.
    strip->scrollView()->setContentOffset({ 160, 0 });
    advance(0.5);
    ASSERT_EQ(strip->presentedControllers().size(), 2u);
    EXPECT_NEAR(bar->locationNameButton()->alpha(), 0.5, 1e-9);
    EXPECT_NEAR(transition->dummyLocationBarViewController()->locationNameButton()->alpha(), 0.5, 1e-9);
    EXPECT_EQ(nameOf(bar->userLocation()), "City 1");
    EXPECT_EQ(nameOf(transition->dummyLocationBarViewController()->userLocation()), "City 0");

    auto root = window->rootViewController()->view();
    root->layoutIfNeeded();
    plat::LayerRenderer renderer({ 320, 568 }, 2);
    auto picture = renderer.render(*root->layer());
    ASSERT_TRUE(picture);
    const auto file = testOutputFolder("NBPageStripViewControllerDataSourceTest") / "NBPageStripMidSwipe.png";
    ASSERT_TRUE(picture->writePNG(file));
    std::cout << "[ picture  ] " << file.string() << "\n";
}
