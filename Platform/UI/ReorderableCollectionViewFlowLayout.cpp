/*
 * Lets a long press pick up a collection view item and carry it to another place. The recognizer's
 * states drive the drag: it begins by swapping the cell for a floating snapshot, each change moves
 * the snapshot and may move the item, and the end animates the snapshot into its slot. `m_dragged`
 * and `m_draggedView` are the shared state: both are set from lift until the snapshot has settled,
 * and the layout attributes read the first to hide the slot. Near an edge a display link scrolls
 * the content and feeds each step back through the same path as a finger movement.
 */
#include "Platform/UI/ReorderableCollectionViewFlowLayout.h"

#include "Platform/UI/CollectionViewCell.h"
#include "Platform/UI/CollectionViewLayoutAttributes.h"
#include "Platform/UI/DisplayLink.h"
#include "Platform/UI/LongPressGestureRecognizer.h"

#include <algorithm>

namespace plat {

namespace {

constexpr double liftScale = 1.1;
constexpr TimeInterval liftDuration = 0.2;
constexpr TimeInterval settleDuration = 0.3;

}

/// Lets the press begin only on an item the data source lets move.
class ReorderableCollectionViewFlowLayout::PressDelegate final : public GestureRecognizerDelegate {
public:
    explicit PressDelegate(std::weak_ptr<ReorderableCollectionViewFlowLayout> layout)
        : m_layout(std::move(layout))
    {
    }
    bool gestureRecognizerShouldBegin(GestureRecognizer&) override
    {
        auto layout = m_layout.lock();
        return layout && layout->shouldBeginDrag();
    }

private:
    // Weak because the layout owns this delegate: a strong pointer would make a cycle that keeps
    // both alive.
    std::weak_ptr<ReorderableCollectionViewFlowLayout> m_layout;
};

std::shared_ptr<ReorderableCollectionViewFlowLayout> ReorderableCollectionViewFlowLayout::create()
{
    return std::make_shared<ReorderableCollectionViewFlowLayout>();
}

ReorderableCollectionViewFlowLayout::ReorderableCollectionViewFlowLayout()
    : m_longPress(LongPressGestureRecognizer::create())
{
    m_longPress->setMinimumPressDuration(0.5);
}

ReorderableCollectionViewFlowLayout::~ReorderableCollectionViewFlowLayout()
{
    if (m_autoScroll)
        m_autoScroll->invalidate();
    // The recognizer and the snapshot are shared with the view and can outlive the layout, so they
    // are taken off it by hand.
    m_longPress->removeAllTargets();
    if (auto view = m_longPress->view())
        view->removeGestureRecognizer(*m_longPress);
    if (m_draggedView)
        m_draggedView->removeFromSuperview();
}

void ReorderableCollectionViewFlowLayout::didAttachToCollectionView(CollectionView& collectionView)
{
    auto self = std::static_pointer_cast<ReorderableCollectionViewFlowLayout>(shared_from_this());
    // Wired once, on the first attachment; a later one just adds the recognizer again. This can't
    // be done in the constructor, where `shared_from_this` has no owner to share yet.
    if (!m_pressDelegate) {
        m_pressDelegate = std::make_shared<PressDelegate>(self);
        m_longPress->setDelegate(m_pressDelegate);
        m_longPress->addTarget(std::weak_ptr(self), &ReorderableCollectionViewFlowLayout::handlePress);
    }
    collectionView.addGestureRecognizer(m_longPress);
}

void ReorderableCollectionViewFlowLayout::willDetachFromCollectionView(CollectionView& collectionView)
{
    stopAutoScroll();
    collectionView.removeGestureRecognizer(*m_longPress);
    if (m_draggedView)
        m_draggedView->removeFromSuperview();
    // Dropping the snapshot also disarms a settle animation still in flight: its completion finds
    // a different `m_draggedView` and returns without reporting the end of the drag.
    m_draggedView.reset();
    m_dragged.reset();
}

// Null when there is no view, no data source, or one that doesn't adopt the reorderable protocol.
// Callers take null as permission to move.
std::shared_ptr<ReorderableCollectionViewDataSource> ReorderableCollectionViewFlowLayout::reorderDataSource() const
{
    auto view = collectionView();
    return view ? std::dynamic_pointer_cast<ReorderableCollectionViewDataSource>(view->dataSource().lock()) : nullptr;
}

std::shared_ptr<ReorderableCollectionViewDelegate> ReorderableCollectionViewFlowLayout::reorderDelegate() const
{
    auto view = collectionView();
    return view ? std::dynamic_pointer_cast<ReorderableCollectionViewDelegate>(view->delegate().lock()) : nullptr;
}

std::vector<std::shared_ptr<CollectionViewLayoutAttributes>> ReorderableCollectionViewFlowLayout::layoutAttributesForElementsInRect(const Rect& rect)
{
    auto all = CollectionViewFlowLayout::layoutAttributesForElementsInRect(rect);
    if (m_dragged) {
        for (auto& attributes : all) {
            // The category is checked as well because a supplementary view can carry the same
            // index path as the dragged cell.
            if (attributes->representedElementCategory() == CollectionElementCategory::Cell && attributes->indexPath() == *m_dragged)
                attributes->setHidden(true);
        }
    }
    return all;
}

std::shared_ptr<CollectionViewLayoutAttributes> ReorderableCollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(const IndexPath& path)
{
    auto attributes = CollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(path);
    if (attributes && m_dragged && path == *m_dragged)
        attributes->setHidden(true);
    return attributes;
}

bool ReorderableCollectionViewFlowLayout::shouldBeginDrag()
{
    auto view = collectionView();
    // A snapshot still settling from the previous drag also refuses the press, so two drags never
    // share the state.
    if (!view || m_dragged || m_draggedView)
        return false;
    auto path = view->indexPathForItemAtPoint(m_longPress->locationInView(view.get()));
    if (!path || !view->cellForItemAtIndexPath(*path))
        return false;
    auto dataSource = reorderDataSource();
    return !dataSource || dataSource->canMoveItemAtIndexPath(*view, *path);
}

void ReorderableCollectionViewFlowLayout::handlePress()
{
    // Keeps the layout alive for the whole call, since delegate or data source code run from here
    // could release the last other reference.
    auto keep = shared_from_this();
    switch (m_longPress->state()) {
    case GestureRecognizer::State::Began:
        beginDrag();
        break;
    case GestureRecognizer::State::Changed:
        followFinger();
        break;
    case GestureRecognizer::State::Ended:
    // A cancelled press ends like a lifted finger: the item stays where it was last moved and does
    // not return to its starting place.
    case GestureRecognizer::State::Cancelled:
        endDrag();
        break;
    default:
        break;
    }
}

void ReorderableCollectionViewFlowLayout::beginDrag()
{
    auto view = collectionView();
    if (!view)
        return;
    Point location = m_longPress->locationInView(view.get());
    auto path = view->indexPathForItemAtPoint(location);
    auto cell = path ? view->cellForItemAtIndexPath(*path) : nullptr;
    if (!cell)
        return;
    auto delegate = reorderDelegate();
    if (delegate)
        delegate->willBeginDraggingItemAtIndexPath(*view, *this, *path);

    // Set before the layout is invalidated below, as the attributes compare against it to hide the
    // slot. The snapshot is taken while the cell is still showing.
    m_dragged = path;
    m_pressStart = location;
    m_viewStart = cell->center();
    m_draggedView = cell->snapshotView();
    View::performWithoutAnimation([&] {
        m_draggedView->setCenter(m_viewStart);
        m_draggedView->setTransform(cell->transform());
    });
    view->addSubview(m_draggedView);
    auto lifted = m_draggedView;
    View::animate(liftDuration, [&] { lifted->setTransform(AffineTransform::makeScale(liftScale, liftScale)); });

    invalidateLayout();
    view->layoutIfNeeded();
    if (delegate)
        delegate->didBeginDraggingItemAtIndexPath(*view, *this, *path);
}

void ReorderableCollectionViewFlowLayout::followFinger()
{
    auto view = collectionView();
    if (!view || !m_dragged || !m_draggedView)
        return;
    Point location = m_longPress->locationInView(view.get());
    // Measured from the start of the press, so the grip point is kept and no error accumulates.
    // Pressed at (120, 300) on a cell centred at (100, 280), a finger now at (150, 340) puts the
    // centre at (130, 320).
    View::performWithoutAnimation([&] { m_draggedView->setCenter(m_viewStart + (location - m_pressStart)); });
    moveItemIfNeeded();
    updateAutoScroll();
}

void ReorderableCollectionViewFlowLayout::moveItemIfNeeded()
{
    auto view = collectionView();
    if (!view || !m_dragged || !m_draggedView)
        return;
    auto to = view->indexPathForItemAtPoint(m_draggedView->center());
    // Over a gap between items there is no path, and the item keeps its current place.
    if (!to || *to == *m_dragged)
        return;
    IndexPath from = *m_dragged;
    auto dataSource = reorderDataSource();
    if (dataSource && !dataSource->canMoveItemAtIndexPathToIndexPath(*view, from, *to))
        return;
    if (dataSource)
        dataSource->willMoveItemAtIndexPath(*view, from, *to);
    // Updated before the view moves the item, so that a layout pass during the move hides the new
    // slot and not the neighbour that slid into the old one.
    m_dragged = to;
    view->moveItemAtIndexPath(from, *to);
    if (dataSource)
        dataSource->didMoveItemAtIndexPath(*view, from, *to);
}

void ReorderableCollectionViewFlowLayout::endDrag()
{
    stopAutoScroll();
    auto view = collectionView();
    if (!view || !m_dragged || !m_draggedView)
        return;
    IndexPath path = *m_dragged;
    auto delegate = reorderDelegate();
    if (delegate)
        delegate->willEndDraggingItemAtIndexPath(*view, *this, path);

    // Calls the base class directly, bypassing the override that marks the slot hidden. Without a
    // slot the snapshot settles where it is.
    auto slot = CollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(path);
    auto image = m_draggedView;
    std::weak_ptr<ReorderableCollectionViewFlowLayout> weak = std::static_pointer_cast<ReorderableCollectionViewFlowLayout>(shared_from_this());
    View::animate(settleDuration, [&] {
        if (slot)
            image->setCenter(slot->center());
        image->setTransform(slot ? slot->transform() : AffineTransform::identity());
    }, [weak, image, path](bool) {
        image->removeFromSuperview();
        auto self = weak.lock();
        if (!self || self->m_draggedView != image)
            return;
        // Cleared before the layout pass, which then shows the real cell again, and before the
        // delegate is told, so it sees no drag under way.
        self->m_draggedView.reset();
        self->m_dragged.reset();
        auto view = self->collectionView();
        if (!view)
            return;
        self->invalidateLayout();
        view->layoutIfNeeded();
        if (auto delegate = self->reorderDelegate())
            delegate->didEndDraggingItemAtIndexPath(*view, *self, path);
    });
}

void ReorderableCollectionViewFlowLayout::updateAutoScroll()
{
    auto view = collectionView();
    if (!view || !m_dragged) {
        stopAutoScroll();
        return;
    }
    Point location = m_longPress->locationInView(view.get());
    Rect visible = view->bounds();
    bool vertical = scrollDirection() == CollectionViewScrollDirection::Vertical;
    double fromStart = vertical ? location.y - visible.minY() : location.x - visible.minX();
    double toEnd = vertical ? visible.maxY() - location.y : visible.maxX() - location.x;
    double startZone = vertical ? m_triggerInsets.top : m_triggerInsets.left;
    double endZone = vertical ? m_triggerInsets.bottom : m_triggerInsets.right;
    // With insets of 50 and a visible range of 400 to 880, a finger at 850 is 30 from the end,
    // giving 1. A finger beyond the edge has a negative distance and still counts. If the zones
    // overlap, the start wins.
    m_autoScrollDirection = fromStart < startZone ? -1 : toEnd < endZone ? 1 : 0;
    if (m_autoScrollDirection == 0) {
        stopAutoScroll();
        return;
    }
    // A running link is kept: its step reads the direction afresh, so a change of edge needs no
    // new one.
    if (m_autoScroll)
        return;
    std::weak_ptr<ReorderableCollectionViewFlowLayout> weak = std::static_pointer_cast<ReorderableCollectionViewFlowLayout>(shared_from_this());
    m_autoScroll = DisplayLink::create([weak](DisplayLink&) {
        if (auto self = weak.lock())
            self->autoScrollStep();
    });
}

void ReorderableCollectionViewFlowLayout::autoScrollStep()
{
    auto keep = shared_from_this();
    auto view = collectionView();
    if (!view || !m_dragged || m_autoScrollDirection == 0) {
        stopAutoScroll();
        return;
    }
    bool vertical = scrollDirection() == CollectionViewScrollDirection::Vertical;
    // At a speed of 300 and a duration of 1/60 s, a step is 5 points.
    double step = m_autoScrollDirection * m_scrollingSpeed * DisplayLink::duration;
    Point offset = view->contentOffset();
    Point lower = view->minimumContentOffset(), upper = view->maximumContentOffset();
    Point target = vertical ? Point { offset.x, std::clamp(offset.y + step, lower.y, upper.y) }
                            : Point { std::clamp(offset.x + step, lower.x, upper.x), offset.y };
    // The content is at its limit. A later finger movement inside the zone starts a new link,
    // which stops here again unless there is room to scroll.
    if (target == offset) {
        stopAutoScroll();
        return;
    }
    view->setContentOffset(target);
    // The finger stays put on the screen, so in the content it moved by the step: the image follows.
    followFinger();
}

void ReorderableCollectionViewFlowLayout::stopAutoScroll()
{
    // Without a link this just resets the direction, so callers need not check first.
    m_autoScrollDirection = 0;
    if (m_autoScroll) {
        // Paused rather than invalidated: this may run inside the link's own callback, which
        // invalidating would destroy mid-call.
        m_autoScroll->setPaused(true);
        m_autoScroll.reset();
    }
}

}
