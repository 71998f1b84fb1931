/*
 * Turns pull distances into frames for the overlays, page, bar, location list, refresh control and
 * status-bar mask, and asks for a refresh once the control is fully in view. Pans run through
 * `pullBegan`, `pullMovedBy` and `pullEndedWithVelocity`, strip scrolling through
 * `stripViewControllerDidScrollToYOffset`; both meet in `adjustRefreshControlForYOffset`, which
 * stores the offset and applies the static layout computation. The page and scroll view recorded
 * there decide later how `hideRefreshControlWithCompletion` collapses the control. A pan has to
 * start with `pullBegan`, because its later steps measure against the list state remembered there.
 */
#include "AppShell/Refresh/NBPullToRefreshGestureHandler.h"

#include "AppShell/Navigation/NBLocationBarTransitionViewController.h"
#include "AppShell/Navigation/NBLocationBarViewController.h"
#include "AppShell/Navigation/NBLocationListPositioning.h"
#include "UIToolkit/NBPresentationController.h"
#include "AppShell/Refresh/NBRefreshControlView.h"
#include "AppShell/Refresh/NBRefreshController.h"
#include "AppShell/Strips/NBStripViewController.h"
#include "AppShell/Strips/NBWeatherStripViewController.h"
#include "Platform/UI/PanGestureRecognizer.h"
#include "Platform/UI/ScrollView.h"

#include <cmath>

// Computes from resting places, not from current frames, so repeating an offset changes nothing.
// With a 60-point control, a 20-point mask and a closed 300-point list, offset -50 puts page and
// bar at 50, the list at -250, the control at -10 and the mask at 0, with ratio (50 - 20) / 60 =
// 0.5. A positive offset leaves everything at rest.
NBPullToRefreshGestureHandler::Layout NBPullToRefreshGestureHandler::layoutForPullOffset(double offset, const Heights& heights)
{
    double d = -offset;
    double listBase = heights.listShowing ? 0.0 : -heights.list;
    double controlBase = -heights.control;
    double maskBase = -heights.statusBarMask;
    double controlY = movedY(controlBase, d, controlBase);
    return {
        .overlayY = movedY(0, d, 0),
        .pageY = movedY(0, d, 0),
        .barY = movedY(0, d, 0),
        .listY = movedY(listBase, d, listBase),
        .controlY = controlY,
        // The mask never comes lower than the top edge.
        .maskY = movedY(maskBase, std::min(heights.statusBarMask, d), maskBase),
        .pullDownRatio = pullDownRatio(controlY + heights.control, heights.control),
    };
}

double NBPullToRefreshGestureHandler::pullDownRatio(double controlBottom, double controlHeight)
{
    // Without height the control can never be "fully in view": nothing starts.
    if (!(controlHeight > 0))
        return 0;
    // For a 60-point control, a bottom edge at 20 or higher up gives 0, and one at 80 or lower
    // gives 1, the value that lets a refresh start.
    return std::clamp((controlBottom - StatusBarHeight) / controlHeight, 0.0, 1.0);
}

bool NBPullToRefreshGestureHandler::listEndsOpen(double listBottom, double listHeight, double velocity)
{
    // Multiplying by the absolute value keeps the direction: 600 adds 60 points, -600 takes 60
    // away. A 300-point list let go with its bottom at 120 stays closed without velocity (120 <
    // 150) but opens at 600 (180 > 150). Exactly half counts as closed.
    double projected = velocity * std::fabs(velocity) / FlingDeceleration;
    return listBottom + projected > listHeight / 2;
}

std::optional<double> NBPullToRefreshGestureHandler::listYForPan(double translation, double listHeight, bool listWasOpen)
{
    // A closed list can follow the finger down by its full height, an open one not at all. With
    // height 300, a translation of 120 puts a closed list at -180; -100 puts an open one at -100.
    // A translation equal to the limit still yields 0, the open position.
    double limit = listWasOpen ? 0.0 : listHeight;
    if (translation > limit)
        return std::nullopt;
    double y = listWasOpen ? translation : translation - listHeight;
    return std::clamp(y, -listHeight, 0.0);
}

