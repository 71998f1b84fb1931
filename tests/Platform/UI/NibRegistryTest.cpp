/*
 * Registers a builder under a nib name and checks what loading gives back: new objects on every
 * load, outlets set before the objects wake, and an error for an unknown name. The builder
 * receives the Nib, through which it reaches the owner and lists the objects it made.
 */
#include "Platform/UI/NibRegistry.h"

#include "Platform/UI/View.h"
#include "Platform/UI/ViewController.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

// A nib's view that checks its outlets when it wakes.
class Cell : public View, public NibAwakable {
public:
    using View::View;
    void awakeFromNib() override
    {
        ++awakenings;
        // Noted at the moment of waking, since a look at the label after loading could not tell
        // which came first.
        labelWasSetWhenAwoken = label != nullptr;
    }
    std::shared_ptr<View> label;
    int awakenings { 0 };
    bool labelWasSetWhenAwoken { false };
};

class Owner : public ViewController {
public:
    void awakeFromNib() override { ++awakenings; }
    std::shared_ptr<Cell> cellOutlet;
    int awakenings { 0 };
};

class NibRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        NibRegistry::registerNib("NBTestCell", [](Nib& nib) {
            auto cell = std::make_shared<Cell>(Rect(0, 0, 56, 97));
            auto footer = View::create({ 0, 97, 56, 20 });
            cell->label = View::create({ 4, 4, 48, 20 });
            cell->addSubview(cell->label);
            // A nib may be loaded without an owner, and then there is no outlet to set.
            if (auto owner = nib.owner<Owner>())
                owner->cellOutlet = cell;
            nib.addTopLevelObject(cell);
            nib.addTopLevelObject(footer);
            nib.addObject(cell); // listed twice, woken once
        });
    }
};

TEST_F(NibRegistryTest, LoadBuildsNewObjectsAndWakesThemAfterTheOutletsAreSet)
{
    auto owner = std::make_shared<Owner>();
    auto nib = NibRegistry::load("NBTestCell", owner);
    ASSERT_TRUE(nib);
    auto cell = nib->firstTopLevelObject<Cell>();
    ASSERT_TRUE(cell);
    EXPECT_EQ(owner->cellOutlet, cell);
    EXPECT_EQ(cell->awakenings, 1);
    EXPECT_TRUE(cell->labelWasSetWhenAwoken);
    EXPECT_EQ(owner->awakenings, 0); // the nib did not make its owner

    EXPECT_EQ(nib->topLevelObjects().size(), 2u);
    EXPECT_EQ(nib->lastTopLevelObject<View>()->frame(), Rect(0, 97, 56, 20));
    // The last object is tested against the class, not searched for: the footer is last, so the
    // cell before it is not returned.
    EXPECT_EQ(nib->lastTopLevelObject<Cell>(), nullptr); // not that class
    EXPECT_EQ(nib->firstTopLevelObject<ViewController>(), nullptr);

    auto again = NibRegistry::load("NBTestCell");
    ASSERT_TRUE(again);
    EXPECT_NE(again->firstTopLevelObject<Cell>(), cell);
    EXPECT_EQ(owner->cellOutlet, cell); // no owner this time
}

TEST_F(NibRegistryTest, UnknownNibIsAnError)
{
    Error error;
    // The name lacks its final "l"; a near match must not load, and the error must quote the name
    // asked for.
    EXPECT_FALSE(NibRegistry::load("NBTestCel", {}, &error));
    EXPECT_EQ(error.domain, NibRegistry::ErrorDomain);
    EXPECT_EQ(error.code, NibRegistry::UnknownNib);
    EXPECT_NE(error.localizedDescription().find("\"NBTestCel\""), std::string::npos);
    EXPECT_TRUE(NibRegistry::hasNib("NBTestCell"));
    EXPECT_FALSE(NibRegistry::hasNib("NBTestCel"));
}

}
