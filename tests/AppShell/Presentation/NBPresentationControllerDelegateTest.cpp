/*
 * Checks how the main screen's delegate reacts as overlays come and go on a real presenter: which
 * controller hosts them, when the pages behind them fade, and who acts as the location list's
 * delegate. The test pagers, overlays and list write what they are told into one shared log, and
 * the fixture joins them around a page strip inside a screen. The tests present or dismiss, move
 * the clock where an animation matters, and compare the alpha, the log or the delegate's own stack
 * with what should be left.
 */
#include "AppShell/Presentation/NBMainScreenPresentationDelegate.h"

#include "AppShell/Navigation/NBHasLocationListViewControllerDelegate.h"
#include "AppShell/Navigation/NBLocationListViewControllerDelegate.h"
#include "Locations/LocationList/NBLocationListing.h"
#include "AppShell/Strips/NBStripViewController.h"
#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/ScrollView.h"
#include "tests/AppShell/Presentation/NBPresentationTestSupport.h"

using namespace veldrin::test;

namespace {

/// A list delegate that pages through the locations: it answers itself as the delegate to
/// install, as a location-management data source does.
class NBTestPager : public NBLocationListViewControllerDelegate
    , public NBHasLocationListViewControllerDelegate
    , public std::enable_shared_from_this<NBTestPager> {
public:
    NBTestPager(std::string name, std::shared_ptr<Log> log)
        : name(std::move(name))
        , m_log(std::move(log))
    {
    }
    std::string name;

    void didSelectLocationAtIndex(plat::ViewController&, std::size_t, bool) override { }
    // shared_from_this() works only on an object that a shared pointer already owns, so pagers are
    // made with make_shared.
    std::shared_ptr<NBLocationListViewControllerDelegate> locationListViewControllerDelegate() override { return shared_from_this(); }
    void willBecomeActiveLocationListViewControllerDelegate() override { m_log->push_back(name + " takes the list"); }

private:
    std::shared_ptr<Log> m_log;
};

/// An overlay that pages through the locations with a pager of its own.
class NBTestPagingOverlay : public NBTestOverlay
    , public NBHasLocationListViewControllerDelegate {
public:
    // The name is copied to the base and not moved, because the pager's name is built from it
    // next. Overlay and pager are separate objects with separate names, so the log tells which of
    // the two was notified.
    NBTestPagingOverlay(std::string name, std::shared_ptr<Log> log)
        : NBTestOverlay(name, false, log)
        , pager(std::make_shared<NBTestPager>(name + "'s pager", log))
        , m_log(log)
    {
    }
    std::shared_ptr<NBTestPager> pager;

    std::shared_ptr<NBLocationListViewControllerDelegate> locationListViewControllerDelegate() override { return pager; }
    void willBecomeActiveLocationListViewControllerDelegate() override { m_log->push_back(name + " becomes the list's delegate"); }

private:
    std::shared_ptr<Log> m_log;
};

/// The location list: writes down each selection.
class LoggingLocationList : public plat::ViewController
    , public NBLocationListing {
public:
    std::shared_ptr<Log> log;
    // Null once the delegate is gone, as the list holds it weakly. The pagers are kept alive by
    // their overlay or by the fixture.
    std::shared_ptr<NBLocationListViewControllerDelegate> delegate() const override { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<NBLocationListViewControllerDelegate> delegate) override { m_delegate = std::move(delegate); }
    void selectUserLocation(const std::shared_ptr<NBUserLocation>& l, bool animated) override
    {
        // The suffix makes an animated selection a different line, so an expected "select City 0"
        // also checks that the selection was not animated.
        log->push_back("select " + (l ? l->description() : std::string("none")) + (animated ? " animated" : ""));
    }
    // Logged as well, so an unexpected focus would upset the comparison of the log.
    void focusOnUserLocation(const std::shared_ptr<NBUserLocation>& l, bool) override { log->push_back("focus " + (l ? l->description() : "none")); }

private:
    std::weak_ptr<NBLocationListViewControllerDelegate> m_delegate;
};

}