// The target and delegate need a shared owner to point to, which does not exist yet inside the
// constructor, so they are set here. A handler constructed directly has a recognizer that reports
// to nobody, and the methods that call `shared_from_this` need it to be owned by a `shared_ptr`.
std::shared_ptr<NBPullToRefreshGestureHandler> NBPullToRefreshGestureHandler::create()
{
    auto handler = std::make_shared<NBPullToRefreshGestureHandler>();
    handler->m_pullToRefreshRecognizer->addTarget(std::weak_ptr(handler), &NBPullToRefreshGestureHandler::pullToRefresh);
    handler->m_pullToRefreshRecognizer->setDelegate(std::static_pointer_cast<plat::GestureRecognizerDelegate>(handler));
    return handler;
}

NBPullToRefreshGestureHandler::NBPullToRefreshGestureHandler()
    : m_pullToRefreshRecognizer(plat::PanGestureRecognizer::create())
{
}

NBPullToRefreshGestureHandler::~NBPullToRefreshGestureHandler() = default;

void NBPullToRefreshGestureHandler::setLocationBarViewController(std::weak_ptr<NBLocationBarViewController> bar)
{
    // One recognizer serves whichever bar is current, so it leaves the old bar first. A bar whose
    // view is not loaded cannot carry it, and asking for the view would load it needlessly.
    if (auto old = m_locationBarViewController.lock(); old && old->isViewLoaded())
        old->view()->removeGestureRecognizer(*m_pullToRefreshRecognizer);
    m_locationBarViewController = std::move(bar);
    // The bar is made with the app but drawn only when shown: its view is not loaded for this.
    if (auto now = m_locationBarViewController.lock(); now && now->isViewLoaded())
        installPullToRefreshRecognizer();
}

void NBPullToRefreshGestureHandler::installPullToRefreshRecognizer()
{
    auto bar = m_locationBarViewController.lock();
    if (!bar || m_pullToRefreshRecognizer->view() == bar->view())
        return;
    bar->view()->addGestureRecognizer(m_pullToRefreshRecognizer);
}

std::shared_ptr<NBWeatherStripViewController> NBPullToRefreshGestureHandler::activeWeatherStripViewController() const
{
    if (m_activeWeatherStripViewController)
        return m_activeWeatherStripViewController;
    auto strip = m_pageStripViewController.lock();
    if (!strip || strip->presentedControllers().empty())
        return nullptr;
    // Null when the first presented controller is not a weather strip; callers then pass on a null
    // page, and the placeholder moves in its place.
    return std::dynamic_pointer_cast<NBWeatherStripViewController>(strip->presentedControllers().front());
}

bool NBPullToRefreshGestureHandler::isUpdating() const
{
    return m_refreshController && m_refreshController->refreshControl() && m_refreshController->refreshControl()->isUpdating();
}

bool NBPullToRefreshGestureHandler::isLocationBarEnabled() const
{
    auto bar = m_locationBarViewController.lock();
    return bar && bar->isLocationBarEnabled();
}

bool NBPullToRefreshGestureHandler::isLocationListShowing() const
{
    auto delegate = m_locationBarDelegate.lock();
    return delegate && delegate->isLocationListShowing();
}

std::shared_ptr<plat::View> NBPullToRefreshGestureHandler::locationListView() const
{
    auto list = m_locationListViewController.lock();
    return list ? list->view() : nullptr;
}

void NBPullToRefreshGestureHandler::moveView(plat::View& view, double baseY, double byY, double minY)
{
    auto frame = view.frame();
    frame.origin.y = movedY(baseY, byY, minY);
    view.setFrame(frame);
}

