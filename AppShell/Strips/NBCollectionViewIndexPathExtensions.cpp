/*
 * Converts between an index path and a position in one flat sequence by walking the sections in
 * order and adding up their item counts. For existing items the two conversions undo each other.
 */
#include "AppShell/Strips/NBCollectionViewIndexPathExtensions.h"

#include "Platform/UI/CollectionView.h"

std::optional<plat::IndexPath> nb_indexPathForFlatIndex(const plat::CollectionView& collectionView, std::size_t flatIndex)
{
    std::size_t remaining = flatIndex;
    std::size_t sections = collectionView.numberOfSections();
    for (std::size_t section = 0; section < sections; ++section) {
        std::size_t count = collectionView.numberOfItemsInSection(section);
        if (remaining < count)
            return plat::IndexPath { .item = remaining, .section = section };
        // With sections of 3, 0 and 4 items, flat index 5 leaves 2 here, passes the empty section
        // and ends as item 2 of section 2.
        remaining -= count;
    }
    return std::nullopt;
}

std::optional<std::size_t> nb_flatIndexForIndexPath(const plat::CollectionView& collectionView, const std::optional<plat::IndexPath>& indexPath)
{
    if (!indexPath)
        return std::nullopt;
    // Not checked against its section's item count.
    std::size_t flat = indexPath->item;
    for (std::size_t section = 0; section < indexPath->section; ++section)
        flat += collectionView.numberOfItemsInSection(section);
    return flat;
}

bool nb_isEmpty(const plat::CollectionView& collectionView)
{
    std::size_t sections = collectionView.numberOfSections();
    for (std::size_t section = 0; section < sections; ++section) {
        if (collectionView.numberOfItemsInSection(section) > 0)
            return false;
    }
    return true;
}
