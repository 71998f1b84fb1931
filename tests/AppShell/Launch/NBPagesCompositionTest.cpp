/*
 * Checks the page strip and its data source as the loaded factory hands them out, not as a test
 * builds them by hand. The factory is loaded first, then the navigation assembly is asked for both
 * objects and the links between them are followed in both directions. Collaborators that the data
 * source gets from elsewhere are compared by identity with what the factory or its assemblies
 * return, so a second copy of one would fail the test.
 */
#include "AppShell/Launch/NBComponentFactory.h"
#include "AppShell/Launch/NBNavigationAssembly.h"
#include "AppShell/Launch/NBStartupController.h"
#include "AppShell/Launch/NBWeatherStripViewControllerAssembly.h"
#include "AppShell/Navigation/NBLocationBarTransitionViewController.h"
#include "AppShell/Navigation/NBPageStripViewControllerDataSource.h"
#include "AppShell/Strips/NBStripViewController.h"
#include "Locations/NBUserLocationsController.h"
#include "tests/AppShell/AppShellTest.h"

using namespace veldrin::test;

// The main page strip and its data source as the composition root makes and joins them.
class NBPagesCompositionTest : public AppCompositionTest { };

TEST_F(NBPagesCompositionTest, ThePageStripAndItsDataSourceAreJoinedSingletons)
{
    factory->load();
    // The message calls front() on the error list, which is fine because gtest evaluates it only
    // when the list is not empty.
    ASSERT_TRUE(factory->configurationErrors().empty()) << factory->configurationErrors().front();
    auto& navigation = factory->assembly<NBNavigationAssembly>();
    auto strip = navigation.pageStripViewController();
    auto dataSource = navigation.pageStripViewControllerDataSource();
    ASSERT_TRUE(strip);
    ASSERT_TRUE(dataSource);
    EXPECT_EQ(navigation.pageStripViewControllerDataSource(), dataSource);

    EXPECT_EQ(dataSource->stripViewController(), strip);
    // The cast puts both sides in the same interface type, since a base class pointer can differ
    // in address from the object's own.
    EXPECT_EQ(strip->dataSource().get(), static_cast<NBStripViewControllerDataSource*>(dataSource.get()));
    EXPECT_EQ(strip->delegate().get(), static_cast<NBStripViewControllerDelegate*>(dataSource.get()));
    EXPECT_TRUE(strip->isHorizontal());

    EXPECT_TRUE(dataSource->scrollListenerController()) << "the horizontal scroll listener";
    auto pageFactory = dataSource->viewControllerHasUserLocationFactory();
    ASSERT_TRUE(pageFactory);
    // The page factory is the assembly itself, seen through its factory interface, not a separate
    // object.
    EXPECT_EQ(pageFactory.get(), static_cast<NBViewControllerHasUserLocationFactory*>(&factory->assembly<NBWeatherStripViewControllerAssembly>()));
    EXPECT_EQ(dataSource->locationBarTransitionViewController(), navigation.locationBarTransitionViewController()) << "filled by type";
    EXPECT_TRUE(dataSource->userLocationsController()) << "filled by type";
    // Asks the factory for the type directly; equal pointers mean that filling by type reused the
    // existing controller.
    EXPECT_EQ(dataSource->userLocationsController(),
        std::static_pointer_cast<NBUserLocationsController>(factory->componentOfType(typeid(NBUserLocationsController), "test.locations")));
    EXPECT_FALSE(dataSource->animationViewController()) << "the app has no scene yet";
    EXPECT_EQ(dataSource->delegate(), dataSource);
}
