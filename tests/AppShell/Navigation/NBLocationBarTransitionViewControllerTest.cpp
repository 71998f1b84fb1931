/*
 * Tests the slide from one location name to the next, which three bars share: the real bar takes
 * the new location, a dummy copy carries the old one, and a stationary bar holds the side buttons
 * still behind them. A transition starts with mimickCurrentBarAndSetNextLocation, is driven by
 * moveTo and fadeLocation, and ends with transitionToNextLocationBar, which brings back the
 * resting state. Most checks read frames, visibility and title alpha; the last test renders
 * pictures and counts pixels to show where the titles are clipped.
 */
#include "AppShell/Navigation/NBLocationBarTransitionViewController.h"

#include "AppShell/Navigation/NBLocationBarTitleButton.h"
#include "AppShell/Navigation/NBLocationBarViewController.h"
#include "Platform/UI/Layer.h"
#include "UIToolkit/NBImageDropShadowButton.h"
#include "tests/AppShell/AppShellTest.h"
#include "tests/AppShell/Navigation/NBLocationBarTestSupport.h"
#include "tests/Support/TestOutput.h"

#include <algorithm>
#include <iostream>

using namespace veldrin::test;
using plat::Rect;

class NBLocationBarTransitionViewControllerTest : public AppShellTest {
protected:
    // The bar is handed over and given Zurich before the transition's view loads, so each test
    // begins at rest with all three bars made and Zurich as the old name.
    void SetUp() override
    {
        AppShellTest::SetUp();
        bar = NBLocationBarViewController::create();
        transition = NBLocationBarTransitionViewController::create();
        transition->setLocationBarViewController(bar);
        bar->setUserLocation(zurich);
        transition->view();
    }

    plat::View& realView() { return *bar->view(); }
    plat::View& dummyView() { return *transition->dummyLocationBarViewController()->view(); }
    plat::View& stationaryView() { return *transition->stationaryLocationBarViewController()->view(); }
    // Asks for the superview and not the hidden flag: at rest the stationary bar is out of the
    // view tree, whereas the dummy stays in it and is hidden.
    bool stationaryShown() { return stationaryView().superview() == transition->view(); }
    bool sideButtonsShown(const NBLocationBarViewController& shown) { return !shown.leftButton()->isHidden() && !shown.rightButton()->isHidden(); }

    // Kept as members because the tests compare shared pointers, which are equal only for the very
    // same object; a second location made with the same key would not match.
    std::shared_ptr<NBUserLocation> zurich = makeUserLocation("1", "Zurich");
    std::shared_ptr<NBUserLocation> geneva = makeUserLocation("2", "Geneva");
    std::shared_ptr<NBLocationBarViewController> bar;
    std::shared_ptr<NBLocationBarTransitionViewController> transition;
};

TEST_F(NBLocationBarTransitionViewControllerTest, AtRestOnlyTheRealBarShowsAtTheTopWithAllItsButtons)
{
    const Rect rest(0, 0, 320, 54);
    EXPECT_EQ(transition->initialLocationBarFrame(), rest);
    EXPECT_EQ(transition->view()->frame(), rest);
    EXPECT_EQ(transition->view()->autoresizingMask(), plat::AutoresizingNone);
    EXPECT_EQ(realView().frame(), rest);
    EXPECT_EQ(transition->view()->subviews().back().get(), &realView()) << "the real bar in front";
    EXPECT_TRUE(sideButtonsShown(*bar));
    EXPECT_TRUE(dummyView().isHidden());
    EXPECT_FALSE(stationaryShown());
    // The list holds the two sliding bars, the real one first. The stationary bar is not in it,
    // yet it is a child controller like the others, even while its view is out of the tree.
    EXPECT_EQ(transition->locationBarViewControllers(),
        (std::vector { bar, transition->dummyLocationBarViewController() }));
    EXPECT_FALSE(sideButtonsShown(*transition->dummyLocationBarViewController())) << "the copy never shows them";
    for (const auto& child : { transition->dummyLocationBarViewController(), transition->stationaryLocationBarViewController(), bar })
        EXPECT_EQ(child->parentViewController(), transition);
}