// `page` may be null: the placeholder then moves instead, and a refresh can still start. The views
// are placed first and the refresh is decided last, from the ratio just given to the control, so
// calls from inside an animation can start one as well.
void NBPullToRefreshGestureHandler::adjustRefreshControlForYOffset(double offset, const std::shared_ptr<NBWeatherStripViewController>& page,
    bool fromScrolling)
{
    auto keep = shared_from_this();
    // Kept for the pan: `pullMovedBy` uses it to see whether anything is still displaced, and
    // `pullEndedWithVelocity` to find where the control must settle.
    m_refreshControlYOffset = offset;
    auto control = m_refreshController ? m_refreshController->refreshControl() : nullptr;
    auto mask = m_refreshController ? m_refreshController->statusBarMask() : nullptr;
    auto listView = locationListView();
    // A missing control counts as height 0, which makes the ratio 0. The list's resting place
    // follows the delegate's state, not the list's frame, so a caller that opens or closes the
    // list must do so before coming here.
    Heights heights {
        .control = control ? control->frame().height() : 0,
        .statusBarMask = mask ? mask->frame().height() : StatusBarHeight,
        .list = listView ? listView->frame().height() : 0,
        .listShowing = isLocationListShowing(),
    };
    auto layout = layoutForPullOffset(offset, heights);
    auto placeAt = [](plat::View& view, double y) {
        auto frame = view.frame();
        frame.origin.y = y;
        view.setFrame(frame);
    };

    if (auto presenter = m_presentationController.lock()) {
        for (auto& overlay : presenter->presentedStack()) {
            if (overlay && overlay->isViewLoaded())
                placeAt(*overlay->view(), layout.overlayY);
        }
    }
    if (page && page->isViewLoaded())
        placeAt(*page->view(), layout.pageY);
    else if (auto placeholder = m_pagePlaceholderView.lock())
        placeAt(*placeholder, layout.pageY);
    if (auto bar = m_locationBarTransitionViewController.lock(); bar && bar->isViewLoaded())
        placeAt(*bar->view(), layout.barY);
    if (listView) {
        placeAt(*listView, layout.listY);
        // The pull moves the page and the bar inside the strip, so the strip itself stays under
        // the list's resting place: left under a displaced list it would keep the page low after
        // the control collapses.
        placePageStripAt(heights.listShowing ? heights.list : 0);
        layOutAlertsSuperview();
    }
    if (control) {
        placeAt(*control, layout.controlY);
        control->setPullDownRatio(layout.pullDownRatio);
    }
    if (mask)
        placeAt(*mask, layout.maskY);

    if (!control || control->pullDownRatio() < 1.0)
        return;
    // The refresh is already showing, so nothing is started; the page is filled in if none is
    // recorded, so that the collapse has a page to move back.
    if (control->isUpdating()) {
        if (!m_refreshingWeatherStripViewController.lock() && page)
            recordRefreshingPage(page, fromScrolling);
        return;
    }
    // Each further pull step at ratio 1 gets here until the control reports updating; comparing
    // keys keeps those steps from starting the same refresh again.
    auto key = m_refreshController->refreshKeyForRefreshControl();
    if (m_refreshController->activeRefreshKey() == key)
        return;
    m_refreshController->initiateRefreshForRefreshKey(key);
    recordRefreshingPage(page, fromScrolling);
    // Switching the recognizer off ends the pan that got here.
    m_pullToRefreshRecognizer->setEnabled(false);
    // Switched on again at once so that a later pan can begin; `gestureRecognizerShouldBegin`
    // holds it off while the control updates.
    m_pullToRefreshRecognizer->setEnabled(true);
}

void NBPullToRefreshGestureHandler::recordRefreshingPage(const std::shared_ptr<NBWeatherStripViewController>& page, bool fromScrolling)
{
    m_refreshingWeatherStripViewController = page;
    // A scroll view is recorded only when scrolling caused the pull. Otherwise it is cleared,
    // which makes the collapse move frames instead of the content inset.
    m_refreshingScrollView = (fromScrolling && page && page->stripViewController()) ? page->stripViewController()->scrollView() : nullptr;
}

