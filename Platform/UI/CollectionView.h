#pragma once

#include "Platform/UI/CollectionViewLayout.h"
#include "Platform/UI/CollectionViewReusePool.h"
#include "Platform/UI/IndexPath.h"
#include "Platform/UI/ScrollView.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace plat {

class CollectionReusableView;
class CollectionView;
class CollectionViewCell;
class CollectionViewLayoutAttributes;

/// Where a collection view's items come from. `cellForItemAtIndexPath` answers a cell dequeued
/// from the collection view (`dequeueReusableCellWithReuseIdentifier`), filled for the item;
/// `viewForSupplementaryElementOfKind` likewise a dequeued supplementary view (none by default).
class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual std::size_t numberOfSections(CollectionView&) { return 1; }
    virtual std::size_t numberOfItemsInSection(CollectionView&, std::size_t section) = 0;
    virtual std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView&, const IndexPath&) = 0;
    virtual std::shared_ptr<CollectionReusableView> viewForSupplementaryElementOfKind(CollectionView&, const std::string& kind, const IndexPath&)
    {
        (void)kind;
        return nullptr;
    }
};

/// What a collection view tells about its items, besides its scrolling (a collection view's
/// delegate is its scroll view's delegate too). The questions answer yes unless overridden.
class CollectionViewDelegate : public ScrollViewDelegate {
public:
    /// A finger came down on the item: may its cell show as highlighted?
    virtual bool shouldHighlightItemAtIndexPath(CollectionView&, const IndexPath&) { return true; }
    /// A tap on the item: may it become selected?
    virtual bool shouldSelectItemAtIndexPath(CollectionView&, const IndexPath&) { return true; }
    /// A tap on a selected item of a multiple-selection view: may it be deselected?
    virtual bool shouldDeselectItemAtIndexPath(CollectionView&, const IndexPath&) { return true; }
    /// A tap selected the item: the finger went down and up on the same item without a gesture
    /// taking it. Not sent for selections made in code.
    virtual void didSelectItemAtIndexPath(CollectionView&, const IndexPath&) { }
    /// A tap deselected the item (directly, or by selecting another in single selection).
    virtual void didDeselectItemAtIndexPath(CollectionView&, const IndexPath&) { }
    /// A cell is about to be shown for an item it was not showing.
    virtual void willDisplayCell(CollectionView&, CollectionViewCell&, const IndexPath&) { }
};

/// Where `scrollToItemAtIndexPath` puts the item in the visible rectangle.
enum class CollectionViewScrollPosition { None, Top, CenteredVertically, Bottom, Left, CenteredHorizontally, Right };

/// A scroll view showing the items of a data source in sections, placed by a layout.
///
/// Views: each reuse identifier (of cells, of supplementary views per kind) has a registered
/// builder; dequeuing hands out a recycled view (after `prepareForReuse`) or builds one. Decoration
/// views come from the builders the layout registered. On every layout pass and every scroll step
/// the view asks its layout for the attributes of the elements in the visible rectangle, shows a
/// view for each (asking the data source only for elements that had none), stacks them by their
/// z-index (decoration views at −1 under the cells) and queues the views of elements that left.
///
/// The item counts are read from the data source on the first layout pass after `reloadData` and
/// kept. Updates (insert, delete, reload, move, alone or grouped by `performBatchUpdates`) are
/// told after the data source has changed: deletions, reloads and move sources name the places
/// before the batch, insertions and move destinations the places after it. A batch is applied at
/// once — counts, cells, selection — and the cells slide to their new places in 0.25 s; the
/// completion runs when they are there. When the data source's new counts disagree with the batch
/// the view reloads everything instead.
///
/// Selection: a finger resting on an item highlights its cell (when the delegate lets it); a tap
/// selects it, in single selection deselecting the others; with multiple selection a tap on a
/// selected item deselects it. Selections made in code tell the delegate nothing.
///
/// The data source and the delegate are held weakly. Main thread only.
class CollectionView : public ScrollView {
public:
    using CellBuilder = std::function<std::shared_ptr<CollectionViewCell>()>;
    using ReusableViewBuilder = std::function<std::shared_ptr<CollectionReusableView>()>;

    /// The flow layout's section headers and footers.
    static constexpr const char* elementKindSectionHeader = "CollectionElementKindSectionHeader";
    static constexpr const char* elementKindSectionFooter = "CollectionElementKindSectionFooter";
    /// How long cells take to slide to their places after an update.
    static constexpr TimeInterval updateAnimationDuration = 0.25;

    static std::shared_ptr<CollectionView> create(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout);
    CollectionView(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout);
    ~CollectionView() override;

