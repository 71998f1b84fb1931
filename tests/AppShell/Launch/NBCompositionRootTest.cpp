/*
 * Asks the app's assemblies for controllers, screens, strips and cards, and checks which requests
 * share an object, which get a new one and who holds whom. Parts that belong to other libraries
 * enter through setters such as setMenuDefinition, which a test calls before it asks for whatever
 * depends on them. Small test classes play those parts. Many checks compare pointers, since a
 * component reached through a holder and through its assembly must be the same object.
 */
#include "AppShell/Launch/NBComponentFactory.h"
#include "AppShell/Launch/NBControllerAssembly.h"
#include "AppShell/Launch/NBEasterEggsSwitching.h"
#include "AppShell/Launch/NBMainStoryboard.h"
#include "AppShell/Launch/NBNavigationAssembly.h"
#include "AppShell/Launch/NBNecessaryEvilsAssembly.h"
#include "AppShell/Launch/NBPropertyInjectingStoryboard.h"
#include "AppShell/Launch/NBStartupController.h"
#include "AppShell/Launch/NBStripViewCellViewControllerAssembly.h"
#include "AppShell/Strips/NBWeatherStripViewController.h"
#include "AppShell/Launch/NBViewControllerAssembly.h"
#include "AppShell/Navigation/NBDeckViewController.h"
#include "AppShell/Navigation/NBMainScreenLocationBarDelegate.h"
#include "AppShell/Navigation/NBRootViewController.h"
#include "AppShell/Presentation/NBAdRequesting.h"
#include "AppShell/Presentation/NBAnalyticsReporting.h"
#include "AppShell/Navigation/NBLocationBarViewController.h"
#include "AppShell/Navigation/NBNavigationViewController.h"
#include "AppShell/Navigation/NBPageStripViewControllerDataSource.h"
#include "AppShell/Launch/NBWeatherStripViewControllerAssembly.h"
#include "AppShell/Presentation/NBStackablePresentationController.h"
#include "Locations/NBUserLocation.h"
#include "Platform/UI/ImageView.h"
#include "tests/AppShell/Navigation/NBQuietScene.h"
#include "AppShell/Refresh/NBPullToRefreshGestureHandler.h"
#include "AppShell/Refresh/NBRefreshControlView.h"
#include "AppShell/Refresh/NBRefreshController.h"
#include "AppShell/Refresh/NBRefreshUserInterfacePolicy.h"
#include "AppShell/Services/NBPushNotificationsController.h"
#include "AppShell/Services/NBiCloudController.h"
#include "AppShell/Strips/NBScrollListenerController.h"
#include "AppShell/Strips/NBStripViewController.h"
#include "Locations/Migration/NBDataMigrationController.h"
#include "Locations/NBUserLocationsController.h"
#include "Locations/Search/NBLocationSearchController.h"
#include "Locations/Search/NBPinpointSearchController.h"
#include "Locations/Search/NBSearchViewController.h"
#include "AppShell/Navigation/NBDeckMenu.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Storyboard.h"
#include "tests/AppShell/AppShellTest.h"
#include "tests/AppShell/Strips/NBTestCard.h"

using namespace veldrin::test;

// The app's own object graph, built whole from the nine assemblies: if a declared property had no
// component to fill it, or two, this is where it shows before it ships.
class NBCompositionRootTest : public AppCompositionTest { };

namespace composition_root_test {

// The tracker's library lies above the shell: a stand-in takes its place in the shell's graph.
class StandInAnalytics final : public NBAnalyticsReporting {
public:
    void captureScreenViewForViewController(const plat::ViewController&) override { }
    void setupDefaults() override { }
    void locationListVisibilityChanged() override { }
    void skippedFirstLaunchTutorialAtPage(int) override { }
    void affiliateBrandingTapped() override { }
    void contactSupportPressed() override { }
    void rateAppTapped() override { }
    void tourTapped() override { }
    void shareTapped() override { }
};

// So do the ads'.
class StandInAds final : public NBAdRequesting, public NBPrecipioRevenueSharing {
public:
    // One class carries both interfaces, so a test can give the same object to the ad controller
    // definition and to the revenue sharing definition.
    void getNewAdWithPrecipioRevenueShareType(int, const std::shared_ptr<plat::ViewController>&) override { }
    int determinePrecipioRevenueSharingType(NBStripViewController&) override { return 1; }
};

// And the easter-egg switchboard's: it offers one picture, for frame 3.
class StandInEasterEggs final : public NBEasterEggsSwitching {
public:
    // Kept as a member so that a test can recognise the picture by its pointer after it has passed
    // through the refresh control.
    std::shared_ptr<const plat::Image> alien = plat::Image::solidColor(plat::Color::white(), { 32, 32 });
    bool isEasterEgg(const std::string&) override { return false; }
    // Frame 3 gives the picture and any other frame gives null, so a caller can be tested both
    // with an offered picture and without one.
    std::shared_ptr<const plat::Image> alienAnimationFrame(int frame) override { return frame == 3 ? alien : nullptr; }
};

}

