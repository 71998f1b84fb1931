#include "AppShell/Navigation/NBLocationBarViewController.h"
#include "AppShell/Navigation/NBLocationListPositioning.h"
#include "AppShell/Refresh/NBPullToRefreshGestureHandler.h"
#include "AppShell/Strips/NBWeatherStripViewController.h"
#include "Platform/UI/PanGestureRecognizer.h"
#include "Platform/UI/TouchScript.h"
#include "tests/AppShell/Refresh/NBRefreshUserInterfaceTestSupport.h"

using namespace veldrin::test;
using Handler = NBPullToRefreshGestureHandler;

namespace {

/// The bar's delegate as the handler uses it: it keeps the list's state and moves the list view.
class ListDelegate final : public NBLocationListPositioning {
public:
    bool isLocationListShowing() const override { return showing; }
    void toggleLocationListPosition(bool) override
    {
        showing = !showing;
        ++toggles;
        positionViewControllersAnimated(false);
    }
    void positionViewControllersAnimated(bool) override
    {
        auto frame = list->frame();
        frame.origin.y = showing ? 0 : -frame.height();
        list->setFrame(frame);
    }
    void centerActiveLocationInList() override { ++centerings; }

    std::shared_ptr<plat::View> list;
    bool showing { false };
    int toggles { 0 };
    int centerings { 0 };
};

class NBPullToRefreshGestureHandlerTest : public NBRefreshUserInterfaceTest {
protected:
    /// Refreshes of K1 the coordinator started.
    int refreshesOfActiveLocation() const { return card->requests; }

    struct BarAndList {
        std::shared_ptr<NBLocationBarViewController> bar;
        std::shared_ptr<plat::ViewController> list;
        std::shared_ptr<ListDelegate> delegate;
    };