    const std::shared_ptr<CollectionViewLayout>& collectionViewLayout() const { return m_layout; }
    void setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout);

    std::weak_ptr<CollectionViewDataSource> dataSource() const { return m_dataSource; }
    void setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource);
    /// Also the scroll view's delegate; set it here rather than through the scroll view.
    std::weak_ptr<CollectionViewDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<CollectionViewDelegate> delegate);

    // Views.

    /// `builder` makes a new cell for `reuseIdentifier`; registering again replaces it.
    void registerClass(CellBuilder builder, const std::string& forCellWithReuseIdentifier);
    /// Cells of `reuseIdentifier` are the first top-level object of the nib `nibName`.
    void registerNib(const std::string& nibName, const std::string& forCellWithReuseIdentifier);
    /// A recycled cell of the identifier, prepared for reuse, or a new one. Asking for an
    /// identifier nothing was registered for is a programming error (none is answered).
    std::shared_ptr<CollectionViewCell> dequeueReusableCellWithReuseIdentifier(const std::string& reuseIdentifier, const IndexPath& forIndexPath);
    void registerClassForSupplementaryViewOfKind(ReusableViewBuilder builder, const std::string& kind, const std::string& reuseIdentifier);
    std::shared_ptr<CollectionReusableView> dequeueReusableSupplementaryViewOfKind(const std::string& kind, const std::string& reuseIdentifier,
        const IndexPath& forIndexPath);

    // Data and updates.

    /// Forgets every cell, count and selection and asks the data source again on the next layout
    /// pass.
    void reloadData();
    std::size_t numberOfSections() const;
    std::size_t numberOfItemsInSection(std::size_t section) const;

    void insertItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths);
    void deleteItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths);
    /// The items keep their places; their cells are asked for anew.
    void reloadItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths);
    void moveItemAtIndexPath(const IndexPath& from, const IndexPath& toIndexPath);
    /// The updates made inside `updates` (the data source changes its model there too) are
    /// applied together when it returns; `completion(finished)` runs once the cells are in place.
    void performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion = {});
    /// The changes of the last batch applied, as the layout heard them.
    const std::vector<CollectionViewUpdateItem>& lastUpdateItems() const { return m_lastUpdateItems; }

    // Selection.

    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool allows) { m_allowsSelection = allows; }
    bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool allows);
    /// In index-path order.
    std::vector<IndexPath> indexPathsForSelectedItems() const { return { m_selected.begin(), m_selected.end() }; }
    void selectItemAtIndexPath(const IndexPath&, bool animated, CollectionViewScrollPosition scrollPosition);
    void deselectItemAtIndexPath(const IndexPath&, bool animated);

    // Queries.

    /// The cells on screen, in index-path order.
    std::vector<std::shared_ptr<CollectionViewCell>> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleItems() const;
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(const IndexPath&) const;
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell&) const;
    /// The supplementary view on screen for the kind and index path, if any.
    std::shared_ptr<CollectionReusableView> supplementaryViewForElementKind(const std::string& kind, const IndexPath&) const;
    /// The decoration views on screen, in kind and index-path order.
    std::vector<std::shared_ptr<CollectionReusableView>> visibleDecorationViews() const;
    /// The item whose frame holds `point` (content coordinates), the topmost when several do.
    std::optional<IndexPath> indexPathForItemAtPoint(Point point);
    std::shared_ptr<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const IndexPath&);
    /// Scrolls so that the item stands where `position` says, within the content's limits. Inside
    /// `performBatchUpdates` the item's place after the batch counts, and the scroll slides with
    /// the cells (the last such call of a batch wins).
    void scrollToItemAtIndexPath(const IndexPath&, CollectionViewScrollPosition position, bool animated);

    void layoutSubviews() override;
    void touchesBegan(const std::vector<std::shared_ptr<Touch>>&) override;
    void touchesEnded(const std::vector<std::shared_ptr<Touch>>&) override;
    void touchesCancelled(const std::vector<std::shared_ptr<Touch>>&) override;

protected:
    void contentOffsetWillChange(Point newOffset) override;
    void didScroll() override;
    Point targetContentOffsetForEndOfDrag(Point proposed, Point velocity) override;

private:
    friend class CollectionViewLayout;
    using ElementKey = std::pair<std::string, IndexPath>;

    void layoutWasInvalidated();
    void loadCountsIfNeeded() const;
    void prepareLayoutIfNeeded();
    void layoutCells();
    void applyUpdates(std::vector<CollectionViewUpdateItem> updates, std::function<void(bool)> completion);
    void enqueue(const std::shared_ptr<CollectionViewCell>& cell);
    void enqueueSupplementary(const std::string& kind, const std::shared_ptr<CollectionReusableView>& view);
    void enqueueDecoration(const std::string& kind, const std::shared_ptr<CollectionReusableView>& view);
    void unhighlight();
    void selectFromTouch(const IndexPath&);
    void setCellSelected(const IndexPath&, bool selected);

    std::shared_ptr<CollectionViewLayout> m_layout;
    std::weak_ptr<CollectionViewDataSource> m_dataSource;
    std::weak_ptr<CollectionViewDelegate> m_delegate;
    CollectionViewReusePool m_reusePool;
    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> m_visibleCells;
    std::map<ElementKey, std::shared_ptr<CollectionReusableView>> m_visibleSupplementaryViews;
    std::map<ElementKey, std::shared_ptr<CollectionReusableView>> m_visibleDecorationViews;
    mutable std::optional<std::vector<std::size_t>> m_itemCounts;
    std::set<IndexPath> m_selected;
    std::optional<IndexPath> m_touchedItem;
    std::optional<IndexPath> m_highlightedItem;
    std::vector<CollectionViewUpdateItem> m_pendingUpdates;
    std::vector<CollectionViewUpdateItem> m_lastUpdateItems;
    int m_batchDepth { 0 };
    bool m_applyingUpdates { false };
    // A scroll asked for inside a batch: made once the batch's layout is in place, with its slide.
    struct PendingScroll {
        IndexPath indexPath;
        CollectionViewScrollPosition position;
    };
    std::optional<PendingScroll> m_pendingScroll;
    Size m_preparedSize;
    bool m_layoutNeedsPreparing { true };
    bool m_layingOut { false };
    bool m_allowsSelection { true };
    bool m_allowsMultipleSelection { false };
};

}