// The main screen's presenter delegate over the real presenter and a page strip in a screen.
class NBPresentationControllerDelegateTest : public AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        log = std::make_shared<Log>();
        strip = NBStripViewController::create();
        strip->setLayoutDirectionType(NBStripViewController::LayoutDirectionHorizontal);
        screen = std::make_shared<plat::ViewController>();
        window = plat::Window::create({ 0, 0, 320, 568 });
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        // Makes the screen the strip's parent, and so the host for overlays that hide the location
        // bar.
        nb_addViewControllerAsChild(*screen, strip);
        plat::Window::layoutVisibleWindows();

        locations = NBUserLocationsController::create();
        active = locations->saveLocationWithLocation(makeLocation("1000", 47, 8, "CH", std::nullopt, "City 0"), std::nullopt);
        // This is the location that the list is told to select when an overlay goes, so it is set
        // before anything is presented.
        locations->setActiveUserLocation(active);
        list = std::make_shared<LoggingLocationList>();
        list->log = log;
        mainPager = std::make_shared<NBTestPager>("pages", log);
        // The pager in charge before the first overlay, and the one that the list must have back
        // after the last.
        list->setDelegate(mainPager);

        presenter = NBStackablePresentationController::create();
        delegate = NBMainScreenPresentationDelegate::create();
        delegate->setPageStripViewController(strip);
        delegate->setPresentationController(presenter);
        delegate->setUserLocationsController(locations);
        delegate->setLocationListViewController(list);
        // Connected last, when the delegate already has its strip, presenter, locations and list,
        // so nothing is reported to a half-filled one.
        presenter->setDelegate(delegate);
    }

    void TearDown() override
    {
        window->setRootViewController(nullptr);
        AppShellTest::TearDown();
    }

    std::string listDelegate() const
    {
        // The cast gives null both for no delegate and for one that is not a test pager; either
        // reads "none".
        auto pager = std::dynamic_pointer_cast<NBTestPager>(list->delegate());
        return pager ? pager->name : "none";
    }
    // The view's own alpha takes its final value as soon as a fade starts. pagesDrawnAlpha() reads
    // the presentation layer instead, which holds the value on screen part-way through.
    double pagesAlpha() const { return strip->scrollView()->alpha(); }
    double pagesDrawnAlpha() const { return strip->scrollView()->layer()->presentationLayer()->opacity(); }

    std::shared_ptr<Log> log;
    std::shared_ptr<NBStripViewController> strip;
    std::shared_ptr<plat::ViewController> screen;
    std::shared_ptr<plat::Window> window;
    std::shared_ptr<NBUserLocationsController> locations;
    std::shared_ptr<NBUserLocation> active;
    std::shared_ptr<LoggingLocationList> list;
    std::shared_ptr<NBTestPager> mainPager;
    std::shared_ptr<NBStackablePresentationController> presenter;
    std::shared_ptr<NBMainScreenPresentationDelegate> delegate;
};

TEST_F(NBPresentationControllerDelegateTest, HostsOverlaysInThePageStripOrItsScreen)
{
    EXPECT_EQ(delegate->presentationControllerViewControllerToPresentWithin(*presenter), strip);
    EXPECT_EQ(delegate->presentationControllerViewControllerToPresentWithinForHiddenLocationBar(*presenter), screen);

    auto a = std::make_shared<NBTestOverlay>("A", false, log);
    presenter->overlayViewController(a, NBPresentationController::Fade, NBPresentationController::Option::HideLocationBar);
    // The parent is in place when the call returns, so no time has to pass before the check.
    EXPECT_EQ(a->parentViewController(), screen);
}