TEST_F(NBCompositionRootTest, TheWholeGraphLoadsWithExactlyOneCandidatePerInjectedProperty)
{
    auto eggs = std::make_shared<composition_root_test::StandInEasterEggs>();
    factory->assembly<NBControllerAssembly>().setEasterEggsControllerDefinition([eggs] { return eggs; });
    auto analytics = std::make_shared<composition_root_test::StandInAnalytics>();
    factory->assembly<NBNecessaryEvilsAssembly>().setAnalyticsControllerDefinition([analytics] { return analytics; });
    auto ads = std::make_shared<composition_root_test::StandInAds>();
    factory->assembly<NBNecessaryEvilsAssembly>().setAdControllerDefinition([ads] { return ads; });
    factory->assembly<NBNecessaryEvilsAssembly>().setPrecipioRevenueSharingDefinition([ads] { return ads; });
    factory->load();
    // front() is evaluated only when the check fails, that is when the list has an entry, so it is
    // not called on an empty list.
    EXPECT_TRUE(factory->configurationErrors().empty()) << factory->configurationErrors().front();
    // Goes through the declared table itself, so a property added there later is covered without a
    // change here. The second argument has the "Class.property" form and, like the failure text,
    // tells which property was being resolved.
    for (const auto& injected : NBInjectedProperties::app().classes()) {
        for (const auto& property : injected.properties)
            EXPECT_NE(factory->componentOfType(property.type, injected.name + "." + property.name), nullptr) << injected.name << "." << property.name;
    }
    EXPECT_EQ(factory->assembly<NBNavigationAssembly>().locationBarDelegate()->analyticsController(), analytics);
}

TEST_F(NBCompositionRootTest, SharedControllersAreSingletonsAndWiredToEachOther)
{
    auto& controllers = factory->assembly<NBControllerAssembly>();
    auto userLocations = controllers.userLocationsController();
    auto push = controllers.pushNotificationController();

    EXPECT_EQ(controllers.userLocationsController(), userLocations);
    EXPECT_EQ(controllers.pushNotificationController(), push);
    EXPECT_EQ(controllers.dataMigrationController(), controllers.dataMigrationController());
    // The two controllers hold each other. Initializers alone cannot build such a cycle, because
    // each would need the other finished first, so at least one link has to be set after
    // construction.
    EXPECT_EQ(userLocations->pushNotificationsController(), push);
    EXPECT_EQ(push->userLocationsController(), userLocations);
    EXPECT_EQ(controllers.dataMigrationController()->userLocationsController(), userLocations) << "filled by type";

    // These two are the counterpart to the singletons above: each request makes a new object. Both
    // results are alive during the comparison, so their addresses cannot coincide by reuse.
    EXPECT_NE(controllers.geocodingQueue(), controllers.geocodingQueue());
    EXPECT_NE(controllers.cacheController(), controllers.cacheController());
}

