/*
 * Checks what the location bar's three buttons do to the main screen: the name opens and closes
 * the list, the right button adds a location or closes the top overlay, and all of them wait while
 * a refresh runs. The fixture joins bar, page strip, test list and presenter through one delegate
 * object, actions, which tests reach by calling the bar's tap handlers. Whether the list is open
 * lives in the shared user preferences, and the frames of list and pages follow from it when
 * actions positions them.
 */
#include "AppShell/Navigation/NBMainScreenLocationBarDelegate.h"

#include "AppShell/Navigation/NBLocationBarTitleButton.h"
#include "Locations/LocationList/NBLocationListing.h"
#include "AppShell/Navigation/NBNavigationViewController.h"
#include "AppShell/Strips/NBStripViewController.h"
#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "Platform/UI/Layer.h"
#include "UIToolkit/NBImageDropShadowButton.h"
#include "tests/AppShell/Presentation/NBPresentationTestSupport.h"

using namespace veldrin::test;

namespace {

/// The location list: a 120-point strip that writes down where it is asked to scroll.
class NBTestLocationList : public plat::ViewController
    , public NBLocationListing {
public:
    static constexpr double Height = 120;
    Log focused;

    // Created at the top of the screen; the fixture's first positioning call is what moves it out
    // of sight to y -120.
    void loadView() override { setView(plat::View::create({ 0, 0, 320, Height })); }
    std::shared_ptr<NBLocationListViewControllerDelegate> delegate() const override { return nullptr; }
    void setDelegate(std::weak_ptr<NBLocationListViewControllerDelegate>) override { }
    void selectUserLocation(const std::shared_ptr<NBUserLocation>&, bool) override { }
    void focusOnUserLocation(const std::shared_ptr<NBUserLocation>& l, bool animated) override
    {
        // The suffix makes the animation flag visible in the log: "City 0" alone means that the
        // list was asked to jump there without animation.
        focused.push_back((l ? l->description() : std::string("none")) + (animated ? " animated" : ""));
    }
};

}

// The bar's delegate on the real main screen (page strip and bar, no pages), with a test list
// joined above the pages as the list's own screen will be, and the real presenter.
class NBLocationBarViewControllerDelegateTest : public AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        log = std::make_shared<Log>();
        locations = NBUserLocationsController::create();
        strip = NBStripViewController::create();
        strip->setLayoutDirectionType(NBStripViewController::LayoutDirectionHorizontal);
        bar = NBLocationBarViewController::create();
        holder = NBLocationBarTransitionViewController::create();
        holder->setLocationBarViewController(bar);
        list = std::make_shared<NBTestLocationList>();

        actions = NBMainScreenLocationBarDelegate::create();
        actions->setPageStripViewController(strip);
        actions->setUserLocationsController(locations);
        actions->setLocationListViewController(list);
        // A function, not a stored value, so a test can change refreshing between two taps and the
        // next tap sees the new state.
        actions->setRefreshAnimationQuery([this] { return refreshing; });
        bar->setDelegate(actions);

        screen = NBNavigationViewController::create();
        screen->setPageStripViewController(strip);
        screen->setLocationBarTransitionViewController(holder);
        screen->setLocationBarDelegate(actions);
        window = plat::Window::create({ 0, 0, 320, 568 });
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        // The list joins only once the screen is in a visible window. The layout pass and the
        // unanimated positioning then follow, so each test starts with settled frames and the list
        // closed.
        nb_addViewControllerAsChild(*screen, list);
        plat::Window::layoutVisibleWindows();
        actions->positionViewControllersAnimated(false);

        presentationDelegate = std::make_shared<NBRecordingPresentationDelegate>();
        presentationDelegate->host = strip;
        presentationDelegate->hiddenBarHost = screen;
        presentationDelegate->log = log;
        presenter = NBStackablePresentationController::create();
        presenter->setDelegate(presentationDelegate);
        presenter->setLocationBarTransitionViewController(holder);
        presenter->setLocationBarDelegate(actions);
        // Set last because the two refer to each other: the presenter has already been given
        // actions as its bar delegate.
        actions->setPresentationController(presenter);
    }

    void TearDown() override
    {
        // Takes the screen out of the window while the fixture's objects still exist, before the
        // base class tears down its part.
        window->setRootViewController(nullptr);
        AppShellTest::TearDown();
    }

    // These helpers call the bar's handlers directly with the real button as the sender. No touch
    // is simulated, so hit testing plays no part in these tests.
    void tapName() { bar->locationNameButtonTapped(*bar->locationNameButton()); }
    void tapRight() { bar->plusButtonTapped(*bar->rightButton()); }
    void tapMenu() { bar->menuButtonTapped(*bar->leftButton()); }
    bool listShowing() const { return NBUserPreferences::sharedUserPreferences()->isLocationListShowing(); }
    // The view's own frame takes its final value as soon as an animation starts, so these two
    // helpers give the target position; positions during the slide come from the presentation
    // layer.
    plat::Rect listFrame() const { return list->view()->frame(); }
    plat::Rect pagesFrame() const { return strip->view()->frame(); }

    std::shared_ptr<Log> log;
    std::shared_ptr<NBUserLocationsController> locations;
    std::shared_ptr<NBStripViewController> strip;
    std::shared_ptr<NBLocationBarViewController> bar;
    std::shared_ptr<NBLocationBarTransitionViewController> holder;
    std::shared_ptr<NBTestLocationList> list;
    std::shared_ptr<NBMainScreenLocationBarDelegate> actions;
    std::shared_ptr<NBNavigationViewController> screen;
    std::shared_ptr<plat::Window> window;
    std::shared_ptr<NBRecordingPresentationDelegate> presentationDelegate;
    std::shared_ptr<NBStackablePresentationController> presenter;
    bool refreshing { false };
};

