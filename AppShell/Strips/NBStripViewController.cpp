/*
 * Lays child view controllers end to end in a scroll view and keeps track of which of them are on
 * screen. The data source fills m_viewControllersInStrip, layoutViewControllers turns that order
 * into frames and a content size, and manageViewControllersInStrip compares those frames with the
 * visible bounds to activate or deactivate children. A change to the list therefore needs layout
 * first and presentation second, while plain scrolling runs the presentation pass alone. A
 * handle's long press enters through longPressGesture, and the recognizer it stores as active
 * tells layout which card to leave under the finger. Delegate and data source calls can change the
 * lists or release the strip, so loops walk copies of the lists and many methods hold a strong
 * reference to the strip while they run.
 */
#include "AppShell/Strips/NBStripViewController.h"

#include "AppShell/Strips/NBReorderGestureRecognizer.h"
#include "AppShell/Strips/NBStripCategories.h"
#include "Platform/UI/PanGestureRecognizer.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/TapGestureRecognizer.h"
#include "UIToolkit/NBCollectionAdditions.h"
#include "UIToolkit/NBScrollViewAdditions.h"

#include <algorithm>
#include <cmath>

using ChildList = std::vector<std::shared_ptr<plat::ViewController>>;

// The strip has to be owned by a shared_ptr, because loadView, place, reloadData and others call
// shared_from_this, which fails on an object held in any other way.
std::shared_ptr<NBStripViewController> NBStripViewController::create()
{
    return std::make_shared<NBStripViewController>();
}

NBStripViewController::NBStripViewController() = default;

NBStripViewController::~NBStripViewController()
{
    // The scroll view is shared and may outlive the strip, so its link back to the strip is cut
    // here. There is none to cut when the view was never loaded.
    if (m_scrollView)
        m_scrollView->setDelegate({});
}

// MARK: - View life cycle

void NBStripViewController::loadView()
{
    auto view = plat::View::create(plat::Screen::mainBounds());
    m_scrollView = plat::ScrollView::create(view->bounds());
    m_scrollView->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight);
    m_scrollView->setDelegate(std::static_pointer_cast<NBStripViewController>(shared_from_this()));
    view->addSubview(m_scrollView);
    setView(view);
}

void NBStripViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    auto self = std::static_pointer_cast<NBStripViewController>(shared_from_this());
    view()->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight);

    m_tapGestureRecognizer = plat::TapGestureRecognizer::create();
    // The recognizer is handed a weak reference, since the strip holds the recognizer in a member
    // and a strong one would tie the two into a cycle.
    m_tapGestureRecognizer->addTarget(std::weak_ptr(self), &NBStripViewController::disableReorderMode);
    m_tapGestureRecognizer->setDelegate(self);
    // The tap only watches for a way out of reorder mode. Touches must still reach the cards, so
    // recognizing it neither cancels them nor holds back their end.
    m_tapGestureRecognizer->setCancelsTouchesInView(false);
    m_tapGestureRecognizer->setDelaysTouchesEnded(false);
    view()->addGestureRecognizer(m_tapGestureRecognizer);

    m_presentedControllers.clear();
    m_reorderGestureRecognizers.clear();
    m_scrollView->setPagingEnabled(m_layoutDirectionType == LayoutDirectionHorizontal);
    m_scrollView->setScrollsToTop(m_layoutDirectionType == LayoutDirectionVertical);
    // Starting point for the first scrollViewDidScroll, which gets its direction by comparing the
    // new offset with this one.
    m_previousContentOffset = m_scrollView->contentOffset();
}

// Only presented children are refitted when the bounds change. A child off screen is fitted later,
// when presentViewController brings it in.
void NBStripViewController::viewWillLayoutSubviews()
{
    for (auto& child : ChildList(m_presentedControllers))
        adjustViewControllerSizeToMatchBounds(child);
}

void NBStripViewController::viewDidLayoutSubviews()
{
    if (!m_scrollView)
        return;
    // The length along the axis was summed by layoutViewControllers and stays. The other dimension
    // follows the new bounds, so the content is never wider than a vertical strip or taller than a
    // horizontal one after a resize.
    plat::Size content = m_scrollView->contentSize();
    plat::Rect bounds = m_scrollView->bounds();
    if (isHorizontal())
        content.height = bounds.height();
    else
        content.width = bounds.width();
    m_scrollView->setContentSize(content);
}