TEST_F(NBCompositionRootTest, TheEasterEggSwitchboardIsMadeOnceAndTheSearchScreensAndTheRefreshControlHoldIt)
{
    int made = 0, filled = 0;
    auto eggs = std::make_shared<composition_root_test::StandInEasterEggs>();
    auto& controllers = factory->assembly<NBControllerAssembly>();
    // The first lambda makes the switchboard and the second receives it afterwards to have its
    // properties filled. Counting both shows that later requests repeat neither step.
    controllers.setEasterEggsControllerDefinition(
        [&] {
            ++made;
            return eggs;
        },
        [&](NBEasterEggsSwitching& switchboard) {
            EXPECT_EQ(&switchboard, eggs.get());
            ++filled;
        });
    factory->load();
    EXPECT_EQ(controllers.easterEggsController(), eggs);
    // Asks by the narrower interface instead of by the assembly's method, and must reach the same
    // object without a second one being made.
    EXPECT_EQ(factory->componentOfType(typeid(NBEasterEggChecking), "test"), std::static_pointer_cast<NBEasterEggChecking>(eggs));
    EXPECT_EQ(made, 1);
    EXPECT_EQ(filled, 1);

    auto& viewControllers = factory->assembly<NBViewControllerAssembly>();
    // The two screens have different definitions but a common type, so one loop can check both.
    for (const auto& screen : { viewControllers.locationSearchViewController(), viewControllers.pinpointSearchViewController() }) {
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->easterEggsController(), eggs) << "filled by type";
    }
    auto navigation = factory->assembly<NBNavigationAssembly>().navigationViewController();
    ASSERT_TRUE(navigation);
    EXPECT_EQ(navigation->easterEggsController(), eggs);
    // The view is asked for before the refresh control is read, so the control is checked on a
    // screen whose view exists.
    navigation->view();
    auto control = navigation->refreshControl();
    ASSERT_TRUE(control);
    EXPECT_EQ(control->imageForAnimationFrame(3), eggs->alien) << "the refresh control asks the switchboard";
    EXPECT_NE(control->imageForAnimationFrame(4), eggs->alien);
}

TEST_F(NBCompositionRootTest, TheRefreshCoordinatorIsOneObjectUnderEachOfItsRoles)
{
    auto refresh = factory->assembly<NBNavigationAssembly>().refreshController();
    ASSERT_TRUE(refresh);
    EXPECT_EQ(factory->assembly<NBNavigationAssembly>().refreshController(), refresh);
    // The expected pointer is cast to the interface that was asked for. An object with several
    // base classes can have a different address for each, so comparing with the uncast pointer
    // could fail for the same object.
    EXPECT_EQ(factory->componentOfType(typeid(NBRefreshReloading), "test"), std::static_pointer_cast<NBRefreshReloading>(refresh));
    EXPECT_EQ(factory->componentOfType(typeid(NBRefreshDelegate), "test"), std::static_pointer_cast<NBRefreshDelegate>(refresh));
    EXPECT_EQ(refresh->userLocationsController(), factory->assembly<NBControllerAssembly>().userLocationsController()) << "filled by type";
    EXPECT_EQ(refresh->autoRefreshInterval(), 300);

    // What the user sees of refreshing: the policy is the coordinator's delegate, the handler
    // drives the coordinator from the bar, the main screen holds both.
    auto& navigation = factory->assembly<NBNavigationAssembly>();
    auto policy = navigation.refreshControllerDelegate();
    auto handler = navigation.pullToRefreshGestureHandler();
    EXPECT_EQ(refresh->delegate(), std::static_pointer_cast<NBRefreshControllerDelegate>(policy));
    EXPECT_EQ(handler->refreshController(), refresh);
    // The handler, the policy and the main screen must refer to the objects the assembly itself
    // returns. A second bar or page strip would leave the gesture working on something the user
    // does not see.
    EXPECT_EQ(handler->locationBarViewController(), navigation.locationBarViewController());
    EXPECT_EQ(handler->pageStripViewController(), navigation.pageStripViewController());
    EXPECT_EQ(policy->pageStripViewController(), navigation.pageStripViewController());
    EXPECT_EQ(navigation.navigationViewController()->pullToRefreshGestureHandler(), handler);
    EXPECT_EQ(navigation.navigationViewController()->refreshControllerDelegate(), policy);
}

TEST_F(NBCompositionRootTest, TheSceneIsMadeOnceAndEveryHolderGetsIt)
{
    int made = 0;
    auto& navigation = factory->assembly<NBNavigationAssembly>();
    // Installed before load(), so that everything built from here on gets this scene. The counter
    // goes up with every call of the definition.
    navigation.setAnimationViewControllerDefinition([&made]() -> std::shared_ptr<NBAnimationViewController> {
        ++made;
        return std::make_shared<NBQuietScene>();
    });
    factory->load();
    auto scene = navigation.animationViewController();
    ASSERT_TRUE(scene);
    EXPECT_EQ(navigation.navigationViewController()->animationViewController(), scene);
    EXPECT_EQ(navigation.presentationController()->animationViewController(), scene);
    EXPECT_EQ(navigation.refreshControllerDelegate()->animationViewController(), scene);
    EXPECT_EQ(navigation.pageStripViewControllerDataSource()->animationViewController(), scene);
    EXPECT_EQ(navigation.locationBarViewController()->animationViewController(), scene) << "the bar follows the scene's skies";
    auto location = std::make_shared<NBUserLocation>();
    // The assembly returns a more general type, so the cast also checks that the page really is a
    // weather strip; a null result stops the test before it is used.
    auto page = std::dynamic_pointer_cast<NBWeatherStripViewController>(
        factory->assembly<NBWeatherStripViewControllerAssembly>().viewControllerWithUserLocation(location));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->animationViewController(), scene);
    // Read last on purpose: by now five holders from the navigation assembly and one weather page
    // have been given the scene, and the definition has still run once.
    EXPECT_EQ(made, 1);
}