void NBPullToRefreshGestureHandler::stripViewControllerDidScrollToYOffset(NBStripViewController& strip, double offsetY)
{
    // Positive offsets arrive throughout ordinary scrolling. One is let through while the bar is
    // still below the top edge, as after a fast scroll that skips offset 0, and the layout then
    // clamps everything to rest.
    if (offsetY > 0) {
        // Scrolled into the content: only to bring a displaced bar back to rest.
        auto bar = m_locationBarTransitionViewController.lock();
        if (!bar || !bar->isViewLoaded() || !(bar->view()->frame().origin.y > 0))
            return;
    }
    // During a refresh only the strip that started it may move the control. After a refresh
    // started by a pan no scroll view is recorded, so scrolling a strip leaves the revealed
    // control where it is.
    if (isUpdating() && strip.scrollView() != m_refreshingScrollView.lock())
        return;
    auto active = activeWeatherStripViewController();
    // A strip other than the active page's still moves the control and the bar, but the active
    // page is not moved for it.
    auto page = (active && active->stripViewController().get() == &strip) ? active : nullptr;
    adjustRefreshControlForYOffset(offsetY, page, true);
}

// With a 60-point control and a 20-point mask this is -80, where the ratio is (80 - 20) / 60 = 1.
// A mask lower than `StatusBarHeight` would leave the ratio short of 1, and revealing the control
// would start nothing.
double NBPullToRefreshGestureHandler::revealedOffset() const
{
    auto control = m_refreshController ? m_refreshController->refreshControl() : nullptr;
    auto mask = m_refreshController ? m_refreshController->statusBarMask() : nullptr;
    return -((mask ? mask->frame().height() : StatusBarHeight) + (control ? control->frame().height() : 0));
}

void NBPullToRefreshGestureHandler::revealRefreshControl()
{
    auto control = m_refreshController ? m_refreshController->refreshControl() : nullptr;
    if (!control)
        return;
    double offset = revealedOffset();
    std::weak_ptr weakSelf = weak_from_this();
    plat::View::animate(AnimationDuration, [weakSelf, offset] {
        if (auto self = weakSelf.lock())
            self->adjustRefreshControlForYOffset(offset, self->activeWeatherStripViewController(), false);
    });
}

void NBPullToRefreshGestureHandler::layOutAlertsSuperview()
{
    // The main screen places the banner below the list when it lays out; moving the list is no
    // change of its own layout, so it has to be asked, or the banner stays where the pull left it.
    if (auto alerts = m_alertsView.lock()) {
        if (auto superview = alerts->superview()) {
            superview->setNeedsLayout();
            superview->layoutIfNeeded();
        }
    }
}

void NBPullToRefreshGestureHandler::hideRefreshControlWithCompletion(std::function<void()> completion)
{
    auto keep = shared_from_this();
    auto scrollView = m_refreshingScrollView.lock();
    bool pulledAboveTop = scrollView && scrollView->contentOffset().y < 0;
    std::weak_ptr weakSelf = weak_from_this();
    std::weak_ptr<plat::ScrollView> weakScroll = pulledAboveTop ? scrollView : nullptr;

    auto setTopInset = [weakScroll](double top) {
        auto scroll = weakScroll.lock();
        if (!scroll)
            return;
        auto inset = scroll->contentInset();
        inset.top = top;
        scroll->setContentInset(inset);
        // The offset has to match the new inset, or the content would not rest against it: top 38
        // goes with y -38, top 0 with y 0.
        scroll->setContentOffset({ scroll->contentOffset().x, -top });
    };
    auto layOutRefreshingPage = [weakSelf](double offset) {
        if (auto self = weakSelf.lock())
            self->adjustRefreshControlForYOffset(offset, self->refreshingWeatherStripViewController(), false);
    };
    // At -38 a 60-point control sits at -22 with ratio (38 - 20) / 60 = 0.3, below the 1 that
    // would start another refresh.
    auto shrink = [=] {
        if (pulledAboveTop)
            setTopInset(UpdatedBandHeight);
        else
            layOutRefreshingPage(-UpdatedBandHeight);
    };
    auto collapse = [=] {
        if (pulledAboveTop)
            setTopInset(0);
        else
            layOutRefreshingPage(0);
    };
    // The records are cleared before `completion` runs, so a refresh started from it can record
    // its own page without losing it here. Until then the scroll view must stay recorded, because
    // scroll steps from any other are ignored while the control updates. `completion` runs even if
    // the handler is gone.
    auto finish = [weakSelf, completion = std::move(completion)] {
        if (auto self = weakSelf.lock()) {
            self->m_refreshingScrollView.reset();
            self->m_refreshingWeatherStripViewController.reset();
        }
        if (completion)
            completion();
    };

    auto control = m_refreshController ? m_refreshController->refreshControl() : nullptr;
    bool visible = control && control->frame().maxY() > 0;
    // With no control in view there is nothing to animate: everything goes to rest at once and
    // `completion` runs before this method returns.
    if (!visible) {
        collapse();
        finish();
        return;
    }
    plat::AnimationOptions fromCurrent { .beginFromCurrentState = true };
    plat::View::animate(
        AnimationDuration, 0, fromCurrent,
        [=] {
            shrink();
            // The user's scrolling would fight the inset while the band shows. It comes back in
            // the last completion block, so both animations have to run through to it.
            if (auto scroll = weakScroll.lock())
                scroll->setScrollEnabled(false);
            if (auto self = weakSelf.lock())
                self->layOutAlertsSuperview();
        },
        [=](bool) {
            plat::View::animate(
                AnimationDuration, UpdatedBandPause, fromCurrent,
                [=] {
                    collapse();
                    if (auto self = weakSelf.lock())
                        self->layOutAlertsSuperview();
                },
                [=](bool) {
                    if (auto scroll = weakScroll.lock())
                        scroll->setScrollEnabled(true);
                    finish();
                });
        });
}

