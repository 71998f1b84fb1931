/*
 * Pairs the place of each surviving item before a batch with its place after it. forBatch first
 * checks the updates against the counts, noting per section which places are vacated and which are
 * taken, and stores moves directly. It then matches the untouched items, in order, with the places
 * left over; indexPathAfterUpdate only looks up the result.
 */
#include "Platform/UI/CollectionViewUpdateMap.h"

#include "Platform/UI/CollectionViewLayout.h"

#include <set>

namespace plat {

std::optional<CollectionViewUpdateMap> CollectionViewUpdateMap::forBatch(const std::vector<std::size_t>& countsBefore,
    const std::vector<std::size_t>& countsAfter, const std::vector<CollectionViewUpdateItem>& updates)
{
    using Action = CollectionViewUpdateItem::Action;
    if (countsBefore.size() != countsAfter.size())
        return std::nullopt;
    std::vector<std::set<std::size_t>> removed(countsBefore.size()), added(countsAfter.size());
    CollectionViewUpdateMap map;
    for (auto& update : updates) {
        auto before = update.indexPathBeforeUpdate;
        auto after = update.indexPathAfterUpdate;
        if (before && (before->section >= countsBefore.size() || before->item >= countsBefore[before->section]))
            return std::nullopt;
        if (after && (after->section >= countsAfter.size() || after->item >= countsAfter[after->section]))
            return std::nullopt;
        switch (update.action) {
        case Action::Delete:
            // The insertion reports false for a place already in the set, which rejects the batch.
            if (!before || !removed[before->section].insert(before->item).second)
                return std::nullopt;
            break;
        case Action::Insert:
            if (!after || !added[after->section].insert(after->item).second)
                return std::nullopt;
            break;
        case Action::Move:
            if (!before || !after || !removed[before->section].insert(before->item).second || !added[after->section].insert(after->item).second)
                return std::nullopt;
            map.m_destinations[*before] = *after;
            break;
        // A reload joins neither set, so its item is paired below like an untouched one.
        case Action::Reload:
            break;
        }
    }
    for (std::size_t section = 0; section < countsBefore.size(); ++section) {
        // Removed places are distinct and in range, so the unsigned subtraction cannot wrap.
        if (countsBefore[section] - removed[section].size() + added[section].size() != countsAfter[section])
            return std::nullopt;
        std::size_t next = 0;
        for (std::size_t item = 0; item < countsBefore[section]; ++item) {
            if (removed[section].contains(item))
                continue;
            // With four items, item 1 deleted and one inserted at 0, item 0 goes to 1 while items
            // 2 and 3 stay at 2 and 3.
            while (added[section].contains(next))
                ++next;
            map.m_destinations[{ .item = item, .section = section }] = IndexPath { .item = next++, .section = section };
        }
    }
    return map;
}

std::optional<IndexPath> CollectionViewUpdateMap::indexPathAfterUpdate(const IndexPath& before) const
{
    auto destination = m_destinations.find(before);
    if (destination == m_destinations.end())
        return std::nullopt;
    return destination->second;
}

}