// Paging by one page each way: the frames for the strip's offset, from where the new name waits
// off screen to where it has arrived. The bar is 320 points wide.
TEST_F(NBLocationBarTransitionViewControllerTest, MoveToSlidesTheOldAndTheNewNameSideBySide)
{
    struct Case {
        bool after;
        double offset;
        double realX;
        double dummyX;
        const char* what;
    };
    // The bars stay 320 points apart. Going after, the dummy sits at the offset and the real bar
    // at offset + 320: -160 gives -160 and 160. Going before, the roles swap: the real bar sits at
    // the offset and the dummy at offset + 320, so that slide runs from -320 up to 0.
    const Case cases[] = {
        { true, 0, 320, 0, "after, at the start: the old name at rest, the new one off the right edge" },
        { true, -160, 160, -160, "after, half way" },
        { true, -320, 0, -320, "after, at the end: the new name at rest" },
        { false, 0, 0, 320, "before, at the start of the offset range: the new name at rest" },
        { false, -160, -160, 160, "before, half way" },
        { false, -320, -320, 0, "before, at the other end: the old name at rest, the new one off the left edge" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        transition->mimickCurrentBarAndSetNextLocation(geneva, c.after);
        EXPECT_EQ(realView().frame(), Rect(c.after ? 320 : -320, 0, 320, 54)) << "one bar width beside the rest place";
        EXPECT_EQ(transition->isPositionedAfter(), c.after);
        // The offset is absolute, not added to the waiting place: going before, the real bar waits
        // at -320, and moveTo(-160) puts it at -160, not at -480.
        transition->moveTo(c.offset);
        EXPECT_EQ(realView().frame(), Rect(c.realX, 0, 320, 54));
        EXPECT_EQ(dummyView().frame(), Rect(c.dummyX, 0, 320, 54));
        EXPECT_EQ(bar->userLocation(), geneva);
        EXPECT_EQ(transition->dummyLocationBarViewController()->userLocation(), zurich);
        // Ending the transition puts the real bar back at 0. Without this the next case would
        // start from wherever the last offset left it.
        transition->transitionToNextLocationBar();
        // Back where the case started.
        bar->setUserLocation(zurich);
    }
}

TEST_F(NBLocationBarTransitionViewControllerTest, DuringATransitionOnlyTheStationaryBarShowsTheButtons)
{
    // A bar starts with the Add type, so Close is set here to show that the stationary bar takes
    // over the current type and not just the default.
    bar->setRightButtonType(NBLocationBarRightButtonType::Close);
    transition->mimickCurrentBarAndSetNextLocation(geneva, true);

    ASSERT_TRUE(stationaryShown());
    EXPECT_EQ(transition->view()->subviews().front().get(), &stationaryView()) << "behind both sliding bars";
    EXPECT_EQ(stationaryView().frame(), Rect(0, 0, 320, 54));
    EXPECT_TRUE(sideButtonsShown(*transition->stationaryLocationBarViewController()));
    EXPECT_EQ(transition->stationaryLocationBarViewController()->rightButtonType(), NBLocationBarRightButtonType::Close);
    EXPECT_FALSE(sideButtonsShown(*bar));
    EXPECT_FALSE(dummyView().isHidden());
    EXPECT_EQ(transition->dummyLocationBarViewController()->locationNameButton()->titleForState(plat::ControlStateNormal), "Zurich");
    EXPECT_EQ(bar->locationNameButton()->titleForState(plat::ControlStateNormal), "Geneva");

    // A second start in the middle starts over from where the real bar is now.
    auto bern = makeUserLocation("3", "Bern");
    transition->moveTo(-100);
    // At offset -100 the real bar is at -100 + 320 = 220. The restart puts the dummy there with
    // Geneva, and Bern, coming before, waits one width to the left at 220 - 320 = -100.
    transition->mimickCurrentBarAndSetNextLocation(bern, false);
    EXPECT_EQ(transition->dummyLocationBarViewController()->userLocation(), geneva);
    EXPECT_EQ(dummyView().frame(), Rect(220, 0, 320, 54));
    EXPECT_EQ(realView().frame(), Rect(-100, 0, 320, 54));
    // The restart finds the stationary view already in place and must not leave it in the subviews
    // twice.
    EXPECT_EQ(std::count_if(transition->view()->subviews().begin(), transition->view()->subviews().end(),
                  [&](const auto& view) { return view.get() == &stationaryView(); }),
        1);
}

TEST_F(NBLocationBarTransitionViewControllerTest, FadeLocationMatchesTheVeryObjectShown)
{
    transition->mimickCurrentBarAndSetNextLocation(geneva, true);
    // These references are used across both transitions below, which works because each bar keeps
    // its own title button and only its content changes.
    auto& newTitle = *bar->locationNameButton();
    auto& oldTitle = *transition->dummyLocationBarViewController()->locationNameButton();

    transition->fadeLocation(geneva, 0.25);
    transition->fadeLocation(zurich, 0.75);
    EXPECT_DOUBLE_EQ(newTitle.alpha(), 0.25);
    EXPECT_DOUBLE_EQ(oldTitle.alpha(), 0.75);

    // Equal by identifier but another object, another location, or none: nothing changes.
    auto genevaCopy = makeUserLocation("2", "Geneva");
    // Compares the locations by value, not the pointers. Without this equality the next call would
    // merely repeat the case of an unknown location.
    ASSERT_EQ(*genevaCopy, *geneva);
    transition->fadeLocation(genevaCopy, 0.5);
    transition->fadeLocation(makeUserLocation("9", "Basel"), 0.5);
    transition->fadeLocation(nullptr, 0.5);
    EXPECT_DOUBLE_EQ(newTitle.alpha(), 0.25);
    EXPECT_DOUBLE_EQ(oldTitle.alpha(), 0.75);
    EXPECT_DOUBLE_EQ(transition->stationaryLocationBarViewController()->locationNameButton()->alpha(), 1);

    // Both bars showing the one object: the real bar's title is the one faded.
    transition->transitionToNextLocationBar();
    // The real bar still shows Geneva after the first transition, so starting with Geneva again
    // makes the dummy copy that same object. The dummy's title keeps the 0.75 of the first
    // transition, which neither the end nor the new start resets.
    transition->mimickCurrentBarAndSetNextLocation(geneva, false);
    transition->fadeLocation(geneva, 0.4);
    EXPECT_DOUBLE_EQ(newTitle.alpha(), 0.4);
    EXPECT_DOUBLE_EQ(oldTitle.alpha(), 0.75);
}

TEST_F(NBLocationBarTransitionViewControllerTest, TransitionToNextLocationBarRestoresTheRestingBar)
{
    // Disturbs everything the end has to restore: the real bar is at -200, its title at 0.3 and
    // its side buttons hidden.
    transition->mimickCurrentBarAndSetNextLocation(geneva, false);
    transition->moveTo(-200);
    transition->fadeLocation(geneva, 0.3);

    transition->transitionToNextLocationBar();
    EXPECT_EQ(realView().frame(), Rect(0, 0, 320, 54));
    EXPECT_TRUE(sideButtonsShown(*bar));
    EXPECT_DOUBLE_EQ(bar->locationNameButton()->alpha(), 1);
    EXPECT_EQ(bar->userLocation(), geneva) << "the new location stays";
    EXPECT_TRUE(dummyView().isHidden());
    EXPECT_FALSE(stationaryShown());

    // Ending twice, or without a start, changes nothing.
    transition->transitionToNextLocationBar();
    EXPECT_EQ(realView().frame(), Rect(0, 0, 320, 54));
    EXPECT_FALSE(stationaryShown());
}

TEST_F(NBLocationBarTransitionViewControllerTest, WithoutItsBarItDoesNothing)
{
    // A controller of its own, since the fixture's already has a bar. Each step of a transition
    // must return quietly with no bar set; the list then holds just the dummy, still hidden
    // because no transition began.
    auto lonely = NBLocationBarTransitionViewController::create();
    lonely->view();
    lonely->mimickCurrentBarAndSetNextLocation(geneva, true);
    lonely->moveTo(-10);
    lonely->fadeLocation(geneva, 0.5);
    lonely->transitionToNextLocationBar();
    EXPECT_EQ(lonely->locationBarViewControllers().size(), 1u);
    EXPECT_TRUE(lonely->dummyLocationBarViewController()->view()->isHidden());
}

TEST_F(NBLocationBarTransitionViewControllerTest, DrawsTheSlidingTitlesOnlyBetweenTheButtons)
{
    bar->setUserLocation(makeUserLocation("gps", "Zurich", true));
    auto host = skyBackdrop({ 320, 54 }, transition->view());
    // Lets the bar's 0.3 s look animations run out, so that the pixels read below are settled
    // ones.
    advance(1);
    transition->mimickCurrentBarAndSetNextLocation(geneva, true);
    transition->fadeLocation(geneva, 0.6);
    // The GPS location was made in place and has no variable, so it is fetched from the dummy:
    // fadeLocation goes by object, and an equal copy would fade nothing.
    transition->fadeLocation(transition->dummyLocationBarViewController()->userLocation(), 0.4);

    plat::LayerRenderer renderer({ 320, 54 }, 2);
    const auto render = [&](double offset) {
        transition->moveTo(offset);
        host->layoutIfNeeded();
        return renderer.render(*host->layer());
    };
    // How many pixels of a rectangle (in points) differ from the sky behind the bar.
    const auto inked = [](const plat::Image& picture, const Rect& points) {
        const plat::Color sky = NBColor::daySkyColor();
        int count = 0;
        // The picture has 2 pixels to a point, and the far edges are left out: the strip { 0, 20,
        // 12, 34 } covers x 0 to 23 and y 40 to 107, that is 24 * 68 = 1632 pixels.
        for (int y = int(points.minY() * 2); y < int(points.maxY() * 2); ++y) {
            for (int x = int(points.minX() * 2); x < int(points.maxX() * 2); ++x) {
                const plat::Color c = picture.pixelColor(x, y);
                // The limit has to let the bar's faint white veil pass as sky. Over a channel of
                // 0.5, 8 % white adds 0.04, or 0.12 over three such channels, which is under 0.15.
                if (std::abs(c.red - sky.red) + std::abs(c.green - sky.green) + std::abs(c.blue - sky.blue) > 0.15)
                    ++count;
            }
        }
        return count;
    };
    // Beside the side buttons' icons, under the buttons: where a title passing under them showed.
    const Rect underMenu { 0, 20, 12, 34 };
    const Rect underPlus { 308, 20, 12, 34 };
    const Rect gap { 60, 20, 200, 34 };

    // Early on the old name is leaving on the left, clipped where the menu button is.
    auto quarter = render(-120);
    ASSERT_TRUE(quarter);
    // The old bar's centre is at 160 - 120 = 40 points, so it is the right end of the name that
    // reaches into the gap, which begins at 60.
    EXPECT_GT(inked(*quarter, gap), 20) << "the old name, faded, between the buttons";
    EXPECT_EQ(inked(*quarter, underMenu), 0) << "not under the menu button";

    // Half way each name is centred on a screen edge: under the buttons, so neither shows.
    auto half = render(-160);
    ASSERT_TRUE(half);
    const auto file = veldrin::test::testOutputFolder("NBLocationBarTransitionViewControllerTest") / "NBLocationBarTransitionViewController.png";
    // Written ahead of the pixel checks, so the picture can be looked at when one of them fails.
    ASSERT_TRUE(half->writePNG(file));
    std::cout << "[ picture  ] " << file.string() << "\n";
    EXPECT_EQ(inked(*half, underMenu), 0) << "the old name does not pass under the menu button";
    EXPECT_EQ(inked(*half, underPlus), 0) << "nor the new one under the plus";
    EXPECT_EQ(inked(*half, gap), 0) << "nothing in the middle";
    EXPECT_GT(inked(*half, { 285, 20, 35, 34 }), 20) << "the plus in place";
    // The veil is not doubled.
    const plat::Color veil = half->colorAt({ 160, 5 });
    // One layer of 8 % white over the sky gives c * 0.92 + 0.08 per channel. For a channel of 0.5
    // that is 0.54, while a second layer would give 0.577, outside the tolerance of 0.02. The
    // point lies high on the bar, above the titles.
    const plat::Color oneVeil = plat::Color::fromRGB(
        NBColor::daySkyColor().red * 0.92 + 0.08, NBColor::daySkyColor().green * 0.92 + 0.08, NBColor::daySkyColor().blue * 0.92 + 0.08);
    EXPECT_NEAR(veil.red, oneVeil.red, 0.02);
    EXPECT_NEAR(veil.blue, oneVeil.blue, 0.02);

    // Later the new name comes in on the right, clipped where the plus is.
    auto late = render(-200);
    // The new bar is at -200 + 320 = 120 and its centre at 280, so the left end of the name is
    // what reaches into the gap, which ends at 260.
    EXPECT_GT(inked(*late, gap), 20) << "the new name between the buttons";
    EXPECT_EQ(inked(*late, underPlus), 0) << "not under the plus";

    // At rest the real bar's title is whole again.
    transition->transitionToNextLocationBar();
    // Neither title may keep a mask after the end, as one left on the real bar would go on
    // clipping its name at rest.
    EXPECT_FALSE(bar->locationNameButton()->layer()->mask());
    EXPECT_FALSE(transition->dummyLocationBarViewController()->locationNameButton()->layer()->mask());
}