TEST_F(NBPresentationControllerDelegateTest, ThePagesFadeOutOnceForTheFirstOverlayAndInWhenTheLastGoes)
{
    auto a = std::make_shared<NBTestOverlay>("A", false, log);
    auto b = std::make_shared<NBTestOverlay>("B", false, log);
    presenter->overlayViewController(a, NBPresentationController::FromTop, 8);
    // Already 0 here, although the drawn value takes another 0.5 s to get there.
    EXPECT_EQ(pagesAlpha(), 0.0);
    advance(0.25);
    EXPECT_NEAR(pagesDrawnAlpha(), 0.5, 0.01) << "half-way through its 0.5 s fade";
    advance(0.5);
    presenter->overlayViewController(b, NBPresentationController::FromTop, 8);
    // Read at the very moment of the second presentation: a fade started afresh from 1 would show
    // a value above 0.
    EXPECT_EQ(pagesDrawnAlpha(), 0.0) << "no second fade";
    advance(1);

    presenter->dismissViewController();
    EXPECT_EQ(pagesAlpha(), 0.0) << "an overlay is still up";
    advance(1);
    presenter->dismissViewController();
    // The last dismissal starts the way back: 0.15 s of 0.3 s gives about 0.5, and the next 0.15 s
    // completes it.
    EXPECT_EQ(pagesAlpha(), 1.0);
    advance(0.15);
    EXPECT_NEAR(pagesDrawnAlpha(), 0.5, 0.01) << "half-way through its 0.3 s fade";
    advance(0.15);
    EXPECT_NEAR(pagesDrawnAlpha(), 1.0, 0.01);
}

TEST_F(NBPresentationControllerDelegateTest, PagingOverlaysTakeTheListInTurnAndGiveItBack)
{
    auto details = std::make_shared<NBTestPagingOverlay>("details", log);
    auto plain = std::make_shared<NBTestOverlay>("plain", false, log);
    auto alerts = std::make_shared<NBTestPagingOverlay>("alerts", log);
    struct Step {
        const char* action;
        std::shared_ptr<NBTestOverlay> overlay;
        std::string listDelegate;
        Log log;
    };
    // Presenting a paging overlay gives the list its pager, and the overlay is told. On the way
    // back the pager being restored is told instead, and then the active location is selected. The
    // plain overlay leaves the list's delegate alone, so its dismissal brings just the selection.
    const Step steps[] = {
        { "present details", details, "details's pager", { "details becomes the list's delegate" } },
        { "present plain", plain, "details's pager", {} },
        { "present alerts", alerts, "alerts's pager", { "alerts becomes the list's delegate" } },
        { "dismiss alerts", nullptr, "details's pager", { "details's pager takes the list", "select City 0" } },
        { "dismiss plain", nullptr, "details's pager", { "select City 0" } },
        { "dismiss details", nullptr, "pages", { "pages takes the list", "select City 0" } },
    };
    std::size_t depth = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.action);
        // Emptied for each step, so an expected log holds the lines of that step alone.
        log->clear();
        if (step.overlay) {
            presenter->overlayViewController(step.overlay, NBPresentationController::Fade, 8);
            ++depth;
        } else {
            presenter->dismissViewController();
            --depth;
        }
        advance(1);
        // Lines about the dismissal itself are dropped, as they are not what is compared here;
        // rfind with position 0 matches only at the start of a line.
        std::erase_if(*log, [](const std::string& line) { return line.rfind("will be dismissed", 0) == 0; });
        EXPECT_EQ(listDelegate(), step.listDelegate);
        EXPECT_EQ(*log, step.log);
        // The depth runs 1, 2, 3, 2, 1, 0. The plain overlay has an entry too, or a later
        // dismissal would take off the wrong one.
        EXPECT_EQ(delegate->locationListViewControllerDelegateStack().size(), depth) << "it mirrors the presenter's stack";
    }
}

TEST_F(NBPresentationControllerDelegateTest, WithoutAListTheStackStillMirrorsThePresenter)
{
    // The list is taken away from the delegate alone. The fixture still holds it, so the last
    // check can show that its own delegate was left as it was.
    delegate->setLocationListViewController({});
    auto details = std::make_shared<NBTestPagingOverlay>("details", log);
    presenter->overlayViewController(details, NBPresentationController::Fade, 8);
    EXPECT_EQ(delegate->locationListViewControllerDelegateStack().size(), 1u);
    // The entry exists but is null: the count has to match the presenter's, so that the dismissal
    // below has one to remove.
    EXPECT_FALSE(delegate->locationListViewControllerDelegateStack().front()) << "it takes no part in a list that isn't there";
    presenter->dismissViewController();
    advance(1);
    EXPECT_TRUE(delegate->locationListViewControllerDelegateStack().empty());
    EXPECT_EQ(listDelegate(), "pages");
}