// MARK: - Children

std::optional<std::size_t> NBStripViewController::indexOf(const plat::ViewController& child) const
{
    for (std::size_t i = 0; i < m_viewControllersInStrip.size(); ++i) {
        if (m_viewControllersInStrip[i].get() == &child)
            return i;
    }
    return std::nullopt;
}

// The parent link is the only record of placement: place sets it through addChildViewController
// and detach clears it again, so no separate flag can get out of step.
bool NBStripViewController::isPlaced(const plat::ViewController& child) const
{
    return child.parentViewController().get() == this;
}

void NBStripViewController::place(const std::shared_ptr<plat::ViewController>& child)
{
    auto self = std::static_pointer_cast<NBStripViewController>(shared_from_this());
    // Called for its side effect: loadView creates m_scrollView, which the next line uses.
    view();
    m_scrollView->addSubview(child->view());
    addChildViewController(child);
    child->didMoveToParentViewController(self);
    // The delegate hears of the child once its view is in the scroll view and its parent is set,
    // but before any layout has given it a position.
    if (auto delegate = m_delegate.lock())
        delegate->didPlaceViewControllerInStrip(*this, child);
}

void NBStripViewController::detach(const std::shared_ptr<plat::ViewController>& child)
{
    if (!isPlaced(*child))
        return;
    child->willMoveToParentViewController(nullptr);
    // Asking an unloaded child for its view would load it just to take it out, so the view is
    // touched only when it exists.
    if (child->isViewLoaded())
        child->view()->removeFromSuperview();
    child->removeFromParentViewController();
}

// No answer sends the callers to child->view(), which loads the view. A data source that gives no
// estimate for a child thus has that child loaded at the first layout, however far off screen it
// lies.
std::optional<plat::Size> NBStripViewController::estimateFor(const plat::ViewController& child) const
{
    if (child.isViewLoaded())
        return std::nullopt;
    auto dataSource = m_dataSource.lock();
    if (!dataSource)
        return std::nullopt;
    return dataSource->estimatedSizeForViewController(const_cast<NBStripViewController&>(*this), child);
}

void NBStripViewController::reloadData()
{
    auto keep = shared_from_this();
    for (auto& child : ChildList(m_viewControllersInStrip)) {
        // Here the child is detached before it is deactivated, so the delegate's deactivate calls
        // find it already without a parent. removeViewControllerFromStrip does it the other way
        // round.
        detach(child);
        removePresentedViewController(child);
    }
    addViewControllersToStrip();
    manageViewControllersInStrip();
}

// Builds the new list on the side and swaps it in at the end, so delegate calls made while placing
// still see the old list. Children of the old list are not detached here, which is why reloadData
// does that first. Without a data source the strip ends up empty.
void NBStripViewController::addViewControllersToStrip()
{
    auto keep = shared_from_this();
    ChildList children;
    if (auto dataSource = m_dataSource.lock()) {
        bool immediately = dataSource->stripViewControllerShouldLoadViewsImmediately(*this);
        for (std::size_t index = 0;; ++index) {
            auto child = dataSource->viewControllerAtIndex(*this, index);
            // A child answered twice would stand in the strip twice; take it as the end.
            if (!child || std::find(children.begin(), children.end(), child) != children.end())
                break;
            children.push_back(child);
            if (immediately && !isPlaced(*child))
                place(child);
        }
    }
    m_viewControllersInStrip = std::move(children);
    layoutViewControllers(false);
}

void NBStripViewController::addViewControllerToStrip(const std::shared_ptr<plat::ViewController>& child)
{
    if (!child || indexOf(*child))
        return;
    ChildList children = m_viewControllersInStrip;
    children.push_back(child);
    m_viewControllersInStrip = std::move(children);
    if (!isPlaced(*child))
        place(child);
    // No presentation pass follows, so a child appended inside the visible bounds is activated
    // only by the next manageViewControllersInStrip, for instance on a scroll.
    layoutViewControllers(false);
}

