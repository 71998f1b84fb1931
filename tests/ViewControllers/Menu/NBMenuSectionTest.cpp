/*
 * Feeds property-list dictionaries straight into the menu item and section models and checks what
 * they report. The constructor takes the whole dictionary and the tests only read afterwards, so
 * there is no order of calls to keep. Missing texts and lists come back as empty optionals,
 * distinct from an empty list, while flags fall back to false and heights to 0. A section builds
 * its items from the dictionaries nested in it.
 */
#include "ViewControllers/Menu/NBMenuItem.h"
#include "ViewControllers/Menu/NBMenuSection.h"

#include <gtest/gtest.h>

namespace {

using Dictionary = plat::PropertyList::Dictionary;
using Array = plat::PropertyList::Array;

// The fields of one item as the menu definition may write them, and what the model makes of them.
TEST(NBMenuSectionTest, ItemsReadBooleansLenientlyKeepUnknownTypesAndDistinguishNoOptionsFromNone)
{
    struct Case {
        const char* name;
        Dictionary item;
        int type;
        std::optional<std::string> typeString;
        bool selectable;
        bool toggle;
        // No value means the item has no ToggleOptions key; 0 means the key is there with an empty
        // array.
        std::optional<std::size_t> optionCount;
    };
    // The five known type names give 0 to 4; any other name, or none, gives -1, while typeString
    // keeps what was written. The match is exact: "Label" gives 2 but "label" gives -1. Flags
    // count as set for true, 1 and "YES", and as not set for "NO", 0 or a missing key.
    const Case cases[] = {
        { "empty", {}, -1, std::nullopt, false, false, std::nullopt },
        { "simple, true", { { "Type", "SimpleMenuItem" }, { "IsSelectable", true } }, 0, "SimpleMenuItem", true, false, std::nullopt },
        { "toggle, 1", { { "Type", "ToggleMenuItem" }, { "IsSelectable", 1 }, { "IsToggle", "YES" } }, 1, "ToggleMenuItem", true, true, std::nullopt },
        { "label, string YES", { { "Type", "Label" }, { "IsSelectable", "YES" } }, 2, "Label", true, false, std::nullopt },
        { "label with toggle, NO", { { "Type", "LabelWithToggle" }, { "IsSelectable", "NO" }, { "IsToggle", 0 } }, 3, "LabelWithToggle", false, false, std::nullopt },
        { "heading", { { "Type", "HeadingLabel" } }, 4, "HeadingLabel", false, false, std::nullopt },
        { "unknown type kept", { { "Type", "FancyRow" } }, -1, "FancyRow", false, false, std::nullopt },
        { "case matters", { { "Type", "label" } }, -1, "label", false, false, std::nullopt },
        { "empty options", { { "ToggleOptions", Array {} } }, -1, std::nullopt, false, false, 0 },
        { "two options",
            { { "ToggleOptions", Array { Dictionary { { "Name", "F" }, { "Value", 0 } }, Dictionary { { "Name", "C" }, { "Value", 1.0 } } } } },
            -1, std::nullopt, false, false, 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NBMenuItem item(c.item);
        EXPECT_EQ(item.type(), c.type);
        EXPECT_EQ(item.typeString(), c.typeString);
        EXPECT_EQ(item.isSelectable(), c.selectable);
        EXPECT_EQ(item.isToggle(), c.toggle);
        EXPECT_EQ(item.toggleOptions() ? std::optional(item.toggleOptions()->size()) : std::nullopt, c.optionCount);
        // No case writes the keys behind these three, so each round checks their defaults.
        EXPECT_FALSE(item.isSelectionPersistent());
        EXPECT_FALSE(item.isTitleTinted());
        EXPECT_FALSE(item.otherItemsInGroup());
    }
}

TEST(NBMenuSectionTest, AnItemKeepsItsTextsGroupAndOptionValuesInFileOrder)
{
    // A lower-case "yes" counts as true as well, although type names are matched by case.
    NBMenuItem item(Dictionary {
        { "ID", "LaunchToCurrent" },
        { "TextLabel", "Current" },
        { "DetailTextLabel", "Where you are" },
        { "IconName", "menu_units" },
        { "IsSelectionPersistent", true },
        { "IsTitleTinted", "yes" },
        { "OtherItemsInGroup", Array { "LaunchToLastViewed", "LaunchToFavorite" } },
        { "ToggleOptions", Array { Dictionary { { "Name", "mph" }, { "Value", 9 } }, Dictionary { { "Name", "km/h" }, { "Value", 7 } } } },
    });
    EXPECT_EQ(item.identifier(), "LaunchToCurrent");
    EXPECT_EQ(item.textLabel(), "Current");
    EXPECT_EQ(item.detailTextLabel(), "Where you are");
    EXPECT_EQ(item.iconName(), "menu_units");
    EXPECT_TRUE(item.isSelectionPersistent());
    EXPECT_TRUE(item.isTitleTinted());
    EXPECT_EQ(item.otherItemsInGroup(), (std::vector<std::string> { "LaunchToLastViewed", "LaunchToFavorite" }));
    // The values run 9, then 7, so a list sorted by value or by name would swap them and fail. The
    // size is asserted before the elements are indexed.
    ASSERT_EQ(item.toggleOptions()->size(), 2u);
    EXPECT_EQ((*item.toggleOptions())[0].name(), "mph");
    EXPECT_EQ((*item.toggleOptions())[0].value(), 9);
    EXPECT_EQ((*item.toggleOptions())[1].value(), 7);
}

TEST(NBMenuSectionTest, ASectionsHeightsAreFloatsItsItemsOptionalAndItsShadingLenient)
{
    NBMenuSection bare(Dictionary {});
    EXPECT_FALSE(bare.identifier());
    EXPECT_FALSE(bare.masterItemIdentifier());
    EXPECT_FALSE(bare.hasShading());
    EXPECT_EQ(bare.headerHeight(), 0);
    EXPECT_EQ(bare.footerHeight(), 0);
    EXPECT_FALSE(bare.menuItems()) << "no list, not an empty one";

    // The string "1" has to count as true for the shading, just as "YES" does for an item's flags.
    NBMenuSection section(Dictionary {
        { "ID", "SettingsSection" },
        { "MasterItemID", "MoreSettings" },
        { "HasShading", "1" },
        { "HeaderHeight", 6.5 },
        { "FooterHeight", 10 },
        { "MenuItems", Array { Dictionary { { "ID", "A" } }, "not an item", Dictionary { { "ID", "B" } } } },
    });
    EXPECT_EQ(section.identifier(), "SettingsSection");
    EXPECT_EQ(section.masterItemIdentifier(), "MoreSettings");
    EXPECT_TRUE(section.hasShading());
    // 6.5 has to keep its fraction, which an integer reading would cut to 6; the whole number 10
    // must be accepted too.
    EXPECT_FLOAT_EQ(section.headerHeight(), 6.5f);
    EXPECT_FLOAT_EQ(section.footerHeight(), 10.0f);
    // Three entries go in and two come out: the string in the middle is no dictionary and is
    // skipped, so "B" moves up from position 2 to index 1.
    ASSERT_EQ(section.menuItems()->size(), 2u);
    EXPECT_EQ((*section.menuItems())[1]->identifier(), "B");
}

}
