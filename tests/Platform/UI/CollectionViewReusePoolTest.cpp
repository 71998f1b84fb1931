/*
 * Checks that the pool hands waiting views out again before it builds new ones. Each test
 * registers or passes a builder that makes counting views, queues some views and compares the
 * pointers that come back. Cells are kept by identifier, supplementary views by kind and
 * identifier, and decoration views by kind alone, with the builder given at each request.
 */
#include "Platform/UI/CollectionViewReusePool.h"

#include "Platform/UI/CollectionViewCell.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

/// Counts how often it was handed out again.
struct PooledCell : CollectionViewCell {
    int reuses { 0 };
    void prepareForReuse() override { ++reuses; }
};

// The same counter for the two other sorts of view, which are not cells.
struct PooledView : CollectionReusableView {
    int reuses { 0 };
    void prepareForReuse() override { ++reuses; }
};

}

// Two cells go out, are queued and come back in reverse order, after which the pool is empty
// again.
TEST(CollectionViewReusePoolTest, ACellComesBackLastQueuedFirstElseIsBuiltForItsIdentifier)
{
    CollectionViewReusePool pool;
    int built = 0;
    pool.registerCell([&] {
        ++built;
        return std::make_shared<PooledCell>();
    },
        "day");

    // The cast holds because the registered builder makes this type.
    auto first = std::static_pointer_cast<PooledCell>(pool.dequeueCell("day"));
    auto second = std::static_pointer_cast<PooledCell>(pool.dequeueCell("day"));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(built, 2);
    EXPECT_EQ(first->reuseIdentifier(), "day");
    EXPECT_EQ(first->contentView()->superview(), first);
    // A newly built cell is not prepared for reuse; one round trip through the pool does so once.
    EXPECT_EQ(first->reuses, 0);

    pool.enqueueCell(first);
    pool.enqueueCell(second);
    // The cell queued last comes back first.
    EXPECT_EQ(pool.dequeueCell("day"), second);
    EXPECT_EQ(pool.dequeueCell("day"), first);
    EXPECT_EQ(first->reuses, 1);
    EXPECT_EQ(second->reuses, 1);
    EXPECT_EQ(built, 2);
    // Both cells are out again, so this third request has to build.
    pool.dequeueCell("day");
    EXPECT_EQ(built, 3);
}

// Queues one view under header and title, then asks for it by the right pair and by pairs that
// differ in one part.
TEST(CollectionViewReusePoolTest, ASupplementaryViewWaitsForItsOwnKindAndIdentifier)
{
    struct Case {
        const char* kind;
        const char* reuseIdentifier;
        bool recycled;
    };
    const Case cases[] = {
        { "header", "title", true },
        { "footer", "title", false },
        { "header", "subtitle", false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.reuseIdentifier);
        // A new pool for each case, so that a view recycled in one cannot affect another.
        CollectionViewReusePool pool;
        // All four pairs are registered, so a request that finds nothing waiting still gets a new
        // view and not null.
        for (auto kind : { "header", "footer" }) {
            for (auto identifier : { "title", "subtitle" })
                pool.registerSupplementaryView([] { return std::make_shared<PooledView>(); }, kind, identifier);
        }
        auto queued = pool.dequeueSupplementaryView("header", "title");
        ASSERT_TRUE(queued);
        pool.enqueueSupplementaryView("header", queued);

        auto view = pool.dequeueSupplementaryView(c.kind, c.reuseIdentifier);
        ASSERT_TRUE(view);
        // Pointer equality tells a recycled view from a new one.
        EXPECT_EQ(view == queued, c.recycled);
        EXPECT_EQ(view->reuseIdentifier(), c.reuseIdentifier);
    }
}

TEST(CollectionViewReusePoolTest, ADecorationViewIsBuiltOnlyWhenNoneOfItsKindWaits)
{
    CollectionViewReusePool pool;
    int built = 0;
    // Passed with each request instead of being registered. The counter shows when the pool really
    // calls it.
    auto build = [&]() -> std::shared_ptr<CollectionReusableView> {
        ++built;
        return std::make_shared<PooledView>();
    };
    auto indicator = std::static_pointer_cast<PooledView>(pool.dequeueDecorationView("indicator", build));
    ASSERT_TRUE(indicator);
    EXPECT_EQ(built, 1);
    // Decoration views are found by kind, so they carry no identifier.
    EXPECT_TRUE(indicator->reuseIdentifier().empty());

    pool.enqueueDecorationView("indicator", indicator);
    EXPECT_EQ(pool.dequeueDecorationView("indicator", build), indicator);
    EXPECT_EQ(indicator->reuses, 1);
    EXPECT_EQ(built, 1);

    pool.enqueueDecorationView("indicator", indicator);
    // A view of another kind waits in the pool but must not be given out for this one.
    EXPECT_NE(pool.dequeueDecorationView("shadow", build), indicator);
    EXPECT_EQ(built, 2);
    // Nothing of this kind waits and the builder is empty, so the result is null.
    EXPECT_FALSE(pool.dequeueDecorationView("shadow", {}));
}