void NBStripViewController::removeViewControllerFromStrip(const std::shared_ptr<plat::ViewController>& child, bool updateLayout)
{
    if (!child || !indexOf(*child))
        return;
    auto keep = shared_from_this();
    // The order matters to the delegate: the child is deactivated, then torn down, and only then
    // detached, so during the teardown it still has its parent and its place in the list.
    removePresentedViewController(child);
    if (auto delegate = m_delegate.lock())
        delegate->tearDownViewController(*this, child);
    detach(child);
    ChildList children = m_viewControllersInStrip;
    std::erase(children, child);
    m_viewControllersInStrip = std::move(children);

    auto recognizer = std::find_if(m_reorderGestureRecognizers.begin(), m_reorderGestureRecognizers.end(),
        [&](const auto& r) { return r->viewControllerToMove() == child; });
    if (recognizer != m_reorderGestureRecognizers.end()) {
        // Erasing the entry invalidates the iterator and drops the list's reference, so a copy
        // keeps the recognizer alive for the steps below.
        auto removed = *recognizer;
        m_reorderGestureRecognizers.erase(recognizer);
        if (auto handle = removed->view())
            handle->removeGestureRecognizer(*removed);
        // Forgetting the active recognizer also ends a running auto-scroll, because
        // autoScrollStepFinished then finds no card.
        if (m_activeReorderGestureRecognizer == removed)
            m_activeReorderGestureRecognizer = nullptr;
    }

    if (updateLayout) {
        layoutViewControllers(false);
        manageViewControllersInStrip();
    }
}

void NBStripViewController::removeAllData()
{
    auto keep = shared_from_this();
    // Layout is held back for each removal, since the content size is simply set to zero once all
    // children are gone.
    for (auto& child : ChildList(m_viewControllersInStrip))
        removeViewControllerFromStrip(child, false);
    if (m_scrollView)
        m_scrollView->setContentSize({ 0, 0 });
    m_viewControllersInStrip.clear();
    m_presentedControllers.clear();
}

void NBStripViewController::moveViewController(const std::shared_ptr<plat::ViewController>& child, std::size_t index)
{
    if (!child)
        return;
    auto from = indexOf(*child);
    // The index is a position in the finished list, so the last valid one is size minus 1.
    if (!from || *from == index || index >= m_viewControllersInStrip.size())
        return;
    ChildList children = m_viewControllersInStrip;
    // Removing first and inserting second makes the index the child's final place. With A B C D,
    // moving A to 2 leaves B C D and then gives B C A D.
    children.erase(children.begin() + std::ptrdiff_t(*from));
    children.insert(children.begin() + std::ptrdiff_t(index), child);
    m_viewControllersInStrip = std::move(children);
    layoutViewControllers(false);
}

void NBStripViewController::reorderViewControllersInStrip(const std::vector<std::shared_ptr<plat::ViewController>>& order)
{
    if (order == m_viewControllersInStrip)
        return;
    m_viewControllersInStrip = order;
    layoutViewControllers(false);
    manageViewControllersInStrip();
}

// MARK: - Layout and presentation

void NBStripViewController::layoutViewControllers(bool animated)
{
    // The card being dragged keeps the frame the finger gave it, yet its length still counts in
    // the offset, so the others leave a gap where it belongs.
    auto dragged = m_activeReorderGestureRecognizer ? m_activeReorderGestureRecognizer->viewControllerToMove() : nullptr;
    double offset = 0;
    for (auto& child : ChildList(m_viewControllersInStrip)) {
        auto estimate = estimateFor(*child);
        // An estimate stands in for the frame without loading the view. Only its length is used,
        // because no frame is set for such a child.
        plat::Rect rect = estimate ? plat::Rect { { 0, 0 }, *estimate } : child->view()->frame();
        if (child != dragged) {
            if (isHorizontal())
                rect.origin.x = offset;
            else
                rect.origin.y = offset;
            if (child->isViewLoaded() || !estimate) {
                auto view = child->view();
                view->setAutoresizingMask(isHorizontal() ? plat::AutoresizingFlexibleHeight : plat::AutoresizingFlexibleWidth);
                if (animated)
                    plat::View::animate(LayoutDuration, [&] { view->setFrame(rect); });
                else
                    view->setFrame(rect);
            }
        }
        // Cutting the fraction at each step keeps every origin on a whole point. Lengths of 100.6
        // and 50.7 give offsets of 100 and then 150.
        offset = std::trunc(offset + lengthAlongAxis(rect));
    }
    plat::Rect bounds = view()->bounds();
    if (m_scrollView)
        m_scrollView->setContentSize(isHorizontal() ? plat::Size { offset, bounds.height() } : plat::Size { bounds.width(), offset });
}

