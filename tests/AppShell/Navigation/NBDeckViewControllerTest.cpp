/*
 * Drives the deck, taken from the main storyboard, in a visible 320 by 568 window, using scripted
 * touches and the menu button. SetUp() builds the deck, shows it and picks out the root screen at
 * its centre, and the tests then act on that live hierarchy. The menu test is one sequence in
 * which a step starts from the state the previous one left, so the order of its table matters.
 */
#include "AppShell/Navigation/NBDeckViewController.h"

#include "AppShell/Launch/NBMainStoryboard.h"
#include "AppShell/Launch/NBPropertyInjectingStoryboard.h"
#include "AppShell/Launch/NBStartupController.h"
#include "AppShell/Navigation/NBRootViewController.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Storyboard.h"
#include "Platform/UI/TouchScript.h"
#include "Platform/UI/Window.h"
#include "tests/AppShell/AppShellTest.h"

using namespace veldrin::test;

class NBDeckViewControllerTest : public AppCompositionTest {
protected:
    void SetUp() override
    {
        AppCompositionTest::SetUp();
        deck = std::dynamic_pointer_cast<NBDeckViewController>(
            NBPropertyInjectingStoryboard::storyboardWithName(NBMainStoryboard::Name)->instantiateInitialViewController());
        // A fatal failure in SetUp() makes gtest skip the test body, so the tests can use the deck
        // and root without checking them again.
        ASSERT_TRUE(deck);
        window = plat::Window::create({ 0, 0, 320, 568 });
        window->setRootViewController(deck);
        window->makeKeyAndVisible();
        // Layout is run by hand, so that widths and touch areas are settled before the tests read
        // or touch them.
        plat::Window::layoutVisibleWindows();
        root = std::dynamic_pointer_cast<NBRootViewController>(deck->centerController());
        ASSERT_TRUE(root);
    }

    std::shared_ptr<NBDeckViewController> deck;
    std::shared_ptr<plat::Window> window;
    std::shared_ptr<NBRootViewController> root;
};

TEST_F(NBDeckViewControllerTest, TakesTheRootScreenAndTheMenusNavigationControllerFromTheStoryboard)
{
    EXPECT_EQ(root->deckViewController(), deck);
    EXPECT_TRUE(std::dynamic_pointer_cast<plat::NavigationController>(deck->leftController()));
    EXPECT_EQ(deck->leftSize(), NBDeckViewController::Ledge);
    // The open menu leaves 50 points of the centre visible: 320 - 50 = 270, so the ledge runs from
    // x = 270 to 320.
    EXPECT_EQ(deck->leftWidth(), 320 - 50);
}

TEST_F(NBDeckViewControllerTest, TheMenuOpensByItsButtonAloneAndIsDraggedOrTappedShut)
{
    struct Step {
        const char* action;
        bool openAfter;
        plat::DrawerPanningMode panningAfter;
    };
    // The button toggles, so it is pressed again after the ledge tap has shut the menu, to open it
    // for the last drag.
    const Step steps[] = {
        { "drag right on the closed centre", false, plat::DrawerPanningMode::None },
        { "menu button", true, plat::DrawerPanningMode::FullView },
        { "tap on the ledge", false, plat::DrawerPanningMode::None },
        { "menu button", true, plat::DrawerPanningMode::FullView },
        { "drag the centre left", false, plat::DrawerPanningMode::None },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.action);
        // Copied to a string so that == compares the text and not the addresses of two literals.
        std::string action = step.action;
        if (action == "menu button")
            root->toggleMenuAnimated(false);
        else if (action == "drag right on the closed centre")
            plat::TouchScript::drag(window, { 40, 300 }, { 280, 300 }, 0.3);
        else if (action == "tap on the ledge")
            plat::TouchScript::tap(window, { 300, 300 });
        else
            plat::TouchScript::drag(window, { 300, 300 }, { 20, 300 }, 0.2);
        // Lets the movement finish before the open state and the panning mode are read.
        advance(1.0);
        EXPECT_EQ(deck->isLeftOpen(), step.openAfter);
        EXPECT_EQ(deck->panningMode(), step.panningAfter);
    }
}

TEST_F(NBDeckViewControllerTest, TurningTheDeviceLeavesTheAppInPortrait)
{
    // The request is made while the deck is the root of the visible window, and the status bar
    // must stay at 1 instead of following it to 3.
    plat::Application::shared().rotateToInterfaceOrientation(3);
    EXPECT_EQ(plat::Application::shared().statusBarOrientation(), 1);
}
