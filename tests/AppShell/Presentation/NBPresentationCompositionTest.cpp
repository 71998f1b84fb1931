/*
 * Runs the presenter, its delegates and the main screen as the app's factory wires them, instead
 * of parts joined by hand. Each test starts from a freshly loaded factory; those that need a
 * screen then show the deck in a window, with or without a saved location, and move the clock with
 * advance(). Results are read from the presenter's stack, the page in view and, in one test,
 * rendered pixels. Whether a location exists when the deck appears matters, because the main
 * screen puts up the city search when none turns up in time.
 */
#include "AppShell/Launch/NBControllerAssembly.h"
#include "AppShell/Launch/NBMainStoryboard.h"
#include "AppShell/Launch/NBNavigationAssembly.h"
#include "AppShell/Launch/NBPropertyInjectingStoryboard.h"
#include "AppShell/Launch/NBStripViewCellViewControllerAssembly.h"
#include "AppShell/Navigation/NBDeckViewController.h"
#include "AppShell/Navigation/NBMainScreenLocationBarDelegate.h"
#include "AppShell/Navigation/NBNavigationViewController.h"
#include "AppShell/Navigation/NBRootViewController.h"
#include "AppShell/Presentation/NBMainScreenPresentationDelegate.h"
#include "AppShell/Navigation/NBPageStripViewControllerDataSource.h"
#include "Locations/LocationList/NBLocationListViewController.h"
#include "Locations/NBHasUserLocation.h"
#include "Locations/Search/NBSearchViewController.h"
#include "Platform/UI/Button.h"
#include "AppShell/Strips/NBStripViewController.h"
#include "Locations/NBUserLocationsController.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/ScreenRenderer.h"
#include "Platform/UI/Storyboard.h"
#include "Platform/UI/TouchScript.h"
#include "UIToolkit/NBImageDropShadowButton.h"
#include "tests/AppShell/Presentation/NBPresentationTestSupport.h"
#include "tests/AppShell/Strips/NBTestCard.h"
#include "tests/Support/TestOutput.h"

using namespace veldrin::test;

namespace {

/// A test overlay that says what it is.
class NBLabelledOverlay : public NBTestOverlay {
public:
    using NBTestOverlay::NBTestOverlay;
    void viewDidLoad() override
    {
        NBTestOverlay::viewDidLoad();
        // The width is the one the view has at load time; the flexible mask lets the label follow
        // when the overlay is laid out at another size.
        auto label = plat::Label::create({ 0, 240, view()->bounds().width(), 60 });
        label->setAutoresizingMask(plat::AutoresizingFlexibleWidth);
        label->setTextAlignment(plat::TextAlignment::Center);
        label->setFont(plat::Font::system(28, plat::Font::Weight::Light));
        label->setTextColor(plat::Color::white());
        label->setText("Test overlay");
        view()->addSubview(label);
    }
};

}

// The presenter, its delegate and the bar's delegate as the composition root makes them, on the
// main screen inside the deck.
class NBPresentationCompositionTest : public AppCompositionTest {
protected:
    void SetUp() override
    {
        AppCompositionTest::SetUp();
        factory->load();
        // The message is evaluated only when the check fails, so front() is not reached on an
        // empty list of errors.
        ASSERT_TRUE(factory->configurationErrors().empty()) << factory->configurationErrors().front();
        navigation = &factory->assembly<NBNavigationAssembly>();
        presenter = navigation->presentationController();
    }
    void TearDown() override
    {
        // A test that doesn't show the deck has no window. Otherwise the window lets go of the
        // deck before the base class takes the composition down.
        if (window)
            window->setRootViewController(nullptr);
        AppCompositionTest::TearDown();
    }

