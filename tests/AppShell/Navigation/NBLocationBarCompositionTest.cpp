/*
 * Loads the composition root's component factory and follows the links between the objects it
 * hands out. The navigation assembly gives the bar, its transition controller and the bar's
 * delegate, and pointer comparisons show that repeated requests and the injected links lead to the
 * same objects. The order matters: the checks that no view is loaded come before the first call to
 * view().
 */
#include "AppShell/Launch/NBComponentFactory.h"
#include "AppShell/Launch/NBNavigationAssembly.h"
#include "AppShell/Launch/NBStartupController.h"
#include "AppShell/Navigation/NBLocationBarTransitionViewController.h"
#include "AppShell/Navigation/NBLocationBarViewController.h"
#include "AppShell/Navigation/NBMainScreenLocationBarDelegate.h"
#include "Platform/UI/View.h"
#include "tests/AppShell/AppShellTest.h"

using namespace veldrin::test;

// The location bar and its transition controller as the composition root makes them.
class NBLocationBarCompositionTest : public AppCompositionTest { };

TEST_F(NBLocationBarCompositionTest, TheBarAndItsTransitionAreSingletonsAndTheTransitionHoldsTheBar)
{
    factory->load();
    // The message after << is evaluated only on failure, so front() is not called on an empty
    // list.
    EXPECT_TRUE(factory->configurationErrors().empty()) << factory->configurationErrors().front();
    auto& navigation = factory->assembly<NBNavigationAssembly>();
    auto bar = navigation.locationBarViewController();
    auto transition = navigation.locationBarTransitionViewController();
    ASSERT_TRUE(bar);
    ASSERT_TRUE(transition);
    EXPECT_EQ(navigation.locationBarViewController(), bar);
    EXPECT_EQ(navigation.locationBarTransitionViewController(), transition);
    EXPECT_EQ(transition->locationBarViewController(), bar) << "filled by type";
    EXPECT_EQ(factory->componentOfType(typeid(NBLocationBarViewController), "test.bar"), bar);
    EXPECT_EQ(bar->delegate(), std::static_pointer_cast<NBLocationBarViewControllerDelegate>(navigation.locationBarDelegate()))
        << "filled by type";
    EXPECT_FALSE(bar->isViewLoaded());
    EXPECT_FALSE(transition->isViewLoaded()) << "made at load, drawn only when shown";

    // Once shown, the transition's view carries that one bar.
    EXPECT_EQ(bar->view()->superview(), nullptr);
    // Loading the transition's view is what adopts the bar's view, which had no superview until
    // here.
    transition->view();
    EXPECT_EQ(bar->view()->superview(), transition->view());
}
