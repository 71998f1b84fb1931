#pragma once

#include "Platform/Graphics/Geometry.h"
#include "Platform/UI/IndexPath.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {

class CollectionReusableView;
class CollectionView;
class CollectionViewLayoutAttributes;

/// One change in a batch of collection-view updates, as a layout hears of it.
struct CollectionViewUpdateItem {
    enum class Action { Insert, Delete, Reload, Move };
    Action action { Action::Move };
    std::optional<IndexPath> indexPathBeforeUpdate;
    std::optional<IndexPath> indexPathAfterUpdate;
};

/// Decides where a collection view's items go. The collection view calls `prepareLayout` before
/// the first layout pass after an invalidation, then asks for the attributes of the elements in
/// its visible rectangle on every pass and every scroll step (cells, supplementary views and
/// decoration views alike), and sizes its content by `collectionViewContentSize`. Before a scroll
/// step it asks `shouldInvalidateLayoutForBoundsChange` with the new bounds (the old ones still in
/// place): yes means prepare again. When the user lifts the finger from a drag it asks
/// `targetContentOffsetForProposedContentOffset` where the scrolling should come to rest.
///
/// Decoration views belong to the layout: it registers a builder per kind and places them; the
/// collection view makes, shows and recycles them. During a batch of updates a decoration view that
/// appears starts from `initialLayoutAttributesForAppearingDecorationElementOfKind` and one that
/// goes ends at `finalLayoutAttributesForDisappearingDecorationElementOfKind`, when given.
///
/// A layout is attached to one collection view at a time and knows it weakly. Subclasses override
/// the virtual methods; `invalidateLayout` asks for a new preparation and a layout pass.
class CollectionViewLayout : public std::enable_shared_from_this<CollectionViewLayout> {
public:
    CollectionViewLayout() = default;
    virtual ~CollectionViewLayout();
    CollectionViewLayout(const CollectionViewLayout&) = delete;
    CollectionViewLayout& operator=(const CollectionViewLayout&) = delete;

    std::shared_ptr<CollectionView> collectionView() const { return m_collectionView.lock(); }

    virtual void prepareLayout() { }
    virtual std::vector<std::shared_ptr<CollectionViewLayoutAttributes>> layoutAttributesForElementsInRect(const Rect&) { return {}; }
    /// None for an index path the layout does not place.
    virtual std::shared_ptr<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const IndexPath&) { return nullptr; }
    virtual std::shared_ptr<CollectionViewLayoutAttributes> layoutAttributesForSupplementaryViewOfKind(const std::string& kind, const IndexPath&)
    {
        (void)kind;
        return nullptr;
    }
    virtual std::shared_ptr<CollectionViewLayoutAttributes> layoutAttributesForDecorationViewOfKind(const std::string& kind, const IndexPath&)
    {
        (void)kind;
        return nullptr;
    }
    virtual std::shared_ptr<CollectionViewLayoutAttributes> initialLayoutAttributesForAppearingDecorationElementOfKind(const std::string& kind, const IndexPath&)
    {
        (void)kind;
        return nullptr;
    }
    virtual std::shared_ptr<CollectionViewLayoutAttributes> finalLayoutAttributesForDisappearingDecorationElementOfKind(const std::string& kind, const IndexPath&)
    {
        (void)kind;
        return nullptr;
    }
    /// Where a drag's deceleration should end; `velocity` in points per millisecond, as the scroll
    /// view's delegate hears it. The proposal itself unless overridden.
    virtual Point targetContentOffsetForProposedContentOffset(Point proposedContentOffset, Point velocity)
    {
        (void)velocity;
        return proposedContentOffset;
    }
    virtual bool shouldInvalidateLayoutForBoundsChange(const Rect& newBounds);
    /// Told before a batch of updates is applied, and once it has been.
    virtual void prepareForCollectionViewUpdates(const std::vector<CollectionViewUpdateItem>&) { }
    virtual void finalizeCollectionViewUpdates() { }
    virtual Size collectionViewContentSize() const { return {}; }

    /// The layout's answers are stale: prepare again before the next layout pass.
    void invalidateLayout();

    using DecorationViewBuilder = std::function<std::shared_ptr<CollectionReusableView>()>;
    /// `builder` makes the decoration views of `kind`; registering again replaces it.
    void registerClassForDecorationViewOfKind(DecorationViewBuilder builder, const std::string& kind);

protected:
    /// The layout was given to `collectionView` (already known as `collectionView()`), or is about
    /// to be taken from it: install and remove what the layout adds to the view (recognizers).
    virtual void didAttachToCollectionView(CollectionView&) { }
    virtual void willDetachFromCollectionView(CollectionView&) { }

private:
    friend class CollectionView;
    std::weak_ptr<CollectionView> m_collectionView;
    std::map<std::string, DecorationViewBuilder> m_decorationBuilders;
};

}
