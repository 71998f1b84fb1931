#pragma once

#include "Platform/UI/IndexPath.h"

#include <cstddef>
#include <map>
#include <optional>
#include <vector>

namespace plat {

struct CollectionViewUpdateItem;

/// Where each item of a collection view stands after a batch of updates, worked out from the item
/// counts before and after the batch and the updates in it (deletions, reloads and move sources
/// name places before the batch; insertions and move destinations places after it).
///
/// Items not deleted or moved keep their order in their section and fill the places the
/// insertions and moves leave free; a reloaded item keeps its place. A batch that does not fit the
/// counts has no map: the caller cannot tell which item went where and must reload instead.
class CollectionViewUpdateMap {
public:
    /// None when the batch does not fit: the number of sections changes, an index path lies
    /// outside its counts, a place is deleted or moved from twice, or inserted or moved into
    /// twice, or a section's count does not add up.
    static std::optional<CollectionViewUpdateMap> forBatch(const std::vector<std::size_t>& countsBefore, const std::vector<std::size_t>& countsAfter,
        const std::vector<CollectionViewUpdateItem>& updates);

    /// Where the item at `before` stands after the batch; none for an item deleted, or a place
    /// that held no item.
    std::optional<IndexPath> indexPathAfterUpdate(const IndexPath& before) const;

private:
    CollectionViewUpdateMap() = default;

    std::map<IndexPath, IndexPath> m_destinations;
};

}