void NBStripViewController::manageViewControllersInStrip()
{
    if (!m_scrollView)
        return;
    auto keep = shared_from_this();
    double offset = 0;
    for (auto& child : ChildList(m_viewControllersInStrip)) {
        auto estimate = estimateFor(*child);
        plat::Rect rect;
        // An unloaded child has no frame yet, so its rectangle is put at the running offset, where
        // layout would place it.
        if (estimate)
            rect = isHorizontal() ? plat::Rect { { offset, 0 }, *estimate } : plat::Rect { { 0, offset }, *estimate };
        else
            rect = child->view()->frame();
        // The scroll view's bounds start at its content offset, so they can be compared directly
        // with the children's frames.
        bool visible = rect.intersects(m_scrollView->bounds());
        bool presented = isViewControllerPresented(child);
        if (presented && !visible)
            removePresentedViewController(child);
        else if (!presented && visible) {
            presentViewController(child);
            // Presenting loads a lazily placed child: the children after it follow its real length.
            if (estimate && child->isViewLoaded())
                rect = child->view()->frame();
        }
        // The offset must be cut just as in layoutViewControllers, or estimated children would be
        // tested at places other than those layout gives them. If an estimate of 300 turns into a
        // real 500 on presenting, the next estimated child is tested from 500.
        offset = std::trunc(offset + lengthAlongAxis(rect));
    }
}

void NBStripViewController::placeViewControllers()
{
    auto keep = shared_from_this();
    bool placed = false;
    for (auto& child : ChildList(m_viewControllersInStrip)) {
        if (isPlaced(*child))
            continue;
        place(child);
        placed = true;
    }
    if (!placed)
        return;
    // placeholder
    layoutViewControllers(false);
    // Real lengths in place of the estimates may bring another child into view.
    manageViewControllersInStrip();
}

void NBStripViewController::presentViewController(const std::shared_ptr<plat::ViewController>& child)
{
    if (!child || isViewControllerPresented(child))
        return;
    auto index = indexOf(*child);
    if (!index)
        return;
    auto keep = shared_from_this();
    if (!isPlaced(*child)) {
        // Lazy strips place in order, so no unplaced child sits before a presented one.
        for (std::size_t i = 0; i <= *index && i < m_viewControllersInStrip.size(); ++i) {
            // The list is read afresh on each turn and its size checked again, because place calls
            // the delegate, which may change the strip.
            auto earlier = m_viewControllersInStrip[i];
            if (!isPlaced(*earlier))
                place(earlier);
        }
        layoutViewControllers(false);
    }
    // The child gets its full cross size before the delegate hears of it, so activation code sees
    // the fitted frame.
    adjustViewControllerSizeToMatchBounds(child);
    auto delegate = m_delegate.lock();
    if (delegate)
        delegate->willActivateViewController(*this, child);
    // The child joins the presented list between the two calls: isViewControllerPresented answers
    // false during willActivate and true during didActivate.
    m_presentedControllers.push_back(child);
    if (delegate)
        delegate->didActivateViewController(*this, child);
    addReorderRecognizerIfNeeded(child);
}