TEST_F(NBCompositionRootTest, StripsAndTheirScrollListenersResolve)
{
    auto& viewControllers = factory->assembly<NBViewControllerAssembly>();
    auto vertical = viewControllers.verticalStripViewController();
    ASSERT_TRUE(vertical);
    EXPECT_EQ(vertical->layoutDirectionType(), NBStripViewController::LayoutDirectionVertical);
    // The first strip is still held by the test, so a differing pointer means a new object and not
    // a reused address.
    EXPECT_NE(viewControllers.verticalStripViewController(), vertical) << "a new strip for every page";

    auto& navigation = factory->assembly<NBNavigationAssembly>();
    // The strip that holds the pages is the opposite case to the vertical one above: horizontal,
    // and the same object at every request.
    auto pages = navigation.pageStripViewController();
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->layoutDirectionType(), NBStripViewController::LayoutDirectionHorizontal);
    EXPECT_EQ(navigation.pageStripViewController(), pages);

    auto& evils = factory->assembly<NBNecessaryEvilsAssembly>();
    // The scopes differ here too. The weather strips' listener controller is one shared object,
    // while the horizontal one is made again at each request.
    auto weatherStripListener = evils.weatherStripViewControllerScrollListener();
    ASSERT_TRUE(weatherStripListener);
    EXPECT_EQ(evils.weatherStripViewControllerScrollListener(), weatherStripListener) << "shared by every weather strip";
    auto pageListener = evils.horizontalStripViewControllerScrollListener();
    ASSERT_TRUE(pageListener);
    EXPECT_NE(evils.horizontalStripViewControllerScrollListener(), pageListener);
    EXPECT_TRUE(weatherStripListener->scrollListeners().empty()) << "no listener is part of the app yet";
    EXPECT_TRUE(pageListener->scrollListeners().empty());
}

TEST_F(NBCompositionRootTest, CardFactoryMakesTheInstalledKindsAndNoneOfTheOthers)
{
    // Reaches the assembly through the factory interface that users of the cards see. The pointer
    // is weak, so it is locked and checked before use.
    auto cards = factory->assemblyAs<NBStripViewCellViewControllerAssembly, NBStripViewCellViewControllerFactory>().lock();
    ASSERT_TRUE(cards);
    auto location = makeTestUserLocation("1001");
    // A kind without a definition answers with null and is not an error, so callers have to be
    // ready for that.
    EXPECT_EQ(cards->landingScreenViewControllerWithUserLocation(location, {}), nullptr) << "nothing installed yet";

    auto& assembly = factory->assembly<NBStripViewCellViewControllerAssembly>();
    // The definition is installed after the factory has already been asked for a card, and it
    // still takes effect at the next request. The lambda is given the assembly as an argument and
    // so captures nothing.
    assembly.setCardDefinition(NBWeatherStripViewController::SunAndMoon,
        [](NBStripViewCellViewControllerAssembly& cardAssembly, const auto& userLocation, const auto& resizeDelegate) {
            return cardAssembly.abstractStripViewCellViewControllerWithResizeDelegate<NBTestCard>(resizeDelegate, userLocation,
                "sunAndMoonViewControllerWithUserLocation");
        });
    auto card = cards->sunAndMoonViewControllerWithUserLocation(location, {});
    ASSERT_TRUE(card);
    EXPECT_EQ(card->userLocation(), location);
    // Installing one kind must leave the others empty: the landing screen and the map still give
    // null.
    EXPECT_EQ(cards->landingScreenViewControllerWithUserLocation(location, {}), nullptr);
    EXPECT_EQ(cards->mapViewControllerWithUserLocation(location, {}), nullptr);
}