void NBPullToRefreshGestureHandler::pullToRefresh(plat::GestureRecognizer& recognizer)
{
    auto* pan = dynamic_cast<plat::PanGestureRecognizer*>(&recognizer);
    if (!pan)
        return;
    switch (recognizer.state()) {
    case plat::GestureRecognizer::State::Began:
        pullToRefreshBegan(*pan);
        break;
    case plat::GestureRecognizer::State::Changed:
        pullToRefreshMoved(*pan, false);
        break;
    // A cancelled pan is settled like a finished one, or the list could be left half open.
    case plat::GestureRecognizer::State::Ended:
    case plat::GestureRecognizer::State::Cancelled:
        pullToRefreshEnded(*pan, false);
        break;
    default:
        break;
    }
}

void NBPullToRefreshGestureHandler::pullToRefreshBegan(plat::PanGestureRecognizer&)
{
    pullBegan();
}

void NBPullToRefreshGestureHandler::pullBegan()
{
    // Remembered for the whole pan, since `pullMovedBy` may open the list midway and the
    // translation still counts from where the pan began.
    m_wasLocationListOpenBeforePan = isLocationListShowing();
    if (!m_wasLocationListOpenBeforePan) {
        // The list arrives scrolled to the active location.
        if (auto delegate = m_locationBarDelegate.lock())
            delegate->centerActiveLocationInList();
    }
}

void NBPullToRefreshGestureHandler::pullToRefreshMoved(plat::PanGestureRecognizer& recognizer, bool ignoreLocationList)
{
    pullMovedBy(recognizer.translationInView(nullptr).y, ignoreLocationList);
}

// `t` is the whole distance since the pan began, not a step. With a closed 300-point list, 120
// puts the list at -180 and the page strip at 120; 380 opens the list and leaves 80 for the
// control. Without a list the height is 0 and all of a downward pull goes to the control.
void NBPullToRefreshGestureHandler::pullMovedBy(double t, bool ignoreLocationList)
{
    auto keep = shared_from_this();
    auto page = activeWeatherStripViewController();
    if (ignoreLocationList || !isLocationBarEnabled()) {
        adjustRefreshControlForYOffset(-t, page, false);
        return;
    }
    auto listView = locationListView();
    double h = listView ? listView->frame().height() : 0;
    if (listView) {
        if (auto y = listYForPan(t, h, m_wasLocationListOpenBeforePan)) {
            auto frame = listView->frame();
            frame.origin.y = *y;
            listView->setFrame(frame);
            layOutPageStrip();
        }
    }
    if (!m_wasLocationListOpenBeforePan && t > h) {
        // The list must count as showing before the control is adjusted: with its resting place
        // still at -300, a pull of 380 would throw it back to -220.
        if (listView && !isLocationListShowing()) {
            if (auto delegate = m_locationBarDelegate.lock())
                delegate->toggleLocationListPosition(false);
        }
        // The part of the pull beyond the list pulls the control.
        adjustRefreshControlForYOffset(h - t, page, false);
    } else if (m_wasLocationListOpenBeforePan && t > 0) {
        adjustRefreshControlForYOffset(-t, page, false);
    } else if (m_refreshControlYOffset < 0) {
        // The finger has come back into the list's own range, so the displaced views return to
        // rest. This sets the stored offset to 0, and later steps skip it.
        adjustRefreshControlForYOffset(0, page, false);
    }
}