TEST_F(NBLocationBarViewControllerDelegateTest, TheMainScreenHandsItselfOverAndStartsWithTheListAboveTheScreen)
{
    EXPECT_EQ(actions->appNavigationViewController(), screen);
    EXPECT_FALSE(actions->isLocationListShowing());
    // Closed, the list sits exactly its own height above the screen, and the pages have all 568
    // points.
    EXPECT_EQ(listFrame(), plat::Rect(0, -120, 320, 120));
    EXPECT_EQ(pagesFrame(), plat::Rect(0, 0, 320, 568));
}

TEST_F(NBLocationBarViewControllerDelegateTest, TheNameSlidesTheListOpenAndShutOverFourTenthsOfASecond)
{
    auto here = locations->saveLocationWithLocation(makeLocation("1000", 47, 8, "CH", std::nullopt, "City 0"), std::nullopt);
    // The list centres on the active location, so one has to be set for the focus log to name it.
    locations->setActiveUserLocation(here);

    tapName();
    EXPECT_TRUE(listShowing());
    EXPECT_EQ(list->focused, (Log { "City 0" })) << "the active location centred first, without animation";
    EXPECT_EQ(listFrame(), plat::Rect(0, 0, 320, 120));
    // The pages start where the list ends and keep the rest of the screen: 568 - 120 = 448.
    EXPECT_EQ(pagesFrame(), plat::Rect(0, 120, 320, 448)) << "the pages shrink by the list's height";
    // Half of the 0.4 seconds: the list is half way from -120 to 0, at -60, and the pages are half
    // way from 0 to 120, at 60.
    advance(0.2);
    EXPECT_NEAR(list->view()->layer()->presentationLayer()->frame().y(), -60, 0.5);
    EXPECT_NEAR(strip->view()->layer()->presentationLayer()->frame().y(), 60, 0.5);
    // Brings the total to 0.41 seconds, just past the end of the slide.
    advance(0.21);
    EXPECT_NEAR(list->view()->layer()->presentationLayer()->frame().y(), 0, 0.01);

    tapName();
    EXPECT_FALSE(listShowing());
    EXPECT_EQ(list->focused.size(), 1u) << "nothing to centre in a closing list";
    EXPECT_EQ(listFrame(), plat::Rect(0, -120, 320, 120));
    EXPECT_EQ(pagesFrame(), plat::Rect(0, 0, 320, 568));
    advance(0.5);

    // The preference is what the presenter and the pull read.
    NBUserPreferences::sharedUserPreferences()->setLocationListShowing(true);
    // Only the preference was changed, with no tap, so the open frame shows that positioning reads
    // the stored state.
    actions->positionViewControllersAnimated(false);
    EXPECT_EQ(listFrame(), plat::Rect(0, 0, 320, 120));
}

TEST_F(NBLocationBarViewControllerDelegateTest, TheRightButtonClosesOnlyTheTopOverlay)
{
    auto a = std::make_shared<NBTestOverlay>("A", false, log);
    auto b = std::make_shared<NBTestOverlay>("B", false, log);
    presenter->overlayViewController(a, NBPresentationController::Fade, 8);
    presenter->overlayViewController(b, NBPresentationController::Fade, 8);
    // Gives both overlays time to finish appearing before the first tap.
    advance(1);
    ASSERT_EQ(bar->rightButtonType(), NBLocationBarRightButtonType::Close);
    tapRight();
    advance(1);
    // The tap removed B, the later one, and left A. As an overlay is still up, the button stays
    // Close; it turns back to Add once the second tap has emptied the stack.
    EXPECT_EQ(presenter->presentedStack().size(), 1u);
    EXPECT_EQ(presenter->presentedStack().front(), a);
    EXPECT_EQ(bar->rightButtonType(), NBLocationBarRightButtonType::Close);
    tapRight();
    advance(1);
    EXPECT_TRUE(presenter->presentedStack().empty());
    EXPECT_EQ(bar->rightButtonType(), NBLocationBarRightButtonType::Add);
}