    /// The deck on a 320 × 568 window, with one saved location in view.
    void showMainScreen()
    {
        // Saved first, so the deck finds a location at once and the search has no reason to
        // appear.
        saveZurich();
        showDeck();
    }
    void saveZurich()
    {
        // Goes through the controller that the factory hands out, so it serves both before the
        // deck is shown and on a running main screen, where the save has to bring the pages back.
        factory->assembly<NBControllerAssembly>().userLocationsController()->saveLocationWithLocation(
            makeLocation("1000", 47.37, 8.54, "CH", std::nullopt, "Zurich"), std::nullopt);
    }
    /// The deck on a 320 × 568 window with the locations as they are, shown for the first time.
    void showDeck()
    {
        deck = std::dynamic_pointer_cast<NBDeckViewController>(
            NBPropertyInjectingStoryboard::storyboardWithName(NBMainStoryboard::Name)->instantiateInitialViewController());
        window = plat::Window::create({ 0, 0, 320, 568 });
        window->setRootViewController(deck);
        window->makeKeyAndVisible();
        // Layout and a first tenth of a second run here, so a test starts on a screen already laid
        // out, with that 0.1 s already spent.
        plat::Window::layoutVisibleWindows();
        advance(0.1);
        // Null if the deck's centre is of another type, which is why a test asserts it before use.
        root = std::dynamic_pointer_cast<NBRootViewController>(deck->centerController());
    }

    /// The search on top of the presenter's stack, if that is what is on top.
    std::shared_ptr<NBSearchViewController> searchOnTop() const
    {
        const auto& stack = presenter->presentedStack();
        // Null stands both for an empty stack and for another kind of overlay on top.
        return stack.empty() ? nullptr : std::dynamic_pointer_cast<NBSearchViewController>(stack.back());
    }
    /// The name of the location of the page in view; "none" without one.
    std::string inView() const
    {
        const auto& presented = navigation->pageStripViewController()->presentedControllers();
        auto page = presented.empty() ? nullptr : std::dynamic_pointer_cast<NBHasUserLocation>(presented.front());
        auto shown = page ? page->userLocation() : nullptr;
        // A location without a localised name reads "?", which tells it apart from a missing page,
        // user location or location, all of which read "none".
        return shown && shown->location() ? shown->location()->localizedName().value_or("?") : "none";
    }

    // Not owned: it points to an assembly that belongs to the factory, so SetUp fetches it anew
    // each time.
    NBNavigationAssembly* navigation { nullptr };
    std::shared_ptr<NBStackablePresentationController> presenter;
    std::shared_ptr<NBDeckViewController> deck;
    std::shared_ptr<NBRootViewController> root;
    std::shared_ptr<plat::Window> window;
    std::shared_ptr<Log> log = std::make_shared<Log>();
};

TEST_F(NBPresentationCompositionTest, ThePresenterItsDelegateAndTheBarsDelegateAreWiredSingletons)
{
    ASSERT_TRUE(presenter);
    // Asking again must give the same object, or the identity checks below would compare unrelated
    // instances.
    EXPECT_EQ(navigation->presentationController(), presenter);
    EXPECT_EQ(factory->componentOfType(typeid(NBAlertsOverlayPresenting), "test"), std::static_pointer_cast<NBAlertsOverlayPresenting>(presenter));
    auto presentationDelegate = navigation->presentationControllerDelegate();
    auto barDelegate = navigation->locationBarDelegate();
    // The casts bring the concrete delegates to the interface that the getters return, so that the
    // comparison is one of identity.
    EXPECT_EQ(presenter->delegate(), std::static_pointer_cast<NBPresentationControllerDelegate>(presentationDelegate));
    EXPECT_EQ(presenter->locationBarDelegate(), std::static_pointer_cast<NBLocationListPositioning>(barDelegate));
    EXPECT_EQ(presenter->locationBarTransitionViewController(), navigation->locationBarTransitionViewController());
    EXPECT_EQ(presentationDelegate->pageStripViewController(), navigation->pageStripViewController());
    EXPECT_EQ(presentationDelegate->presentationController(), presenter);
    EXPECT_EQ(barDelegate->presentationController(), presenter);
    EXPECT_EQ(barDelegate->pageStripViewController(), navigation->pageStripViewController());
    EXPECT_EQ(navigation->locationBarViewController()->delegate(), std::static_pointer_cast<NBLocationBarViewControllerDelegate>(barDelegate));
    auto screen = navigation->navigationViewController();
    EXPECT_EQ(screen->locationBarDelegate(), barDelegate);
    EXPECT_EQ(screen->presentationController(), presenter);
    EXPECT_EQ(screen->presentationControllerDelegate(), presentationDelegate);

    // The call passes an empty resize delegate and no presenter, so the presenter that the card
    // reports must have been supplied by the assembly.
    auto card = factory->assembly<NBStripViewCellViewControllerAssembly>().abstractStripViewCellViewControllerWithResizeDelegate<NBTestCard>(
        {}, makeTestUserLocation("1001"), "testCard");
    ASSERT_TRUE(card);
    EXPECT_EQ(card->presentationController(), presenter) << "every card presents through the one presenter";
}