TEST_F(NBCompositionRootTest, EveryCardIsBuiltByTheAbstractCardDefinition)
{
    auto& assembly = factory->assembly<NBStripViewCellViewControllerAssembly>();
    auto here = makeTestUserLocation("1001");
    auto there = makeTestUserLocation("2002");
    // Becomes true only if the property lambda runs and the card already has its location by then,
    // so one flag checks both the call and its order.
    bool injected = false;
    auto card = assembly.abstractStripViewCellViewControllerWithResizeDelegate<NBTestCard>({}, here, "testCard",
        [&](NBTestCard& made) { injected = made.userLocation() == here; });
    // Same key text as the first card but another location. Each card must keep its own location,
    // so the key text alone must not decide which object is returned.
    auto other = assembly.abstractStripViewCellViewControllerWithResizeDelegate<NBTestCard>({}, there, "testCard");

    ASSERT_TRUE(card && other);
    EXPECT_NE(card, other);
    EXPECT_TRUE(injected) << "the card kind's properties come after the initializer";
    EXPECT_EQ(card->userLocation(), here);
    EXPECT_EQ(other->userLocation(), there);
    // The refresh key comes from the location: the one made with "1001" gives the key "1001".
    EXPECT_EQ(card->refreshKey(), "1001");
    auto refresh = factory->assembly<NBNavigationAssembly>().refreshController();
    EXPECT_EQ(card->refreshDelegate(), std::static_pointer_cast<NBRefreshDelegate>(refresh));
    EXPECT_EQ(other->refreshDelegate(), card->refreshDelegate());
}

TEST_F(NBCompositionRootTest, TheInjectingStoryboardFillsTheRootScreenBeforeHandingItOut)
{
    auto storyboard = NBPropertyInjectingStoryboard::storyboardWithName(NBMainStoryboard::Name);
    ASSERT_TRUE(storyboard);
    // The storyboard returns a general view controller, so the cast confirms that this identifier
    // belongs to the root screen.
    auto root = std::dynamic_pointer_cast<NBRootViewController>(storyboard->instantiateViewController(NBDeckViewController::CenterViewControllerIdentifier));
    ASSERT_TRUE(root);

    auto& controllers = factory->assembly<NBControllerAssembly>();
    EXPECT_EQ(root->userLocationsController(), controllers.userLocationsController());
    EXPECT_EQ(root->pushNotificationsController(), controllers.pushNotificationController());
    ASSERT_TRUE(root->iCloudController()) << "the scene's cloud-sync controller";
    // The cloud-sync controller arrives with the screen, and its own properties must be filled as
    // well, not just those of the screen that holds it.
    EXPECT_EQ(root->iCloudController()->userLocationsController(), controllers.userLocationsController());
    EXPECT_EQ(root->iCloudController()->refreshController(),
        std::static_pointer_cast<NBRefreshReloading>(factory->assembly<NBNavigationAssembly>().refreshController()));
    // The properties are in place although the view has not been loaded, so code that runs when
    // the view loads can rely on them.
    EXPECT_FALSE(root->isViewLoaded());

    auto deck = std::dynamic_pointer_cast<NBDeckViewController>(storyboard->instantiateInitialViewController());
    EXPECT_TRUE(deck) << "the deck is the initial screen";
    // Compared with the root that the test still holds, so the storyboard must have made another
    // screen.
    EXPECT_NE(storyboard->instantiateViewController(NBDeckViewController::CenterViewControllerIdentifier), root) << "new at each request";
}

TEST_F(NBCompositionRootTest, TheSearchScreensComeNewFromTheirStoryboardWithTheirBehaviours)
{
    auto& viewControllers = factory->assembly<NBViewControllerAssembly>();
    auto userLocations = factory->assembly<NBControllerAssembly>().userLocationsController();
    auto cities = viewControllers.locationSearchViewController();
    auto addresses = viewControllers.pinpointSearchViewController();
    ASSERT_TRUE(cities && addresses);
    EXPECT_NE(viewControllers.locationSearchViewController(), cities) << "a new screen on every request";

    // Both screens are of the same class and differ in their delegate, so casting the delegate
    // shows which search behaviour each one was given.
    auto citySearch = std::dynamic_pointer_cast<NBLocationSearchController>(cities->delegate());
    ASSERT_TRUE(citySearch);
    EXPECT_EQ(citySearch->userLocationsController(), userLocations);
    auto addressSearch = std::dynamic_pointer_cast<NBPinpointSearchController>(addresses->delegate());
    ASSERT_TRUE(addressSearch);
    EXPECT_EQ(addressSearch->userLocationsController(), userLocations);
    for (const auto& screen : { cities, addresses }) {
        EXPECT_EQ(screen->userLocationsController(), userLocations) << "injected by the storyboard";
        EXPECT_TRUE(screen->shouldShowCancelButton());
        // Making and filling a search screen must not load its view; that is left until the screen
        // is used.
        EXPECT_FALSE(screen->isViewLoaded());
    }
}