void NBStripViewController::addReorderRecognizerIfNeeded(const std::shared_ptr<plat::ViewController>& child)
{
    // The drag code moves cards by their y alone, so a horizontal strip gets no reorder
    // recognizers.
    if (isHorizontal())
        return;
    auto dataSource = m_dataSource.lock();
    if (!dataSource || !dataSource->isViewControllerReorderable(*this, *child))
        return;
    auto handle = dataSource->reorderHandleForViewController(*this, *child);
    if (!handle)
        return;
    // A card comes through here each time it is presented, and its recognizer stays on the handle
    // when it scrolls away. Looking for the handle keeps a second one from being added on its
    // return.
    bool hasOne = std::any_of(m_reorderGestureRecognizers.begin(), m_reorderGestureRecognizers.end(),
        [&](const auto& r) { return r->view() == handle; });
    if (hasOne)
        return;
    auto recognizer = NBReorderGestureRecognizer::create();
    recognizer->addTarget(std::weak_ptr(std::static_pointer_cast<NBStripViewController>(shared_from_this())),
        &NBStripViewController::longPressGesture);
    recognizer->setViewControllerToMove(child);
    // A view with user interaction off receives no touches, so its recognizer would never fire.
    handle->setUserInteractionEnabled(true);
    handle->addGestureRecognizer(recognizer);
    m_reorderGestureRecognizers.push_back(recognizer);
}

void NBStripViewController::removePresentedViewController(const std::shared_ptr<plat::ViewController>& child)
{
    if (!child || !isViewControllerPresented(child))
        return;
    auto keep = shared_from_this();
    auto delegate = m_delegate.lock();
    if (delegate)
        delegate->willDeactivateViewController(*this, child);
    // Mirrors presenting: the child still counts as presented during willDeactivate and no longer
    // does during didDeactivate.
    std::erase(m_presentedControllers, child);
    if (delegate)
        delegate->didDeactivateViewController(*this, child);
}

void NBStripViewController::removeAllPresentedViewControllers()
{
    for (auto& child : ChildList(m_presentedControllers))
        removePresentedViewController(child);
}

bool NBStripViewController::isViewControllerPresented(const std::shared_ptr<plat::ViewController>& child) const
{
    return std::find(m_presentedControllers.begin(), m_presentedControllers.end(), child) != m_presentedControllers.end();
}

void NBStripViewController::adjustViewControllerSizeToMatchBounds(const std::shared_ptr<plat::ViewController>& child)
{
    if (!child || !m_scrollView)
        return;
    auto view = child->view();
    plat::Rect frame = view->frame();
    plat::Rect bounds = m_scrollView->bounds();
    if (isHorizontal()) {
        frame.origin.y = 0;
        frame.size.height = bounds.height();
        view->setAutoresizingMask(plat::AutoresizingFlexibleHeight);
    } else {
        frame.origin.x = 0;
        frame.size.width = bounds.width();
        view->setAutoresizingMask(plat::AutoresizingFlexibleWidth);
    }
    // This runs for each presented child in every layout pass, so an unchanged frame is not
    // written again.
    if (frame != view->frame())
        view->setFrame(frame);
}

NBRefreshableList NBStripViewController::childRefreshables() const
{
    NBRefreshableList refreshables;
    for (const auto& child : m_viewControllersInStrip) {
        // A child that is itself refreshable is listed alone, even if it also holds refreshables
        // of its own.
        if (auto refreshable = std::dynamic_pointer_cast<NBRefreshable>(child))
            refreshables.push_back(refreshable);
        else if (auto container = std::dynamic_pointer_cast<NBHasRefreshables>(child)) {
            auto theirs = container->childRefreshables();
            refreshables.insert(refreshables.end(), theirs.begin(), theirs.end());
        }
    }
    return refreshables;
}

// MARK: - Scrolling

void NBStripViewController::scrollViewWillBeginDragging(plat::ScrollView&)
{
    auto keep = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->stripViewControllerWillBeginDragging(*this);
    if (m_activeReorderGestureRecognizer)
        m_activeReorderGestureRecognizer->enableReorderMode(false, false);
}

