/*
 * Ties a bar's height to one constraint and checks that a changed constant marks the container for
 * layout, that an equal one does not, and that the constraint outlives the views it names.
 */
#include "Platform/UI/LayoutConstraint.h"

#include "Platform/UI/View.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

TEST(LayoutConstraintTest, HoldsItsNumbersAndAsksForLayoutWhenTheConstantChanges)
{
    auto container = View::create({ 0, 0, 320, 568 });
    auto bar = View::create({ 0, 0, 320, 0 });
    container->addSubview(bar);
    // Clears the request left by adding the bar, so the flag read later comes from the constant.
    container->layoutIfNeeded();

    auto height = LayoutConstraint::create({ .firstItem = bar, .firstAttribute = LayoutAttribute::Height, .constant = 0, .identifier = "barHeight" });
    EXPECT_EQ(height->firstItem(), bar);
    EXPECT_EQ(height->secondItem(), nullptr);
    EXPECT_EQ(height->relation(), LayoutRelation::Equal);
    EXPECT_EQ(height->multiplier(), 1);
    EXPECT_EQ(height->priority(), layoutPriority::Required);
    EXPECT_EQ(height->identifier(), "barHeight");

    height->setConstant(20);
    EXPECT_EQ(height->constant(), 20);
    EXPECT_TRUE(container->needsLayout());
    container->layoutIfNeeded();
    height->setConstant(20); // the same value: nothing to lay out
    EXPECT_FALSE(container->needsLayout());

    // The items are only described: the constraint keeps neither alive.
    container.reset();
    bar.reset();
    EXPECT_EQ(height->firstItem(), nullptr);
    // With both items gone there is no view to notify, but the number must still be stored.
    height->setConstant(18);
    EXPECT_EQ(height->constant(), 18);
}

}
