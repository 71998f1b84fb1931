/*
 * Keeps returned views in per-key vectors and hands them out again, calling a builder only when
 * the matching vector is empty. Dequeue and enqueue must arrive at the same key for a view to be
 * found again: the identifier travels with the view, while the caller passes the kind each time.
 */
#include "Platform/UI/CollectionViewReusePool.h"

#include "Platform/UI/CollectionViewCell.h"

#include <cassert>

namespace plat {

namespace {

/// The view queued last, prepared for reuse; none when the queue is empty.
template<typename ViewType>
std::shared_ptr<ViewType> takeRecycledView(std::vector<std::shared_ptr<ViewType>>& queue)
{
    if (queue.empty())
        return nullptr;
    // The pointer is moved out before pop_back destroys its slot, so the queue's ownership passes
    // to the caller.
    auto view = std::move(queue.back());
    queue.pop_back();
    view->prepareForReuse();
    return view;
}

}

void CollectionViewReusePool::registerCell(CellBuilder builder, const std::string& reuseIdentifier)
{
    m_cellBuilders[reuseIdentifier] = std::move(builder);
}

void CollectionViewReusePool::registerSupplementaryView(ReusableViewBuilder builder, const std::string& kind, const std::string& reuseIdentifier)
{
    m_supplementaryBuilders[{ kind, reuseIdentifier }] = std::move(builder);
}

std::shared_ptr<CollectionViewCell> CollectionViewReusePool::dequeueCell(const std::string& reuseIdentifier)
{
    if (auto cell = takeRecycledView(m_cellQueues[reuseIdentifier]))
        return cell;
    auto builder = m_cellBuilders.find(reuseIdentifier);
    assert(builder != m_cellBuilders.end() && "no cell registered for this reuse identifier");
    // With assertions compiled out this still covers a missing registration, and it also catches
    // an empty std::function, which would throw when called.
    if (builder == m_cellBuilders.end() || !builder->second)
        return nullptr;
    auto cell = builder->second();
    if (!cell)
        return nullptr;
    // enqueueCell picks the queue by the cell's identifier, so a new cell must carry it before it
    // leaves here.
    cell->m_reuseIdentifier = reuseIdentifier;
    cell->contentView();
    return cell;
}

std::shared_ptr<CollectionReusableView> CollectionViewReusePool::dequeueSupplementaryView(const std::string& kind, const std::string& reuseIdentifier)
{
    if (auto view = takeRecycledView(m_supplementaryQueues[{ kind, reuseIdentifier }]))
        return view;
    auto builder = m_supplementaryBuilders.find({ kind, reuseIdentifier });
    assert(builder != m_supplementaryBuilders.end() && "no supplementary view registered for this kind and reuse identifier");
    if (builder == m_supplementaryBuilders.end() || !builder->second)
        return nullptr;
    auto view = builder->second();
    if (view)
        view->m_reuseIdentifier = reuseIdentifier;
    return view;
}

std::shared_ptr<CollectionReusableView> CollectionViewReusePool::dequeueDecorationView(const std::string& kind, const ReusableViewBuilder& build)
{
    if (auto view = takeRecycledView(m_decorationQueues[kind]))
        return view;
    // Nothing is stamped on a built decoration view, as its queue is found by the kind alone.
    return build ? build() : nullptr;
}

void CollectionViewReusePool::enqueueCell(std::shared_ptr<CollectionViewCell> cell)
{
    // The key is read here, before the move below empties the pointer; the cell must not be null.
    auto& queue = m_cellQueues[cell->reuseIdentifier()];
    queue.push_back(std::move(cell));
}

void CollectionViewReusePool::enqueueSupplementaryView(const std::string& kind, std::shared_ptr<CollectionReusableView> view)
{
    auto& queue = m_supplementaryQueues[{ kind, view->reuseIdentifier() }];
    queue.push_back(std::move(view));
}

void CollectionViewReusePool::enqueueDecorationView(const std::string& kind, std::shared_ptr<CollectionReusableView> view)
{
    m_decorationQueues[kind].push_back(std::move(view));
}

}
