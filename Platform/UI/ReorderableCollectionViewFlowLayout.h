#pragma once

#include "Platform/UI/CollectionView.h"
#include "Platform/UI/CollectionViewFlowLayout.h"

#include <memory>
#include <optional>

namespace plat {

class DisplayLink;
class LongPressGestureRecognizer;
class View;

/// What a reorderable collection view's data source may say about moves. Every method is
/// optional: an item may move anywhere unless the data source says otherwise. `willMove…` comes
/// before the collection view moves the item, and is where the data source moves its own model
/// (the view then asks for the items in their new places); `didMove…` comes after.
class ReorderableCollectionViewDataSource : public CollectionViewDataSource {
public:
    virtual bool canMoveItemAtIndexPath(CollectionView&, const IndexPath&) { return true; }
    virtual bool canMoveItemAtIndexPathToIndexPath(CollectionView&, const IndexPath& from, const IndexPath& toIndexPath)
    {
        (void)from;
        (void)toIndexPath;
        return true;
    }
    virtual void willMoveItemAtIndexPath(CollectionView&, const IndexPath& from, const IndexPath& toIndexPath)
    {
        (void)from;
        (void)toIndexPath;
    }
    virtual void didMoveItemAtIndexPath(CollectionView&, const IndexPath& from, const IndexPath& toIndexPath)
    {
        (void)from;
        (void)toIndexPath;
    }
};

/// What a reorderable collection view's delegate hears of a drag: will-begin and did-begin when
/// the press lifts the item, will-end when the finger lifts, did-end once the item has settled in
/// its slot. The index path is the dragged item's place at that moment. It sizes the items as any
/// flow layout's delegate may.
class ReorderableCollectionViewDelegate : public CollectionViewDelegateFlowLayout {
public:
    virtual void willBeginDraggingItemAtIndexPath(CollectionView&, CollectionViewLayout&, const IndexPath&) { }
    virtual void didBeginDraggingItemAtIndexPath(CollectionView&, CollectionViewLayout&, const IndexPath&) { }
    virtual void willEndDraggingItemAtIndexPath(CollectionView&, CollectionViewLayout&, const IndexPath&) { }
    virtual void didEndDraggingItemAtIndexPath(CollectionView&, CollectionViewLayout&, const IndexPath&) { }
};

/// A flow layout whose items the user drags to new places. A long press on an item (its
/// recognizer is installed on the collection view while the layout is attached) lifts an image of
/// the item that follows the finger, and hides the item's slot; whenever the image's centre comes
/// over another item that the data source lets it move to, the item moves there and the others
/// slide aside. Near the leading or trailing edge along the scroll direction
/// (`scrollingTriggerEdgeInsets`) the view scrolls by `scrollingSpeed` a second, stepped each
/// frame on the run-loop clock. When the finger lifts the image settles into the slot in 0.3 s.
///
/// The data source and delegate are the collection view's own, when they adopt the reorderable
/// protocols above; a collection view whose data source does not still reorders, silently.
class ReorderableCollectionViewFlowLayout : public CollectionViewFlowLayout {
public:
    static std::shared_ptr<ReorderableCollectionViewFlowLayout> create();
    ReorderableCollectionViewFlowLayout();
    ~ReorderableCollectionViewFlowLayout() override;

    /// Its `minimumPressDuration` starts at 0.5 s.
    const std::shared_ptr<LongPressGestureRecognizer>& longPressGestureRecognizer() const { return m_longPress; }
    double scrollingSpeed() const { return m_scrollingSpeed; }
    void setScrollingSpeed(double pointsPerSecond) { m_scrollingSpeed = pointsPerSecond; }
    const EdgeInsets& scrollingTriggerEdgeInsets() const { return m_triggerInsets; }
    void setScrollingTriggerEdgeInsets(const EdgeInsets& insets) { m_triggerInsets = insets; }

    /// The place of the item being dragged, none when no drag is under way.
    std::optional<IndexPath> draggedItemIndexPath() const { return m_dragged; }
    /// The lifted image, while there is one (it stays until it has settled).
    const std::shared_ptr<View>& draggedView() const { return m_draggedView; }

    /// The dragged item's slot is hidden in both.
    std::vector<std::shared_ptr<CollectionViewLayoutAttributes>> layoutAttributesForElementsInRect(const Rect&) override;
    std::shared_ptr<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const IndexPath&) override;

protected:
    void didAttachToCollectionView(CollectionView&) override;
    void willDetachFromCollectionView(CollectionView&) override;

private:
    class PressDelegate;
    bool shouldBeginDrag();
    void handlePress();
    void beginDrag();
    void followFinger();
    void endDrag();
    void moveItemIfNeeded();
    void updateAutoScroll();
    void autoScrollStep();
    void stopAutoScroll();
    std::shared_ptr<ReorderableCollectionViewDataSource> reorderDataSource() const;
    std::shared_ptr<ReorderableCollectionViewDelegate> reorderDelegate() const;

    std::shared_ptr<LongPressGestureRecognizer> m_longPress;
    std::shared_ptr<PressDelegate> m_pressDelegate;
    double m_scrollingSpeed { 300 };
    EdgeInsets m_triggerInsets { 50, 50, 50, 50 };

    std::optional<IndexPath> m_dragged;
    std::shared_ptr<View> m_draggedView;
    Point m_pressStart;
    Point m_viewStart;
    double m_autoScrollDirection { 0 }; // −1 towards the start, +1 towards the end, 0 still
    std::shared_ptr<DisplayLink> m_autoScroll;
};

}