TEST_F(NBPresentationCompositionTest, OnTheMainScreenTheMenuButtonOpensTheDrawerAndTheBarReachesTheTopOverlay)
{
    showMainScreen();
    ASSERT_TRUE(root);
    auto screen = navigation->navigationViewController();
    EXPECT_EQ(navigation->locationBarDelegate()->appNavigationViewController(), screen);
    // With nothing presented the root view has no redirect target; the same question is put again
    // once an overlay is up.
    EXPECT_FALSE(root->touchRedirectTargetForRootView(*std::static_pointer_cast<NBRootView>(root->view())));

    auto a = std::make_shared<NBTestOverlay>("A", false, log);
    presenter->overlayViewController(a, NBPresentationController::FromTop, 8);
    advance(1);
    EXPECT_EQ(a->parentViewController(), navigation->pageStripViewController());
    EXPECT_EQ(root->touchRedirectTargetForRootView(*std::static_pointer_cast<NBRootView>(root->view())), a->view())
        << "a touch on the empty ad bar reaches the overlay";
    // The overlay has to be gone before the tap, so that the menu button is tried on the bare main
    // screen.
    presenter->dismissViewController();
    advance(1);

    auto menu = navigation->locationBarViewController()->leftButton();
    // A null target converts to window coordinates, which is what the tap takes.
    auto center = menu->convertPointTo({ menu->bounds().midX(), menu->bounds().midY() }, nullptr);
    plat::TouchScript::tap(window, center);
    advance(1);
    EXPECT_TRUE(deck->isLeftOpen());
}

TEST_F(NBPresentationCompositionTest, WritesAnOverlayOverTheMainScreenAtRestAndHalfWayIn)
{
    showMainScreen();
    auto folder = testOutputFolder("NBStackablePresentationControllerTest");
    plat::ScreenRenderer renderer;

    auto a = std::make_shared<NBLabelledOverlay>("A", false, log);
    presenter->overlayViewController(a, NBPresentationController::FromTop, 8);
    advance(1);
    auto atRest = renderer.render();
    ASSERT_TRUE(renderer.writePNG(folder / "overlay-options8-at-rest.png"));
    presenter->dismissViewController();
    advance(1);

    // A new overlay comes in after the first has had a second to leave, so the next picture shows
    // an entry caught on its way and not the remains of a dismissal.
    auto b = std::make_shared<NBLabelledOverlay>("B", false, log);
    presenter->overlayViewController(b, NBPresentationController::FromTop, 8);
    advance(0.25);
    auto halfWay = renderer.render();
    ASSERT_TRUE(renderer.writePNG(folder / "overlay-options8-type2-half-way.png"));
    advance(1);

    // At rest the overlay fills the screen below the bar; half-way its bottom edge is at the
    // middle, with the main screen below it.
    ASSERT_TRUE(atRest && halfWay);
    // The sample points lie on either side of the middle of the 568 point screen, which is at 284:
    // y = 150 is covered in both pictures, y = 450 in the one at rest alone.
    EXPECT_EQ(atRest->colorAt({ 160, 150 }), atRest->colorAt({ 160, 450 }));
    EXPECT_EQ(halfWay->colorAt({ 160, 150 }), atRest->colorAt({ 160, 150 }));
    EXPECT_NE(halfWay->colorAt({ 160, 450 }), atRest->colorAt({ 160, 450 }));
}

