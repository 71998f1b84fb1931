#include "Platform/UI/CollectionView.h"

#include "Platform/UI/CollectionViewCell.h"
#include "Platform/UI/CollectionViewLayout.h"
#include "Platform/UI/CollectionViewLayoutAttributes.h"
#include "Platform/UI/Touch.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace plat {

namespace {

/// Where an item at `path` ends up when the item at `from` moves to `to`.
IndexPath afterMove(const IndexPath& path, const IndexPath& from, const IndexPath& to)
{
    if (path == from)
        return to;
    IndexPath moved = path;
    if (moved.section == from.section && moved.item > from.item)
        --moved.item;
    if (moved.section == to.section && moved.item >= to.item)
        ++moved.item;
    return moved;
}

/// How long the items take to slide to their new places after a move.
constexpr TimeInterval moveDuration = 0.25;

}

std::shared_ptr<CollectionView> CollectionView::create(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout)
{
    auto view = std::make_shared<CollectionView>(frame, nullptr);
    view->setCollectionViewLayout(std::move(layout));
    return view;
}

CollectionView::CollectionView(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout)
    : ScrollView(frame)
    , m_layout(std::move(layout))
{
    // A layout given here cannot know the view yet (it is not owned during construction); the
    // first layout pass attaches it.
}

CollectionView::~CollectionView() = default;

void CollectionView::setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout)
{
    if (layout == m_layout && (!layout || layout->collectionView().get() == this))
        return;
    auto keep = shared_from_this();
    if (m_layout && m_layout->collectionView().get() == this) {
        m_layout->willDetachFromCollectionView(*this);
        m_layout->m_collectionView.reset();
    }
    m_layout = std::move(layout);
    if (m_layout) {
        if (auto previous = m_layout->collectionView(); previous && previous.get() != this)
            previous->setCollectionViewLayout(nullptr);
        m_layout->m_collectionView = std::static_pointer_cast<CollectionView>(shared_from_this());
        m_layout->didAttachToCollectionView(*this);
    }
    layoutWasInvalidated();
}

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource)
{
    m_dataSource = std::move(dataSource);
    reloadData();
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> delegate)
{
    m_delegate = delegate;
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
}

