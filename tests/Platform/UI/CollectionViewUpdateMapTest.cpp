/*
 * Checks how a batch of collection view updates maps each item's index path before the batch to
 * its path afterwards. One test walks every old item through maps built from valid batches and
 * compares the destinations as text; the other feeds in batches that contradict their item counts
 * and expects no map at all. Both are table driven and share the small helpers that build paths
 * and updates.
 */
#include "Platform/UI/CollectionViewUpdateMap.h"

#include "Platform/UI/CollectionViewLayout.h"

#include <gtest/gtest.h>

#include <string>

using namespace plat;

namespace {

using UpdateAction = CollectionViewUpdateItem::Action;

IndexPath pathAt(std::size_t section, std::size_t item)
{
    // The fields are named because item comes before section in the initializer, the reverse of
    // this function's parameters.
    return { .item = item, .section = section };
}

// The second value is the path before the batch and the third the path after it, so a deletion has
// no third and an insertion no second.
CollectionViewUpdateItem deleting(IndexPath path) { return { UpdateAction::Delete, path, std::nullopt }; }
CollectionViewUpdateItem inserting(IndexPath path) { return { UpdateAction::Insert, std::nullopt, path }; }
CollectionViewUpdateItem reloading(IndexPath path) { return { UpdateAction::Reload, path, path }; }
CollectionViewUpdateItem moving(IndexPath from, IndexPath to) { return { UpdateAction::Move, from, to }; }

/// A batch and the item counts around it.
struct UpdateBatch {
    const char* name;
    std::vector<std::size_t> countsBefore;
    std::vector<std::size_t> countsAfter;
    std::vector<CollectionViewUpdateItem> updates;
};

std::string describePath(const std::optional<IndexPath>& path)
{
    return path ? std::to_string(path->section) + "." + std::to_string(path->item) : "gone";
}

}

TEST(CollectionViewUpdateMapTest, TheItemsThatStayCloseUpAroundTheChanges)
{
    struct Case {
        UpdateBatch batch;
        /// Where every item before the batch goes, section by section.
        std::vector<std::string> expected;
    };
    // In the last case, section 0 loses items 1 and 5 and gains a new item at 0, so 6 becomes 5
    // and old items 0, 2, 3 and 4 fill places 1 to 4. The moved item takes 1.0, pushing the two
    // old items of section 1 to 1.1 and 1.2.
    const Case cases[] = {
        { { "insertion at the front", { 3 }, { 4 }, { inserting(pathAt(0, 0)) } }, { "0.1", "0.2", "0.3" } },
        { { "deletion in the middle", { 3 }, { 2 }, { deleting(pathAt(0, 1)) } }, { "0.0", "gone", "0.1" } },
        { { "move to the end", { 3 }, { 3 }, { moving(pathAt(0, 0), pathAt(0, 2)) } }, { "0.2", "0.0", "0.1" } },
        { { "reload keeps the place", { 2 }, { 2 }, { reloading(pathAt(0, 1)) } }, { "0.0", "0.1" } },
        { { "empty batch", { 2, 1 }, { 2, 1 }, {} }, { "0.0", "0.1", "1.0" } },
        { { "every kind at once, across sections", { 6, 2 }, { 5, 3 },
              { deleting(pathAt(0, 1)), inserting(pathAt(0, 0)), reloading(pathAt(0, 4)), moving(pathAt(0, 5), pathAt(1, 0)) } },
            { "0.1", "gone", "0.2", "0.3", "0.4", "1.0", "1.1", "1.2" } },
    };
    for (auto& [batch, expected] : cases) {
        SCOPED_TRACE(batch.name);
        auto map = CollectionViewUpdateMap::forBatch(batch.countsBefore, batch.countsAfter, batch.updates);
        // A fatal check, since the map is dereferenced below; a failure ends the test and skips
        // the remaining cases.
        ASSERT_TRUE(map);
        std::vector<std::string> destinations;
        for (std::size_t section = 0; section < batch.countsBefore.size(); ++section) {
            for (std::size_t item = 0; item < batch.countsBefore[section]; ++item)
                destinations.push_back(describePath(map->indexPathAfterUpdate(pathAt(section, item))));
        }
        EXPECT_EQ(destinations, expected);
        // A place that held no item goes nowhere.
        EXPECT_FALSE(map->indexPathAfterUpdate(pathAt(0, batch.countsBefore[0])));
        EXPECT_FALSE(map->indexPathAfterUpdate(pathAt(batch.countsBefore.size(), 0)));
    }
}

TEST(CollectionViewUpdateMapTest, ABatchThatDoesNotFitTheCountsHasNoMap)
{
    // In the duplicate cases the counts add up if the shared place is counted once: deleting 0.1
    // twice takes 3 to 2. Matching totals alone therefore must not be enough to accept a batch.
    const UpdateBatch cases[] = {
        { "a section added", { 2 }, { 2, 0 }, {} },
        { "a count changed without an update", { 2 }, { 3 }, {} },
        { "an insertion the count does not show", { 2 }, { 2 }, { inserting(pathAt(0, 0)) } },
        { "a deletion past the old count", { 2 }, { 1 }, { deleting(pathAt(0, 2)) } },
        { "an insertion past the new count", { 2 }, { 3 }, { inserting(pathAt(0, 3)) } },
        { "an update in a section that is not there", { 2 }, { 2 }, { reloading(pathAt(1, 0)) } },
        { "the same item deleted twice", { 3 }, { 2 }, { deleting(pathAt(0, 1)), deleting(pathAt(0, 1)) } },
        { "the same place inserted twice", { 1 }, { 2 }, { inserting(pathAt(0, 1)), inserting(pathAt(0, 1)) } },
        { "a deleted item moved too", { 3 }, { 3 }, { deleting(pathAt(0, 0)), moving(pathAt(0, 0), pathAt(0, 1)) } },
        { "a move into an inserted place", { 2 }, { 2 }, { inserting(pathAt(0, 0)), moving(pathAt(0, 1), pathAt(0, 0)) } },
        { "a deletion without a place", { 2 }, { 1 }, { { UpdateAction::Delete, std::nullopt, std::nullopt } } },
        { "a move without a destination", { 2 }, { 1 }, { { UpdateAction::Move, pathAt(0, 0), std::nullopt } } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Non-fatal, so the remaining cases still run after a failure.
        EXPECT_FALSE(CollectionViewUpdateMap::forBatch(c.countsBefore, c.countsAfter, c.updates));
    }
}
