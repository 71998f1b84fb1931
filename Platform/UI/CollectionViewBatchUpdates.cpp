// CollectionView's updates, apart from the rest of the view: how single updates join a batch, and
// how a batch is applied at once to the counts, the cells on screen and the selection before the
// cells slide to their new places.

#include "Platform/UI/CollectionView.h"

#include "Platform/Foundation/Log.h"
#include "Platform/UI/CollectionViewCell.h"
#include "Platform/UI/CollectionViewLayout.h"
#include "Platform/UI/CollectionViewUpdateMap.h"

#include <utility>

namespace plat {

namespace {

using Action = CollectionViewUpdateItem::Action;

}

void CollectionView::insertItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths)
{
    performBatchUpdates([&] {
        for (auto& path : indexPaths)
            m_pendingUpdates.push_back({ Action::Insert, std::nullopt, path });
    });
}

void CollectionView::deleteItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths)
{
    performBatchUpdates([&] {
        for (auto& path : indexPaths)
            m_pendingUpdates.push_back({ Action::Delete, path, std::nullopt });
    });
}

void CollectionView::reloadItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths)
{
    performBatchUpdates([&] {
        for (auto& path : indexPaths)
            m_pendingUpdates.push_back({ Action::Reload, path, path });
    });
}

void CollectionView::moveItemAtIndexPath(const IndexPath& from, const IndexPath& toIndexPath)
{
    if (from == toIndexPath)
        return;
    performBatchUpdates([&] { m_pendingUpdates.push_back({ Action::Move, from, toIndexPath }); });
}

void CollectionView::performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion)
{
    // The counts before the batch, read before the block changes the model. Counts not read yet
    // are read after it: the next layout pass shows the new model as it is.
    bool hadCounts = m_itemCounts.has_value();
    ++m_batchDepth;
    if (updates)
        updates();
    if (--m_batchDepth > 0) {
        // An inner batch is applied with the outer one.
        if (completion)
            completion(true);
        return;
    }
    auto batch = std::exchange(m_pendingUpdates, {});
    if (!hadCounts) {
        layoutWasInvalidated();
        if (auto scroll = std::exchange(m_pendingScroll, std::nullopt)) {
            layoutIfNeeded();
            scrollToItemAtIndexPath(scroll->indexPath, scroll->position, false);
        }
        if (completion)
            completion(true);
        return;
    }
    applyUpdates(std::move(batch), std::move(completion));
}

void CollectionView::applyUpdates(std::vector<CollectionViewUpdateItem> updates, std::function<void(bool)> completion)
{
    auto keep = shared_from_this();
    auto oldCounts = *m_itemCounts;
    m_itemCounts.reset();
    loadCountsIfNeeded();
    auto mapping = CollectionViewUpdateMap::forBatch(oldCounts, *m_itemCounts, updates);
    if (!mapping) {
        log::warning("collection view: the updates do not match the data source's counts; reloading");
        m_pendingScroll.reset();
        reloadData();
        if (completion)
            completion(false);
        return;
    }
    unhighlight();
    std::set<IndexPath> reloaded;
    for (auto& update : updates) {
        if (update.action == Action::Reload && update.indexPathBeforeUpdate)
            reloaded.insert(*update.indexPathBeforeUpdate);
    }

    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> cells;
    for (auto& [path, cell] : m_visibleCells) {
        auto to = mapping->indexPathAfterUpdate(path);
        if (!to || reloaded.contains(path)) {
            cell->removeFromSuperview();
            if (cell->isSelected())
                cell->setSelected(false);
            m_reusePool.enqueueCell(cell);
            continue;
        }
        cells[*to] = cell;
    }
    m_visibleCells = std::move(cells);
    std::set<IndexPath> selected;
    for (auto& path : m_selected) {
        if (auto to = mapping->indexPathAfterUpdate(path))
            selected.insert(*to);
    }
    m_selected = std::move(selected);
    // Supplementary views are asked for again in their new places.
    for (auto& [key, view] : std::map(m_visibleSupplementaryViews))
        enqueueSupplementary(key.first, view);
    m_visibleSupplementaryViews.clear();

    m_lastUpdateItems = updates;
    if (m_layout)
        m_layout->prepareForCollectionViewUpdates(updates);
    m_layoutNeedsPreparing = true;
    m_applyingUpdates = true;
    View::animate(updateAnimationDuration, [this] {
        layoutCells();
        // The scroll the batch asked for, to the item's new place, sliding with the cells.
        if (auto scroll = std::exchange(m_pendingScroll, std::nullopt)) {
            scrollToItemAtIndexPath(scroll->indexPath, scroll->position, false);
            layoutCells();
        }
    }, std::move(completion));
    m_applyingUpdates = false;
    if (m_layout)
        m_layout->finalizeCollectionViewUpdates();
}

}