void CollectionView::registerClass(CellBuilder builder, const std::string& forCellWithReuseIdentifier)
{
    m_builders[forCellWithReuseIdentifier] = std::move(builder);
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCellWithReuseIdentifier(const std::string& reuseIdentifier, const IndexPath&)
{
    auto& queue = m_reuseQueues[reuseIdentifier];
    if (!queue.empty()) {
        auto cell = std::move(queue.back());
        queue.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    auto builder = m_builders.find(reuseIdentifier);
    assert(builder != m_builders.end() && "no cell registered for this reuse identifier");
    if (builder == m_builders.end() || !builder->second)
        return nullptr;
    auto cell = builder->second();
    if (!cell)
        return nullptr;
    cell->m_reuseIdentifier = reuseIdentifier;
    cell->contentView();
    return cell;
}

void CollectionView::reloadData()
{
    for (auto& [path, cell] : std::map(m_visibleCells))
        enqueue(cell);
    m_visibleCells.clear();
    m_itemCounts.reset();
    layoutWasInvalidated();
}

void CollectionView::loadCountsIfNeeded() const
{
    if (m_itemCounts)
        return;
    m_itemCounts.emplace();
    auto dataSource = m_dataSource.lock();
    if (!dataSource)
        return;
    // Reading the counts does not change what the view shows; the data source is handed the view
    // as it is everywhere else.
    auto& self = const_cast<CollectionView&>(*this);
    std::size_t sections = dataSource->numberOfSections(self);
    for (std::size_t section = 0; section < sections; ++section)
        m_itemCounts->push_back(dataSource->numberOfItemsInSection(self, section));
}

std::size_t CollectionView::numberOfSections() const
{
    loadCountsIfNeeded();
    return m_itemCounts->size();
}

std::size_t CollectionView::numberOfItemsInSection(std::size_t section) const
{
    loadCountsIfNeeded();
    return section < m_itemCounts->size() ? (*m_itemCounts)[section] : 0;
}

void CollectionView::moveItemAtIndexPath(const IndexPath& from, const IndexPath& toIndexPath)
{
    loadCountsIfNeeded();
    auto& counts = *m_itemCounts;
    if (from == toIndexPath || from.section >= counts.size() || toIndexPath.section >= counts.size()
        || from.item >= counts[from.section])
        return;
    auto keep = shared_from_this();
    --counts[from.section];
    ++counts[toIndexPath.section];

    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> moved;
    for (auto& [path, cell] : m_visibleCells)
        moved[afterMove(path, from, toIndexPath)] = cell;
    m_visibleCells = std::move(moved);

    std::vector<CollectionViewUpdateItem> updates { { CollectionViewUpdateItem::Action::Move, from, toIndexPath } };
    if (m_layout)
        m_layout->prepareForCollectionViewUpdates(updates);
    m_layoutNeedsPreparing = true;
    View::animate(moveDuration, [this] { layoutCells(); });
    if (m_layout)
        m_layout->finalizeCollectionViewUpdates();
}

void CollectionView::layoutWasInvalidated()
{
    m_layoutNeedsPreparing = true;
    setNeedsLayout();
}

void CollectionView::prepareLayoutIfNeeded()
{
    loadCountsIfNeeded();
    if (!m_layout)
        return;
    if (m_layout->collectionView().get() != this)
        setCollectionViewLayout(m_layout);
    if (!m_layoutNeedsPreparing)
        return;
    m_layoutNeedsPreparing = false;
    m_preparedSize = bounds().size;
    m_layout->prepareLayout();
    setContentSize(m_layout->collectionViewContentSize());
}

void CollectionView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    if (bounds().size != m_preparedSize)
        m_layoutNeedsPreparing = true;
    layoutCells();
}

void CollectionView::contentOffsetWillChange(Point newOffset)
{
    if (m_layout && m_layout->shouldInvalidateLayoutForBoundsChange({ newOffset, bounds().size }))
        m_layoutNeedsPreparing = true;
}

void CollectionView::didScroll()
{
    // Cells follow every step at once, so whoever hears of the scroll sees them in place.
    layoutCells();
}

void CollectionView::enqueue(const std::shared_ptr<CollectionViewCell>& cell)
{
    cell->removeFromSuperview();
    m_reuseQueues[cell->reuseIdentifier()].push_back(cell);
}

void CollectionView::layoutCells()
{
    if (m_layingOut)
        return;
    auto keep = shared_from_this();
    m_layingOut = true;
    prepareLayoutIfNeeded();

    std::map<IndexPath, std::shared_ptr<CollectionViewLayoutAttributes>> wanted;
    if (m_layout) {
        for (auto& attributes : m_layout->layoutAttributesForElementsInRect(bounds())) {
            if (!attributes)
                continue;
            const IndexPath& path = attributes->indexPath();
            if (path.section < m_itemCounts->size() && path.item < (*m_itemCounts)[path.section])
                wanted.emplace(path, attributes);
        }
    }

    for (auto it = m_visibleCells.begin(); it != m_visibleCells.end();) {
        if (wanted.contains(it->first)) {
            ++it;
            continue;
        }
        enqueue(it->second);
        it = m_visibleCells.erase(it);
    }

    auto dataSource = m_dataSource.lock();
    auto delegate = m_delegate.lock();
    auto apply = [](CollectionViewCell& cell, const CollectionViewLayoutAttributes& attributes) {
        cell.setBounds({ {}, attributes.size() });
        cell.setCenter(attributes.center());
        cell.setTransform(attributes.transform());
        cell.setAlpha(attributes.alpha());
        cell.setHidden(attributes.isHidden());
        cell.applyLayoutAttributes(attributes);
    };
    bool stacked = false;
    for (auto& [path, attributes] : wanted) {
        stacked = stacked || attributes->zIndex() != 0;
        if (auto existing = m_visibleCells.find(path); existing != m_visibleCells.end()) {
            apply(*existing->second, *attributes);
            continue;
        }
        if (!dataSource)
            continue;
        auto cell = dataSource->cellForItemAtIndexPath(*this, path);
        if (!cell)
            continue;
        // clang before 16 cannot capture a structured binding in a lambda; capture a named reference.
        const auto& cellAttributes = *attributes;
        View::performWithoutAnimation([&] { apply(*cell, cellAttributes); });
        // New cells go under everything else the view holds (a dragged item's image).
        if (cell->superview().get() != this)
            insertSubview(cell, 0);
        m_visibleCells[path] = cell;
        if (delegate)
            delegate->willDisplayCell(*this, *cell, path);
    }

    if (stacked) {
        std::vector<std::pair<std::shared_ptr<CollectionViewLayoutAttributes>, std::shared_ptr<CollectionViewCell>>> order;
        for (auto& [path, cell] : m_visibleCells)
            order.emplace_back(wanted[path], cell);
        std::stable_sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first->zIndex() > b.first->zIndex(); });
        for (auto& [attributes, cell] : order)
            sendSubviewToBack(*cell);
    }
    m_layingOut = false;
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() const
{
    std::vector<std::shared_ptr<CollectionViewCell>> cells;
    for (auto& [path, cell] : m_visibleCells)
        cells.push_back(cell);
    return cells;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() const
{
    std::vector<IndexPath> paths;
    for (auto& [path, cell] : m_visibleCells)
        paths.push_back(path);
    return paths;
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(const IndexPath& path) const
{
    auto it = m_visibleCells.find(path);
    return it == m_visibleCells.end() ? nullptr : it->second;
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell) const
{
    for (auto& [path, visible] : m_visibleCells) {
        if (visible.get() == &cell)
            return path;
    }
    return std::nullopt;
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(Point point)
{
    if (!m_layout)
        return std::nullopt;
    prepareLayoutIfNeeded();
    std::shared_ptr<CollectionViewLayoutAttributes> best;
    for (auto& attributes : m_layout->layoutAttributesForElementsInRect({ point.x - 0.5, point.y - 0.5, 1, 1 })) {
        if (!attributes || !attributes->frame().contains(point))
            continue;
        if (!best || attributes->zIndex() >= best->zIndex())
            best = attributes;
    }
    if (!best)
        return std::nullopt;
    return best->indexPath();
}

std::shared_ptr<CollectionViewLayoutAttributes> CollectionView::layoutAttributesForItemAtIndexPath(const IndexPath& path)
{
    if (!m_layout)
        return nullptr;
    prepareLayoutIfNeeded();
    return m_layout->layoutAttributesForItemAtIndexPath(path);
}

void CollectionView::touchesBegan(const std::vector<std::shared_ptr<Touch>>& touches)
{
    m_touchedItem.reset();
    if (touches.size() == 1)
        m_touchedItem = indexPathForItemAtPoint(touches.front()->locationInView(this));
    ScrollView::touchesBegan(touches);
}

void CollectionView::touchesEnded(const std::vector<std::shared_ptr<Touch>>& touches)
{
    auto touched = std::exchange(m_touchedItem, std::nullopt);
    if (touched && touches.size() == 1 && indexPathForItemAtPoint(touches.front()->locationInView(this)) == touched) {
        auto keep = shared_from_this();
        if (auto delegate = m_delegate.lock())
            delegate->didSelectItemAtIndexPath(*this, *touched);
    }
    ScrollView::touchesEnded(touches);
}

void CollectionView::touchesCancelled(const std::vector<std::shared_ptr<Touch>>& touches)
{
    m_touchedItem.reset();
    ScrollView::touchesCancelled(touches);
}

}