void NBStripViewController::scrollViewDidScroll(plat::ScrollView& scrollView)
{
    auto keep = shared_from_this();
    // Presentation is brought up to date before the delegate hears of the scroll, so it can rely
    // on presentedControllers for the new offset.
    manageViewControllersInStrip();
    plat::Point offset = scrollView.contentOffset();
    double now = isHorizontal() ? offset.x : offset.y;
    double before = isHorizontal() ? m_previousContentOffset.x : m_previousContentOffset.y;
    // Only movement along the strip's axis counts. In a vertical strip, going from y 120 to y 100
    // is Backward, and a purely sideways change is None.
    auto direction = now > before ? NBStripScrollDirection::Forward : now < before ? NBStripScrollDirection::Backward : NBStripScrollDirection::None;
    if (auto delegate = m_delegate.lock())
        delegate->didScrollToContentOffset(*this, offset, direction);
    // Stored after the delegate call, so previousContentOffset still gives the old offset inside
    // it.
    m_previousContentOffset = offset;
}

void NBStripViewController::scrollViewDidEndDragging(plat::ScrollView& scrollView, bool willDecelerate)
{
    if (auto delegate = m_delegate.lock())
        delegate->didEndDraggingAt(*this, scrollView.contentOffset(), willDecelerate);
}

void NBStripViewController::scrollViewDidEndDecelerating(plat::ScrollView& scrollView)
{
    // A drag that runs on reports twice through the same call: first from scrollViewDidEndDragging
    // with willDecelerate true, then from here with false at the resting offset.
    if (auto delegate = m_delegate.lock())
        delegate->didEndDraggingAt(*this, scrollView.contentOffset(), false);
}

void NBStripViewController::scrollViewWillEndDragging(plat::ScrollView&, plat::Point velocity, plat::Point& targetContentOffset)
{
    if (auto delegate = m_delegate.lock())
        delegate->willEndDraggingWithVelocity(*this, velocity, targetContentOffset);
}

bool NBStripViewController::shouldRecognizeSimultaneously(plat::GestureRecognizer& recognizer, plat::GestureRecognizer& other)
{
    // A reorder press never goes along with the tap: the press is asked as it begins, before its
    // card dims, and a tap going along would end with the finger and undim the card at once.
    if (dynamic_cast<NBReorderGestureRecognizer*>(&other))
        return false;
    // Having an active recognizer is not enough, because scrollViewWillBeginDragging ends reorder
    // mode without forgetting the recognizer.
    bool cardInReorderMode = m_activeReorderGestureRecognizer && m_activeReorderGestureRecognizer->isReorderModeEnabled();
    if (dynamic_cast<plat::TapGestureRecognizer*>(&recognizer) && !cardInReorderMode)
        return true;
    if (dynamic_cast<plat::PanGestureRecognizer*>(&other) || dynamic_cast<plat::PanGestureRecognizer*>(&other)
        || dynamic_cast<plat::TapGestureRecognizer*>(&other))
        return false;
    return true;
}

// MARK: - Reordering

void NBStripViewController::disableReorderMode()
{
    if (!m_activeReorderGestureRecognizer)
        return;
    // The member is emptied before the card leaves reorder mode, so whatever that call sets off
    // already sees no active card.
    auto active = std::move(m_activeReorderGestureRecognizer);
    m_activeReorderGestureRecognizer = nullptr;
    active->enableReorderMode(false, false);
}

void NBStripViewController::longPressGesture(plat::GestureRecognizer& sender)
{
    // The sender comes as a bare reference, so the list supplies the owning pointer. A recognizer
    // that was removed from the list is ignored.
    auto found = std::find_if(m_reorderGestureRecognizers.begin(), m_reorderGestureRecognizers.end(),
        [&](const auto& r) { return r.get() == &sender; });
    if (found == m_reorderGestureRecognizers.end())
        return;
    auto recognizer = *found;
    // A press on another handle takes the first card out of reorder mode, so no two cards stay
    // dimmed together.
    if (recognizer != m_activeReorderGestureRecognizer) {
        if (m_activeReorderGestureRecognizer)
            m_activeReorderGestureRecognizer->enableReorderMode(false, false);
        m_activeReorderGestureRecognizer = recognizer;
    }
    switch (recognizer->state()) {
    case plat::GestureRecognizer::State::Began:
        reorderGestureRecognizerBegan(*recognizer);
        break;
    case plat::GestureRecognizer::State::Changed:
        reorderGestureRecognizerMoved(*recognizer);
        break;
    case plat::GestureRecognizer::State::Ended:
    case plat::GestureRecognizer::State::Cancelled:
        reorderGestureRecognizerEnded(*recognizer);
        break;
    default:
        break;
    }
}