// With no location at all the main screen is never empty: the city search stands in for the
// pages, without a close button since there is nothing to go back to, until a location appears.
TEST_F(NBPresentationCompositionTest, WithoutAnyLocationTheSearchStandsInForThePages)
{
    auto locations = factory->assembly<NBControllerAssembly>().userLocationsController();
    // A failed ASSERT in here leaves the lambda and not the test, so the steps after the call
    // still run.
    auto expectSearchWithoutCancel = [&] {
        EXPECT_EQ(presenter->presentedStack().size(), 1u);
        auto search = searchOnTop();
        ASSERT_TRUE(search) << "the city search stands in for the pages";
        EXPECT_FALSE(search->shouldShowCancelButton());
        ASSERT_TRUE(search->closeButton());
        EXPECT_TRUE(search->closeButton()->isHidden());
        EXPECT_TRUE(search->view()->window()) << "on screen";
        EXPECT_TRUE(navigation->pageStripViewController()->viewControllersInStrip().empty());
        EXPECT_FALSE(locations->activeUserLocation());
    };

    // A fresh installation without a fix: the search comes once a first fix has had its chance.
    showDeck();
    // No search yet, since the wait for a fix has just begun. showDeck() has used 0.1 s of it, so
    // advancing by the full FirstFixWait carries the clock past its end.
    EXPECT_TRUE(presenter->presentedStack().empty());
    advance(NBNavigationViewController::FirstFixWait);
    expectSearchWithoutCancel();

    // The first fix, saved as the first location: the pages are back under the bar.
    locations->setCurrentGeoLocation(makeUserLocation("5005", "Here"));
    advance(1);
    EXPECT_TRUE(presenter->presentedStack().empty());
    EXPECT_EQ(inView(), "Here");
    EXPECT_TRUE(locations->activeUserLocation());
    EXPECT_EQ(navigation->locationBarTransitionViewController()->view()->alpha(), 1);

    // The saved copy is removed, as the list does it, then the GPS location goes too.
    auto list = navigation->locationListViewController();
    // The order matters: the location leaves the controller, the list reloads, and then the data
    // source hears which index went. Index 1 is the saved copy, so the GPS location stays behind.
    locations->deleteLocationByKey("5005");
    list->reloadData();
    navigation->pageStripViewControllerDataSource()->didRemoveLocationAtIndex(*list, 1);
    advance(1);
    EXPECT_TRUE(presenter->presentedStack().empty()) << "the GPS location is still there";
    locations->stopTrackingGeoLocation();
    advance(1);
    // Asserted first, because the search is expected back only when no location of either kind is
    // left.
    ASSERT_TRUE(locations->userLocations().empty());
    expectSearchWithoutCancel();

    // A city saved otherwise (from the cloud, say) brings the pages back.
    saveZurich();
    advance(1);
    EXPECT_TRUE(presenter->presentedStack().empty());
    EXPECT_EQ(inView(), "Zurich");
}

TEST_F(NBPresentationCompositionTest, ALocationAtLaunchOrAFirstFixSoonAfterOpensNoSearch)
{
    auto locations = factory->assembly<NBControllerAssembly>().userLocationsController();
    showMainScreen();
    // The clock runs a second beyond the wait, so a search that opened at its end would be caught.
    advance(NBNavigationViewController::FirstFixWait + 1);
    EXPECT_TRUE(presenter->presentedStack().empty());
    EXPECT_EQ(inView(), "Zurich");

    // The second half needs an app without the saved city, so the whole composition is rebuilt.
    // The locations controller is fetched again because the old pointer belongs to the factory
    // just torn down.
    TearDown();
    SetUp();
    locations = factory->assembly<NBControllerAssembly>().userLocationsController();
    showDeck();
    // The fix arrives at half the wait. The clock then runs on to one and a half waits plus a
    // second, well past the moment at which the search would have opened.
    advance(NBNavigationViewController::FirstFixWait / 2);
    locations->setCurrentGeoLocation(makeUserLocation("5005", "Here"));
    advance(NBNavigationViewController::FirstFixWait + 1);
    EXPECT_TRUE(presenter->presentedStack().empty()) << "no search flashed in and out";
    EXPECT_EQ(inView(), "Here");
}