void NBPullToRefreshGestureHandler::layOutPageStrip()
{
    if (auto listView = locationListView()) {
        placePageStripAt(listView->frame().maxY());
        layOutAlertsSuperview();
    }
}

void NBPullToRefreshGestureHandler::placePageStripAt(double y)
{
    auto strip = m_pageStripViewController.lock();
    if (!strip || !strip->isViewLoaded())
        return;
    auto stripView = strip->view();
    auto superview = stripView->superview();
    if (!superview)
        return;
    // The strip's bottom stays on the superview's: with a height of 800, top 120 leaves 680. A
    // list wholly above the edge gives top 0 and the full height.
    double top = std::max(0.0, y);
    auto frame = stripView->frame();
    frame.origin.y = top;
    frame.size.height = std::max(0.0, superview->bounds().height() - top);
    stripView->setFrame(frame);
}

void NBPullToRefreshGestureHandler::pullToRefreshEnded(plat::PanGestureRecognizer& recognizer, bool ignoreLocationList)
{
    pullEndedWithVelocity(recognizer.velocityInView(nullptr).y, ignoreLocationList);
}

// Settles the list first and the control after it, in one animation. Whether a refresh shows is
// read once, before the animation, and decides where the control rests.
void NBPullToRefreshGestureHandler::pullEndedWithVelocity(double velocity, bool ignoreLocationList)
{
    auto keep = shared_from_this();
    // While a refresh shows, the control rests fully in view (a pull that went further settles
    // there) until the refresh's collapse brings it back; the list must still come to rest.
    std::optional<double> revealed;
    if (isUpdating())
        revealed = revealedOffset();
    std::weak_ptr weakSelf = weak_from_this();
    auto restControl = [weakSelf, revealed] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        // Offsets are negative, so the larger one is the smaller pull: with -80 as the revealed
        // offset, -130 settles at -80, while -30 stays as it is and needs no new layout.
        double offset = revealed ? std::max(self->m_refreshControlYOffset, *revealed) : 0.0;
        if (!revealed || offset != self->m_refreshControlYOffset)
            self->adjustRefreshControlForYOffset(offset, self->activeWeatherStripViewController(), false);
    };
    if (ignoreLocationList || !isLocationBarEnabled()) {
        plat::View::animate(AnimationDuration, restControl);
        return;
    }
    auto listView = locationListView();
    auto delegate = m_locationBarDelegate.lock();
    bool wantsOpen = listView && listEndsOpen(listView->frame().maxY(), listView->frame().height(), velocity);
    plat::View::animate(AnimationDuration, [=] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        if (delegate && listView) {
            // Dragging moves the list's frame without changing its state. If the state is already
            // the wanted one, the list just has to be put back in place; toggling would send it
            // the wrong way.
            if (wantsOpen == self->isLocationListShowing())
                delegate->positionViewControllersAnimated(false);
            else
                delegate->toggleLocationListPosition(false);
        }
        // Follows the list's new position, so it comes after the list is placed. `restControl`
        // comes last because its layout reads whether the list is showing.
        self->layOutPageStrip();
        restControl();
    });
}

// Holds back just this recognizer. Strip scrolling and direct calls to the pull methods do not
// pass here, so those paths check for a running refresh themselves.
bool NBPullToRefreshGestureHandler::gestureRecognizerShouldBegin(plat::GestureRecognizer&)
{
    return !isUpdating();
}