    /// The enabled location bar and a closed 100-pt list above it, with the bar's delegate, all
    /// handed to the handler. With `barInPageStrip` the bar rides in the page strip, as on the main
    /// screen.
    BarAndList installBarAndList(bool barInPageStrip = false)
    {
        BarAndList parts { NBLocationBarViewController::create(), plat::ViewController::create(), std::make_shared<ListDelegate>() };
        parts.bar->setLocationBarEnabled(true);
        if (barInPageStrip) {
            parts.bar->view()->setFrame({ 0, 0, 320, 54 });
            pageStrip->view()->addSubview(parts.bar->view());
        }
        handler->setLocationBarViewController(parts.bar);
        parts.list->view()->setFrame({ 0, -100, 320, 100 });
        root->addSubview(parts.list->view());
        handler->setLocationListViewController(parts.list);
        parts.delegate->list = parts.list->view();
        handler->setLocationBarDelegate(parts.delegate);
        return parts;
    }
};

TEST(NBPullToRefreshGestureHandlerGeometryTest, LayoutForAPullOffset)
{
    // Control 64 pt, mask 20 pt, a closed list of 100 pt.
    const Handler::Heights heights { .control = 64, .statusBarMask = 20, .list = 100, .listShowing = false };
    struct Case {
        double offset;
        double pageY, listY, controlY, maskY, ratio;
    };
    const Case cases[] = {
        { 0, 0, -100, -64, -20, 0 },
        { 25, 0, -100, -64, -20, 0 }, // pushed up: everything stays at rest
        { -10, 10, -90, -54, -10, 0 },
        { -30, 30, -70, -34, 0, 10.0 / 64 }, // the mask stops at the top edge
        { -84, 84, -16, 20, 0, 1 }, // control height + 20 pt: fully in view
        { -200, 200, 100, 136, 0, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        auto layout = Handler::layoutForPullOffset(c.offset, heights);
        EXPECT_DOUBLE_EQ(layout.pageY, c.pageY);
        EXPECT_DOUBLE_EQ(layout.overlayY, c.pageY);
        EXPECT_DOUBLE_EQ(layout.barY, c.pageY);
        EXPECT_DOUBLE_EQ(layout.listY, c.listY);
        EXPECT_DOUBLE_EQ(layout.controlY, c.controlY);
        EXPECT_DOUBLE_EQ(layout.maskY, c.maskY);
        EXPECT_DOUBLE_EQ(layout.pullDownRatio, c.ratio);
    }
    // An open list starts from 0; a control without height never reaches the threshold.
    EXPECT_DOUBLE_EQ(Handler::layoutForPullOffset(-30, { .control = 64, .list = 100, .listShowing = true }).listY, 30);
    EXPECT_DOUBLE_EQ(Handler::layoutForPullOffset(-500, { .control = 0 }).pullDownRatio, 0);
}

TEST(NBPullToRefreshGestureHandlerGeometryTest, TheListFollowsTheFingerAndRestsByPositionAndFling)
{
    struct Drag {
        double translation;
        bool wasOpen;
        std::optional<double> listY;
    };
    const Drag drags[] = {
        { 0, false, -100 },
        { 40, false, -60 },
        { 100, false, 0 },
        { 101, false, std::nullopt }, // past the list: the control takes the pull
        { -30, true, -30 },
        { -150, true, -100 },
        { 10, true, std::nullopt },
    };
    for (const auto& d : drags) {
        SCOPED_TRACE(testing::Message() << d.translation << (d.wasOpen ? " open" : " closed"));
        EXPECT_EQ(Handler::listYForPan(d.translation, 100, d.wasOpen), d.listY);
    }

    struct Release {
        double bottom, velocity;
        bool open;
    };
    const Release releases[] = {
        { 40, 0, false },
        { 60, 0, true },
        { 50, 0, false }, // exactly half stays closed
        { 20, 1000, true }, // a quick fling down travels 166 pt
        { 90, -1000, false }, // and up
        { 40, 100, false }, // a slow one barely moves
    };
    for (const auto& r : releases) {
        SCOPED_TRACE(testing::Message() << r.bottom << " at " << r.velocity);
        EXPECT_EQ(Handler::listEndsOpen(r.bottom, 100, r.velocity), r.open);
    }
}

TEST_F(NBPullToRefreshGestureHandlerTest, ADragOnTheBarStartsOneRefreshAndEndsThePan)
{
    auto bar = NBLocationBarViewController::create();
    bar->view()->setFrame({ 0, 0, 320, 54 });
    root->addSubview(bar->view());
    handler->setLocationBarViewController(bar);

    plat::TouchScript::drag(window, { 160, 27 }, { 160, 227 }, 0.5);
    advanceBy(0.6);

    EXPECT_EQ(refreshesOfActiveLocation(), 1);
    EXPECT_TRUE(control->isUpdating());
    EXPECT_EQ(handler->pullToRefreshRecognizer()->state(), plat::GestureRecognizer::State::Possible);
    EXPECT_DOUBLE_EQ(control->frame().origin.y, 20) << "a pull past the threshold settles with the control just in view";
    EXPECT_FALSE(pagingEnabled());

    // No new pan while updating.
    EXPECT_FALSE(handler->gestureRecognizerShouldBegin(*handler->pullToRefreshRecognizer()));
    plat::TouchScript::drag(window, { 160, 27 }, { 160, 227 }, 0.5);
    advanceBy(0.6);
    EXPECT_EQ(refreshesOfActiveLocation(), 1);
}

TEST_F(NBPullToRefreshGestureHandlerTest, EachThresholdCrossingStartsAtMostOneRefresh)
{
    // Without the policy the control never shows updating: only the coordinator's active key
    // keeps a second crossing from starting another refresh.
    auto recorder = std::make_shared<NBRefreshRecordingControllerDelegate>();
    recorder->refreshables = { card };
    controller->setDelegate(recorder);
    for (double offset : { -40.0, -84.0, -90.0, -120.0 })
        handler->adjustRefreshControlForYOffset(offset, nullptr, false);
    EXPECT_EQ(controller->activeRefreshKey(), "K1");
    handler->adjustRefreshControlForYOffset(0, nullptr, false);
    handler->adjustRefreshControlForYOffset(-100, nullptr, false);
    EXPECT_EQ(controller->activeRefreshKey(), "K1");
    EXPECT_EQ(card->requests, 1) << "K1 is already the refresh in progress";

    // Short of the threshold nothing starts; no active location, nothing starts.
    card->answer(1);
    handler->adjustRefreshControlForYOffset(-83, nullptr, false);
    locations->setActiveUserLocation(nullptr);
    handler->adjustRefreshControlForYOffset(-120, nullptr, false);
    EXPECT_EQ(card->requests, 1);
}

TEST_F(NBPullToRefreshGestureHandlerTest, APullPastTheClosedListOpensItAndThenDrawsTheControl)
{
    auto [bar, list, delegate] = installBarAndList();

    handler->pullBegan();
    EXPECT_EQ(delegate->centerings, 1);
    handler->pullMovedBy(40, false);
    EXPECT_DOUBLE_EQ(list->view()->frame().origin.y, -60);
    EXPECT_DOUBLE_EQ(pageStrip->view()->frame().origin.y, 40) << "the pages begin under the list";
    EXPECT_DOUBLE_EQ(control->frame().origin.y, -64);

    handler->pullMovedBy(150, false);
    EXPECT_TRUE(delegate->showing);
    EXPECT_DOUBLE_EQ(control->frame().origin.y, -14) << "50 pt beyond the list pull the control";
    EXPECT_EQ(card->requests, 0);
    handler->pullMovedBy(184, false);
    EXPECT_EQ(card->requests, 1);
    EXPECT_TRUE(control->isUpdating());

    // The pan ended by the refresh: the list comes to rest open, the control stays in view.
    handler->pullEndedWithVelocity(0, false);
    advanceBy(0.3);
    EXPECT_DOUBLE_EQ(list->view()->frame().origin.y, 0);
    EXPECT_DOUBLE_EQ(pageStrip->view()->frame().origin.y, 100);
    EXPECT_DOUBLE_EQ(control->frame().origin.y, 20);
    EXPECT_EQ(delegate->toggles, 1);
}

TEST_F(NBPullToRefreshGestureHandlerTest, AfterARefreshPulledPastTheListThePagesRestUnderTheListAgain)
{
    // As on the main screen: the bar rides in the page strip, the list lies above both. The pull
    // overshoots the threshold, so the refresh ends the pan while the list is displaced.
    auto [bar, list, delegate] = installBarAndList(true);

    plat::TouchScript::drag(window, { 160, 27 }, { 160, 327 }, 0.5);
    advanceBy(0.6);
    ASSERT_TRUE(control->isUpdating());
    ASSERT_TRUE(delegate->showing);
    EXPECT_DOUBLE_EQ(pageStrip->view()->frame().origin.y, 100) << "the strip rests under the open list while the control shows";

    card->answer(1);
    advanceBy(2.0 + 0.6 + 0.3 + 1.0 + 0.3 + 0.1);
    ASSERT_FALSE(control->isUpdating());
    EXPECT_DOUBLE_EQ(control->frame().origin.y, -64);
    EXPECT_DOUBLE_EQ(list->view()->frame().origin.y, 0);
    EXPECT_DOUBLE_EQ(pageStrip->view()->frame().origin.y, 100) << "no band between the list and the pages";
    EXPECT_DOUBLE_EQ(pageStrip->view()->frame().height(), 468);
}

TEST_F(NBPullToRefreshGestureHandlerTest, WithTheListOpenAPullOnTheBarDrawsTheControlAtOnce)
{
    // As on the main screen: the list lies open at the top, the page strip with the bar under it.
    auto [bar, list, delegate] = installBarAndList(true);
    delegate->toggleLocationListPosition(false);
    pageStrip->view()->setFrame({ 0, 100, 320, 468 });
    ASSERT_DOUBLE_EQ(bar->view()->convertRectTo(bar->view()->bounds(), nullptr).origin.y, 100);

    // The first 84 pt draw the control fully in view: the refresh starts and ends the pan.
    plat::TouchScript::drag(window, { 160, 127 }, { 160, 327 }, 0.5);
    advanceBy(0.6);
    EXPECT_EQ(refreshesOfActiveLocation(), 1);
    EXPECT_TRUE(control->isUpdating());
    EXPECT_TRUE(delegate->showing) << "the list stays open";
    EXPECT_DOUBLE_EQ(control->frame().origin.y, 20);
    EXPECT_DOUBLE_EQ(list->view()->frame().origin.y, 84) << "the list comes down with the control";

    card->answer(1);
    advanceBy(2.0 + 0.6 + 0.3 + 1.0 + 0.3 + 0.1);
    ASSERT_FALSE(control->isUpdating());
    EXPECT_DOUBLE_EQ(list->view()->frame().origin.y, 0);
    EXPECT_DOUBLE_EQ(pageStrip->view()->frame().origin.y, 100);

    // Short of the threshold the control follows the finger and goes back; the list stays open.
    handler->pullBegan();
    handler->pullMovedBy(50, false);
    EXPECT_DOUBLE_EQ(control->frame().origin.y, -14);
    EXPECT_DOUBLE_EQ(list->view()->frame().origin.y, 50);
    handler->pullEndedWithVelocity(0, false);
    advanceBy(0.3);
    EXPECT_DOUBLE_EQ(control->frame().origin.y, -64);
    EXPECT_DOUBLE_EQ(list->view()->frame().origin.y, 0);
    EXPECT_TRUE(delegate->showing);
    EXPECT_EQ(refreshesOfActiveLocation(), 1);

    // An upward pan pushes the list back up.
    handler->pullBegan();
    handler->pullMovedBy(-80, false);
    EXPECT_DOUBLE_EQ(list->view()->frame().origin.y, -80);
    handler->pullEndedWithVelocity(0, false);
    advanceBy(0.3);
    EXPECT_FALSE(delegate->showing);
    EXPECT_DOUBLE_EQ(list->view()->frame().origin.y, -100);
}

TEST_F(NBPullToRefreshGestureHandlerTest, AReleaseWhileARefreshShowsStillBringsTheListToRest)
{
    auto [bar, list, delegate] = installBarAndList();

    // A pan that began before a refresh came in from elsewhere (the return to the foreground).
    handler->pullBegan();
    handler->pullMovedBy(30, false);
    controller->initiatePullDownRefreshForRefreshKey("K1");
    advanceBy(0.3);
    ASSERT_TRUE(control->isUpdating());

    // The reveal drew the list most of the way down with everything else.
    EXPECT_DOUBLE_EQ(list->view()->frame().origin.y, -16);

    handler->pullEndedWithVelocity(0, false);
    advanceBy(0.3);
    EXPECT_DOUBLE_EQ(list->view()->frame().origin.y, 0) << "no half-dragged list";
    EXPECT_TRUE(delegate->showing);
    EXPECT_DOUBLE_EQ(pageStrip->view()->frame().origin.y, 100);
    EXPECT_DOUBLE_EQ(control->frame().origin.y, 20) << "the refresh keeps the control";
    EXPECT_EQ(card->requests, 1);
}

TEST_F(NBPullToRefreshGestureHandlerTest, OverlayDragsMoveOverlaysAndNeverTheList)
{
    auto overlay = std::make_shared<NBRefreshTestPagerOverlay>();
    overlay->view()->setFrame({ 0, 0, 320, 568 });
    presenter->stack.push_back(overlay);
    auto list = plat::ViewController::create();
    list->view()->setFrame({ 0, -100, 320, 100 });
    handler->setLocationListViewController(list);

    handler->pullMovedBy(50, true);
    EXPECT_DOUBLE_EQ(overlay->view()->frame().origin.y, 50);
    EXPECT_DOUBLE_EQ(list->view()->frame().origin.y, -100 + 50) << "laid out with the pull, not dragged open";
    handler->pullEndedWithVelocity(2000, true);
    advanceBy(0.3);
    EXPECT_DOUBLE_EQ(overlay->view()->frame().origin.y, 0);
    EXPECT_DOUBLE_EQ(list->view()->frame().origin.y, -100);
    EXPECT_DOUBLE_EQ(control->frame().origin.y, -64);
}

TEST_F(NBPullToRefreshGestureHandlerTest, TheRevealStartsTheRefreshAndTheCollapseRunsItsTimeline)
{
    handler->revealRefreshControl();
    EXPECT_EQ(card->requests, 1) << "fully revealed, the refresh of the active location starts";
    advanceBy(0.3);
    EXPECT_DOUBLE_EQ(control->frame().origin.y, 20);
    EXPECT_DOUBLE_EQ(mask->frame().origin.y, 0);

    auto completions = std::make_shared<int>(0);
    handler->hideRefreshControlWithCompletion([completions] { ++*completions; });
    advanceBy(0.3);
    EXPECT_DOUBLE_EQ(shown(*control).maxY(), 38) << "a 38 pt band shows the label";
    advanceBy(0.95);
    EXPECT_DOUBLE_EQ(shown(*control).maxY(), 38);
    EXPECT_EQ(*completions, 0);
    advanceBy(0.4);
    EXPECT_DOUBLE_EQ(shown(*control).origin.y, -64);
    EXPECT_DOUBLE_EQ(shown(*mask).origin.y, -20);
    EXPECT_EQ(*completions, 1);

    // Out of sight, the collapse is immediate.
    handler->hideRefreshControlWithCompletion([completions] { ++*completions; });
    EXPECT_EQ(*completions, 2);
}

TEST_F(NBPullToRefreshGestureHandlerTest, AStripScrolledPastItsTopPullsTheControlAndHoldsItsScrollViewWhileCollapsing)
{
    auto strip = NBStripViewController::create();
    strip->view()->setFrame({ 0, 0, 320, 568 });
    auto scrollView = strip->scrollView();
    scrollView->setContentSize({ 320, 2000 });

    handler->stripViewControllerDidScrollToYOffset(*strip, -30);
    EXPECT_DOUBLE_EQ(control->pullDownRatio(), 10.0 / 64);
    handler->stripViewControllerDidScrollToYOffset(*strip, 40);
    EXPECT_DOUBLE_EQ(control->pullDownRatio(), 10.0 / 64) << "scrolled into the content with the bar at rest: nothing";
    handler->stripViewControllerDidScrollToYOffset(*strip, 0);
    EXPECT_DOUBLE_EQ(control->frame().origin.y, -64);

    // A refresh pulled from the active page's strip keeps its scroll view; while the control
    // collapses the page cannot scroll.
    auto page = NBWeatherStripViewController::create({ .stripViewController = strip }, locations->activeUserLocation());
    page->setPullToRefreshGestureHandler(handler);
    handler->setActiveWeatherStripViewController(page);
    scrollView->setContentOffset({ 0, -84 });
    EXPECT_EQ(card->requests, 1);
    EXPECT_EQ(handler->refreshingScrollView(), scrollView);
    EXPECT_EQ(handler->refreshingWeatherStripViewController(), page);

    handler->hideRefreshControlWithCompletion({});
    advanceBy(0.3);
    EXPECT_FALSE(scrollView->isScrollEnabled());
    EXPECT_DOUBLE_EQ(shown(*control).maxY(), 38);
    advanceBy(1.35);
    EXPECT_TRUE(scrollView->isScrollEnabled());
    EXPECT_DOUBLE_EQ(scrollView->contentInset().top, 0);
    EXPECT_DOUBLE_EQ(control->frame().origin.y, -64);
    EXPECT_EQ(handler->refreshingScrollView(), nullptr);
    EXPECT_EQ(handler->refreshingWeatherStripViewController(), nullptr);
}

}