void NBStripViewController::reorderGestureRecognizerBegan(NBReorderGestureRecognizer& recognizer)
{
    // Window coordinates do not shift when the content scrolls, unlike the scroll view's own, so
    // later touches can be compared with this one during auto-scroll.
    m_previousTouchLocation = recognizer.locationInView(nullptr);
    recognizer.enableReorderMode(true, true);
    if (auto card = recognizer.viewControllerToMove(); card && m_scrollView)
        m_scrollView->bringSubviewToFront(*card->view());
}

void NBStripViewController::reorderGestureRecognizerMoved(NBReorderGestureRecognizer& recognizer)
{
    m_moved = true;
    auto card = recognizer.viewControllerToMove();
    if (!card || !m_scrollView)
        return;
    auto cardView = card->view();
    m_scrollView->bringSubviewToFront(*cardView);

    plat::Point touch = recognizer.locationInView(nullptr);
    // The bands are measured on the scroll view as it sits in the window, where the touch is.
    auto container = m_scrollView->superview();
    plat::Rect frame = container ? container->convertRectTo(m_scrollView->frame(), nullptr) : m_scrollView->frame();

    std::optional<double> step;
    // With the scroll view spanning 64 to 764 in the window, the bands are 64 to 164 and 614 to
    // 764. When the helper reports the end of the content, no step is set and the card follows the
    // finger inside the band too.
    if (NBRectSliceContainsPoint(touch, frame, TopAutoScrollBand, NBRectEdge::MinY) && !nb_scrollViewWillBeAtTop(*m_scrollView, -AutoScrollStep))
        step = AutoScrollStep;
    else if (NBRectSliceContainsPoint(touch, frame, BottomAutoScrollBand, NBRectEdge::MaxY) && !nb_scrollViewWillBeAtBottom(*m_scrollView, -AutoScrollStep))
        step = -AutoScrollStep;
    if (step) {
        m_touchInEdge = true;
        m_autoScrollStep = *step;
        // Moves within a band keep the running chain going instead of starting one per move.
        if (!m_autoScrolling)
            moveViewControllerAndScroll(card, *step);
        // The touch location is deliberately left as last followed. Auto-scroll holds the card
        // still on screen, so on leaving the band one move catches up: last followed at 300 and
        // back out at 170, the card shifts by -130.
        return;
    }

    m_touchInEdge = false;
    plat::Rect cardFrame = cardView->frame();
    cardFrame.origin.y += touch.y - m_previousTouchLocation.y;
    cardView->setFrame(cardFrame);
    // Tests for a swap with the frame just set, so the card must be moved first.
    didMoveViewController(card);
    m_previousTouchLocation = touch;
}

void NBStripViewController::reorderGestureRecognizerEnded(NBReorderGestureRecognizer& recognizer)
{
    if (m_moved) {
        // Must come before the layout below: while the recognizer is active, layoutViewControllers
        // skips its card, which would then stay where the finger dropped it instead of sliding
        // into its slot.
        disableReorderMode();
        m_touchInEdge = false;
        m_moved = false;
        layoutViewControllers(true);
        manageViewControllersInStrip();
    } else {
        // The recognizer stays active, so a later tap, scroll or press on another handle can still
        // find this card and end its reorder mode.
        recognizer.enableReorderMode(true, false);
    }
}

void NBStripViewController::moveViewControllerAndScroll(const std::shared_ptr<plat::ViewController>& card, double step)
{
    // The chain ends here when the content can go no further. Clearing the flag lets a later move
    // in a band start a new one.
    if (!m_scrollView || nb_scrollViewWillBeAtBottom(*m_scrollView, step) || nb_scrollViewWillBeAtTop(*m_scrollView, -step)) {
        m_autoScrolling = false;
        return;
    }
    m_autoScrolling = true;
    auto cardView = card->view();
    plat::Rect cardFrame = cardView->frame();
    // Card and content offset change by the same step, so the card stays put under a still finger.
    // With a step of 5, a card at 400 and an offset of 200 become 395 and 195, still 200 apart.
    cardFrame.origin.y -= step;
    cardView->setFrame(cardFrame);
    didMoveViewController(card);

    plat::Point offset = m_scrollView->contentOffset();
    offset.y -= step;
    // The completion runs after this call has returned, so it holds the strip weakly and the chain
    // stops quietly if the strip is gone.
    auto weakSelf = std::weak_ptr(std::static_pointer_cast<NBStripViewController>(shared_from_this()));
    plat::View::animate(AutoScrollStepDuration, [&] { m_scrollView->setContentOffset(offset); },
        [weakSelf](bool) {
            if (auto self = weakSelf.lock())
                self->autoScrollStepFinished();
        });
}