TEST_F(NBLocationBarViewControllerDelegateTest, TheAddButtonOpensTheSearchWithACancelButtonWhenThereIsALocation)
{
    // Until the search screen is part of the app the add button does nothing.
    tapRight();
    EXPECT_TRUE(presenter->presentedStack().empty());

    struct Case {
        const char* name;
        bool saved;
        bool gps;
        std::optional<bool> searchOpaque;
        bool cancelButton;
        unsigned options;
    };
    // Two independent rules are covered. The cancel button is asked for when there is a saved or a
    // GPS location. The options depend on the search's opacity alone: 77 when it says it is not
    // opaque, 69 when it is opaque or gives no answer.
    const Case cases[] = {
        { "no location", false, false, false, false, 77 },
        { "a saved location", true, false, false, true, 77 },
        { "only the GPS location", false, true, false, true, 77 },
        { "an opaque search", true, false, true, true, 69 },
        { "a search with no opinion on opacity", true, false, std::nullopt, true, 69 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets an empty controller so that no location carries over, and it has to be
        // handed to actions again below, which would otherwise keep the previous row's.
        locations = NBUserLocationsController::create();
        if (c.saved)
            locations->saveLocationWithLocation(makeLocation("1000", 47, 8, "CH", std::nullopt, "City 0"), std::nullopt);
        if (c.gps)
            locations->setCurrentGeoLocation(makeUserLocation("5005", "Here", true));
        actions->setUserLocationsController(locations);
        // Starts empty, so the later comparison also fails if the maker was never called.
        std::optional<bool> cancelAsked;
        // The maker writes to this row's cancelAsked by reference, so each row installs its own
        // before tapping.
        actions->setLocationSearchMaker([&](bool shouldShowCancelButton) {
            cancelAsked = shouldShowCancelButton;
            return std::make_shared<NBTestOverlay>("search", c.searchOpaque, log);
        });
        tapRight();
        ASSERT_EQ(presenter->presentedStack().size(), 1u);
        EXPECT_EQ(cancelAsked, c.cancelButton);
        EXPECT_EQ(presenter->presentationType(), 3);
        EXPECT_EQ(presenter->presentedStackOptions().front(), c.options);
        // Empties the stack for the next row, which expects to find exactly one overlay after its
        // tap.
        presenter->dismissViewController();
        advance(1);
    }
}

TEST_F(NBLocationBarViewControllerDelegateTest, NoButtonActsWhileTheRefreshControlIsUpdating)
{
    // Counts calls of the maker, so a search that was built but not presented would be noticed as
    // well.
    int searches = 0;
    actions->setLocationSearchMaker([&](bool) {
        ++searches;
        return std::make_shared<NBTestOverlay>("search", false, log);
    });
    refreshing = true;
    tapName();
    tapRight();
    tapMenu();
    EXPECT_FALSE(listShowing());
    EXPECT_EQ(searches, 0);
    EXPECT_TRUE(presenter->presentedStack().empty());

    refreshing = false;
    // The overlay goes up while no refresh is running; the refresh then starts with the overlay in
    // place, so the tap below tests closing and not adding.
    presenter->overlayViewController(std::make_shared<NBTestOverlay>("A", false, log), NBPresentationController::Fade);
    advance(1);
    refreshing = true;
    tapRight();
    advance(1);
    EXPECT_EQ(presenter->presentedStack().size(), 1u) << "the close button waits for the refresh too";

    refreshing = false;
    tapRight();
    tapName();
    // No time passes after the two taps: the stack and the preference change with the tap itself,
    // not at the end of an animation.
    EXPECT_TRUE(presenter->presentedStack().empty());
    EXPECT_TRUE(listShowing());
}

TEST_F(NBLocationBarViewControllerDelegateTest, WithoutAListTheNameMovesNothing)
{
    // With no list to slide, the tap must leave the preference at false; otherwise the stored
    // state would claim an open list and the pages would lose height to nothing.
    actions->setLocationListViewController(nullptr);
    tapName();
    EXPECT_FALSE(listShowing()) << "the stored state stays true to the screen";
    EXPECT_EQ(pagesFrame(), plat::Rect(0, 0, 320, 568));
}
