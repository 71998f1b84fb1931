/*
 * Checks the conversion between an index path and one flat index that counts the items of all
 * sections in a row, and a test for a view with no items. The collection view is set up from a
 * plain list of section sizes, and just those sizes matter to the functions tested. The tables
 * concentrate on section borders, empty sections and indexes past the end.
 */
#include "AppShell/Strips/NBCollectionViewIndexPathExtensions.h"

#include "Platform/UI/CollectionView.h"
#include "Platform/UI/CollectionViewFlowLayout.h"

#include <gtest/gtest.h>

#include <string>

using plat::IndexPath;

namespace {

// Gives back the sizes it was handed. It has no cells to offer, since the functions tested need
// counts alone.
struct SectionCounts : plat::CollectionViewDataSource {
    std::vector<std::size_t> counts;
    std::size_t numberOfSections(plat::CollectionView&) override { return counts.size(); }
    std::size_t numberOfItemsInSection(plat::CollectionView&, std::size_t section) override { return counts[section]; }
    std::shared_ptr<plat::CollectionViewCell> cellForItemAtIndexPath(plat::CollectionView&, const IndexPath&) override { return nullptr; }
};

/// A collection view over sections of the given sizes; the data source lives as long as the view.
struct Sections {
    std::shared_ptr<SectionCounts> dataSource = std::make_shared<SectionCounts>();
    std::shared_ptr<plat::CollectionView> view = plat::CollectionView::create({ 0, 0, 320, 100 }, plat::CollectionViewFlowLayout::create());
    explicit Sections(std::vector<std::size_t> counts)
    {
        dataSource->counts = std::move(counts);
        view->setDataSource(dataSource);
    }
};

// Names a failing case by its section sizes, for example "[ 3 2 ]".
std::string describe(const std::vector<std::size_t>& counts)
{
    std::string text = "[";
    for (auto count : counts)
        text += " " + std::to_string(count);
    return text + " ]";
}

}

// The suite has the same name as the one in NBStripCategoriesTest.cpp, so test names must differ
// between the two files if they are linked into one program.
TEST(NBStripCategoriesTest, IndexPathForFlatIndexWalksTheSections)
{
    struct Case {
        std::vector<std::size_t> counts;
        std::size_t flat;
        std::optional<IndexPath> expected;
    };
    // The walk takes each section's size off the index until the rest fits. In { 2, 0, 1 }, index
    // 2 leaves 0 after the first section; the empty section cannot hold item 0, so the answer is
    // item 0 of section 2.
    const Case cases[] = {
        { { 3, 2 }, 0, IndexPath { .item = 0, .section = 0 } },
        { { 3, 2 }, 2, IndexPath { .item = 2, .section = 0 } },
        { { 3, 2 }, 3, IndexPath { .item = 0, .section = 1 } },
        { { 3, 2 }, 4, IndexPath { .item = 1, .section = 1 } },
        { { 3, 2 }, 5, std::nullopt }, // one past the last item
        { { 0, 0, 2 }, 1, IndexPath { .item = 1, .section = 2 } }, // empty sections are stepped over
        { { 2, 0, 1 }, 2, IndexPath { .item = 0, .section = 2 } },
        { {}, 0, std::nullopt },
        { { 0 }, 0, std::nullopt },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(describe(c.counts) + " at " + std::to_string(c.flat));
        Sections sections(c.counts);
        EXPECT_EQ(nb_indexPathForFlatIndex(*sections.view, c.flat), c.expected);
    }
}

TEST(NBStripCategoriesTest, IndexPathToFlatIndexCountsTheSectionsBefore)
{
    struct Case {
        std::vector<std::size_t> counts;
        std::optional<IndexPath> path;
        std::optional<std::size_t> expected;
    };
    // The sizes of the earlier sections are added to the item: in { 2, 0, 4 }, item 3 of section 2
    // gives 2 + 0 + 3 = 5. No path gives no index.
    const Case cases[] = {
        { { 3, 2 }, IndexPath { .item = 0, .section = 0 }, 0 },
        { { 3, 2 }, IndexPath { .item = 1, .section = 1 }, 4 },
        { { 2, 0, 4 }, IndexPath { .item = 3, .section = 2 }, 5 },
        { { 3, 2 }, std::nullopt, std::nullopt },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(describe(c.counts));
        Sections sections(c.counts);
        EXPECT_EQ(nb_flatIndexForIndexPath(*sections.view, c.path), c.expected);
        // The two walks undo each other.
        if (c.expected) {
            EXPECT_EQ(nb_indexPathForFlatIndex(*sections.view, *c.expected), c.path);
        }
    }
}

TEST(NBStripCategoriesTest, IndexPathIsEmptyWhenNoSectionHasItems)
{
    struct Case {
        std::vector<std::size_t> counts;
        bool empty;
    };
    // Having sections is not enough: { 0, 0 } is as empty as no sections at all, while one item in
    // the last section is enough to make the view non-empty.
    const Case cases[] = { { {}, true }, { { 0, 0 }, true }, { { 0, 1 }, false }, { { 4 }, false } };
    for (auto& c : cases) {
        SCOPED_TRACE(describe(c.counts));
        Sections sections(c.counts);
        EXPECT_EQ(nb_isEmpty(*sections.view), c.empty);
    }
}