void NBStripViewController::autoScrollStepFinished()
{
    auto card = m_activeReorderGestureRecognizer ? m_activeReorderGestureRecognizer->viewControllerToMove() : nullptr;
    // The finger has left the bands, the drag is over or the card was removed: in each case the
    // chain stops after the step already made.
    if (!m_touchInEdge || !card) {
        m_autoScrolling = false;
        return;
    }
    // The step is read from the member, not carried along, so a finger that went from one band to
    // the other reverses the running chain.
    moveViewControllerAndScroll(card, m_autoScrollStep);
}

void NBStripViewController::didMoveViewController(const std::shared_ptr<plat::ViewController>& card)
{
    // Cards are still sliding from the last swap, and testing against their frames now could swap
    // the same pair back.
    if (m_reordering)
        return;
    auto dataSource = m_dataSource.lock();
    if (!dataSource || !indexOf(*card))
        return;
    plat::Rect cardFrame = card->view()->frame();
    // The probe starts at the middle of the card's top edge, and children before the card are
    // tested with it there.
    plat::Point testPoint { cardFrame.width() / 2, cardFrame.minY() };

    for (auto& child : ChildList(m_viewControllersInStrip)) {
        // Children that cannot be reordered are passed over, so a card never trades places with
        // one directly.
        if (child == card || !dataSource->isViewControllerReorderable(*this, *child))
            continue;
        bool childAfterCard = isObjectBeforeObject(m_viewControllersInStrip, card, child);
        if (childAfterCard) {
            layoutViewControllers(true);
            testPoint.y += cardFrame.height() / 2;
        }
        if (!child->isViewLoaded())
            continue;
        auto childView = child->view();
        // The result goes straight into the member: a hit blocks further swaps until the
        // animation's completion clears it, and a miss leaves it false for the next child.
        m_reordering = NBRectCenteredBand(childView->frame(), SwapBandPercent).contains(testPoint);
        if (!m_reordering)
            continue;

        auto weakSelf = std::weak_ptr(std::static_pointer_cast<NBStripViewController>(shared_from_this()));
        plat::Rect childFrame = childView->frame();
        // The neighbour moves by the card's height into the space the card gives up. With a card
        // 80 high, a later child at 200 goes to 120, and an earlier one at 40 also goes to 120.
        childFrame.origin.y += childAfterCard ? -cardFrame.height() : cardFrame.height();
        plat::View::animate(SwapDuration, [&] { childView->setFrame(childFrame); }, [weakSelf](bool) {
            if (auto self = weakSelf.lock())
                self->m_reordering = false;
        });

        // The card's new place is counted in the list without it, so a card dragged down over
        // its neighbour lands right after that neighbour.
        ChildList children = m_viewControllersInStrip;
        // With A B C D and B dragged down over C, from is 1, the list without B is A C D, C is
        // found at 1 and to becomes 2, giving A C B D. Dragging C up over B gives from 2 and to 1,
        // with the same result.
        std::size_t from = *indexOf(*card);
        children.erase(children.begin() + std::ptrdiff_t(from));
        std::size_t to = std::size_t(std::find(children.begin(), children.end(), child) - children.begin());
        if (childAfterCard)
            ++to;
        children.insert(children.begin() + std::ptrdiff_t(to), card);
        m_viewControllersInStrip = std::move(children);
        // Told after the new order is stored, so the data source can already read it from
        // viewControllersInStrip. The card's own frame is left to the finger until the drag ends.
        dataSource->movedViewControllerAtIndex(*this, from, to);
        return;
    }
}