namespace {

/// Stands in for the side menu, whose class lives above the shell.
struct CompositionTestMenu : plat::ViewController
    , NBDeckMenu {
    // Both pointers are weak. The deck holds the menu through its left navigation controller, so a
    // strong pointer back to the deck would form a cycle and neither would be released.
    std::weak_ptr<NBDeckViewController> deck;
    std::weak_ptr<NBiCloudController> cloud;
    void setDeckViewController(std::weak_ptr<NBDeckViewController> d) override { deck = std::move(d); }
    void setICloudController(std::weak_ptr<NBiCloudController> c) override { cloud = std::move(c); }
};

}

// The deck's left side is a navigation controller without a bar over the menu the installed
// definition makes; the deck hands the menu itself and the root screen's cloud-sync controller.
TEST_F(NBCompositionRootTest, TheMenuIsTheLeftNavigationControllersRootAndHearsOfTheDeckAndTheCloud)
{
    auto& navigation = factory->assembly<NBNavigationAssembly>();
    EXPECT_EQ(navigation.menuViewController(), nullptr) << "none before one is installed";
    // Keeps every menu the definition makes, so the test can check both how many there were and
    // that the deck uses that very object.
    std::vector<std::shared_ptr<CompositionTestMenu>> made;
    // Has to be installed before the storyboard makes the deck, as the deck's left side is built
    // from it.
    navigation.setMenuDefinition([&made](NBNavigationAssembly&) {
        made.push_back(std::make_shared<CompositionTestMenu>());
        return made.back();
    });
    auto deck = std::dynamic_pointer_cast<NBDeckViewController>(
        NBPropertyInjectingStoryboard::storyboardWithName(NBMainStoryboard::Name)->instantiateInitialViewController());
    ASSERT_TRUE(deck);
    // Asking for the view comes before the left and centre controllers are read, so the checks
    // below see the deck with its view in place.
    deck->view();
    auto left = std::dynamic_pointer_cast<plat::NavigationController>(deck->leftController());
    ASSERT_TRUE(left);
    EXPECT_TRUE(left->isNavigationBarHidden());
    // An ASSERT, because the lines below call front(), which is undefined on an empty vector. The
    // count also shows that the deck asked for one menu and not several.
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(left->topViewController(), made.front());
    EXPECT_EQ(made.front()->deck.lock(), deck);
    auto root = std::dynamic_pointer_cast<NBRootViewController>(deck->centerController());
    ASSERT_TRUE(root && root->iCloudController());
    // The menu must hear of the same cloud-sync controller that the centre screen holds; a
    // separate one would not share its state.
    EXPECT_EQ(made.front()->cloud.lock(), root->iCloudController());
}

TEST_F(NBCompositionRootTest, TheTabletRootsDefinitionsAnswerOnceTheirLibraryInstallsThem)
{
    auto& navigation = factory->assembly<NBNavigationAssembly>();
    // The two plain background image views are the shell's own singletons.
    auto sharp = navigation.backgroundImageView();
    // Both views have the same plain type, so they have to be told apart by definition. The checks
    // make sure that the two singletons are not one object and that each stays the same when asked
    // for again.
    auto blurred = navigation.blurredBackgroundImageView();
    ASSERT_TRUE(sharp && blurred);
    EXPECT_NE(sharp, blurred);
    EXPECT_EQ(navigation.backgroundImageView(), sharp);
    EXPECT_EQ(navigation.blurredBackgroundImageView(), blurred);
    // The view starts without a picture.
    EXPECT_FALSE(sharp->image());
    // The container and the swipe container live above the shell: none until installed.
    EXPECT_FALSE(navigation.navigationContainerViewController());
    // As with the cards and the menu, a definition that has not been installed answers with null,
    // so a caller must check the result before using it.
    EXPECT_FALSE(factory->assembly<NBViewControllerAssembly>().swipeViewController());
}
