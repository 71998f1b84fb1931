#pragma once

#include "Platform/UI/IndexPath.h"
#include "Platform/UI/ScrollView.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {

class CollectionView;
class CollectionViewCell;
class CollectionViewLayout;
class CollectionViewLayoutAttributes;
struct CollectionViewUpdateItem;

/// Where a collection view's items come from. `cellForItemAtIndexPath` answers a cell dequeued
/// from the collection view (`dequeueReusableCellWithReuseIdentifier`), filled for the item.
class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual std::size_t numberOfSections(CollectionView&) { return 1; }
    virtual std::size_t numberOfItemsInSection(CollectionView&, std::size_t section) = 0;
    virtual std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView&, const IndexPath&) = 0;
};

/// What a collection view tells about its items, besides its scrolling (a collection view's
/// delegate is its scroll view's delegate too).
class CollectionViewDelegate : public ScrollViewDelegate {
public:
    /// A tap on an item: the finger went down and up on the same item without a gesture taking it.
    virtual void didSelectItemAtIndexPath(CollectionView&, const IndexPath&) { }
    /// A cell is about to be shown for an item it was not showing.
    virtual void willDisplayCell(CollectionView&, CollectionViewCell&, const IndexPath&) { }
};

/// A scroll view showing the items of a data source in sections, placed by a layout.
///
/// Cells: each reuse identifier has a registered builder; `dequeueReusableCellWithReuseIdentifier`
/// hands out a recycled cell (after `prepareForReuse`) or builds one. On every layout pass and every
/// scroll step the view asks its layout for the attributes of the items in the visible rectangle,
/// shows a cell for each (asking the data source only for items that had none) and queues the cells
/// of items that left for reuse.
///
/// The item counts are read from the data source on the first layout pass after `reloadData` and
/// kept; `moveItemAtIndexPath` changes them as the data source is expected to have done.
///
/// The data source and the delegate are held weakly. Main thread only.
class CollectionView : public ScrollView {
public:
    using CellBuilder = std::function<std::shared_ptr<CollectionViewCell>()>;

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

    /// `builder` makes a new cell for `reuseIdentifier`; registering again replaces it.
    void registerClass(CellBuilder builder, const std::string& forCellWithReuseIdentifier);
    /// A recycled cell of the identifier, prepared for reuse, or a new one. Asking for an
    /// identifier nothing was registered for is a programming error (none is answered).
    std::shared_ptr<CollectionViewCell> dequeueReusableCellWithReuseIdentifier(const std::string& reuseIdentifier, const IndexPath& forIndexPath);

    /// Forgets every cell and count and asks the data source again on the next layout pass.
    void reloadData();
    std::size_t numberOfSections() const;
    std::size_t numberOfItemsInSection(std::size_t section) const;

    /// Moves one item, as the data source has already done: the counts follow, the cells of the
    /// items in between change places and the layout is told of the update and invalidated.
    void moveItemAtIndexPath(const IndexPath& from, const IndexPath& toIndexPath);

    /// The cells on screen, in index-path order.
    std::vector<std::shared_ptr<CollectionViewCell>> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleItems() const;
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(const IndexPath&) const;
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell&) const;
    /// The item whose frame holds `point` (content coordinates), the topmost when several do.
    std::optional<IndexPath> indexPathForItemAtPoint(Point point);
    std::shared_ptr<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const IndexPath&);

    void layoutSubviews() override;
    void touchesBegan(const std::vector<std::shared_ptr<Touch>>&) override;
    void touchesEnded(const std::vector<std::shared_ptr<Touch>>&) override;
    void touchesCancelled(const std::vector<std::shared_ptr<Touch>>&) override;

protected:
    void contentOffsetWillChange(Point newOffset) override;
    void didScroll() override;

private:
    friend class CollectionViewLayout;
    void layoutWasInvalidated();
    void loadCountsIfNeeded() const;
    void prepareLayoutIfNeeded();
    void layoutCells();
    void enqueue(const std::shared_ptr<CollectionViewCell>& cell);

    std::shared_ptr<CollectionViewLayout> m_layout;
    std::weak_ptr<CollectionViewDataSource> m_dataSource;
    std::weak_ptr<CollectionViewDelegate> m_delegate;
    std::map<std::string, CellBuilder> m_builders;
    std::map<std::string, std::vector<std::shared_ptr<CollectionViewCell>>> m_reuseQueues;
    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> m_visibleCells;
    mutable std::optional<std::vector<std::size_t>> m_itemCounts;
    std::optional<IndexPath> m_touchedItem;
    Size m_preparedSize;
    bool m_layoutNeedsPreparing { true };
    bool m_layingOut { false };
};

}
