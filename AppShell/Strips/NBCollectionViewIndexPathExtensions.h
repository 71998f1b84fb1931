#pragma once

#include "Platform/UI/IndexPath.h"

#include <cstddef>
#include <optional>

namespace plat {
class CollectionView;
}

// A collection view's items across all its sections, taken as one flat sequence.

/// The index path of the item at `flatIndex` in the flat sequence; none past the last item.
std::optional<plat::IndexPath> nb_indexPathForFlatIndex(const plat::CollectionView& collectionView, std::size_t flatIndex);
/// The position of the item at `indexPath` in the flat sequence: the items of the sections before
/// it plus its item number. None for no index path.
std::optional<std::size_t> nb_flatIndexForIndexPath(const plat::CollectionView& collectionView, const std::optional<plat::IndexPath>& indexPath);
/// Whether the collection view has no sections, or none with items.
bool nb_isEmpty(const plat::CollectionView& collectionView);
