// The menu definition's three model classes: each reads one dictionary of the file.

#include "ViewControllers/Menu/NBMenuItem.h"
#include "ViewControllers/Menu/NBMenuSection.h"
#include "ViewControllers/Menu/NBMenuToggleOption.h"

namespace {

// A missing key and a value that is not a string both give none, so callers cannot tell the two
// apart; an empty string in the file stays an empty string.
std::optional<std::string> menuDataString(const plat::PropertyList::Dictionary& dictionary, const std::string& key)
{
    auto found = dictionary.find(key);
    if (found == dictionary.end() || !found->second.isString())
        return std::nullopt;
    return *found->second.asString();
}

bool menuDataBool(const plat::PropertyList::Dictionary& dictionary, const std::string& key)
{
    auto found = dictionary.find(key);
    return found != dictionary.end() && found->second.boolValue();
}

// A missing height becomes 0, which the menu takes as a section without that row; the number is
// read as a double and narrowed to float.
float menuDataFloat(const plat::PropertyList::Dictionary& dictionary, const std::string& key)
{
    auto found = dictionary.find(key);
    return found == dictionary.end() ? 0.0f : static_cast<float>(found->second.doubleValue());
}

// Null covers both a missing key and a value that is not a list. Callers use the pointer at once,
// inside their constructors, while the dictionary they were handed is still alive.
const plat::PropertyList::Array* menuDataArray(const plat::PropertyList::Dictionary& dictionary, const std::string& key)
{
    auto found = dictionary.find(key);
    return found == dictionary.end() ? nullptr : found->second.asArray();
}

}

NBMenuToggleOption::NBMenuToggleOption(const plat::PropertyList::Dictionary& dictionary)
    : m_name(menuDataString(dictionary, "Name"))
{
    if (auto found = dictionary.find("Value"); found != dictionary.end())
        m_value = found->second.numberValue().value_or(0);
}

// Members are initialised in the order the class declares them, not in the order written here. The
// type string is declared before the type, so it is already filled when typeWithString reads it;
// keep that order in the header.
NBMenuItem::NBMenuItem(const plat::PropertyList::Dictionary& dictionary)
    : m_identifier(menuDataString(dictionary, "ID"))
    , m_typeString(menuDataString(dictionary, "Type"))
    , m_type(typeWithString(m_typeString))
    , m_textLabel(menuDataString(dictionary, "TextLabel"))
    , m_detailTextLabel(menuDataString(dictionary, "DetailTextLabel"))
    , m_iconName(menuDataString(dictionary, "IconName"))
    , m_selectable(menuDataBool(dictionary, "IsSelectable"))
    , m_selectionPersistent(menuDataBool(dictionary, "IsSelectionPersistent"))
    , m_toggle(menuDataBool(dictionary, "IsToggle"))
    , m_titleTinted(menuDataBool(dictionary, "IsTitleTinted"))
{
    if (auto group = menuDataArray(dictionary, "OtherItemsInGroup")) {
        // Made before the loop so that an empty list still counts as present: belonging to a radio
        // group is judged by the list's presence, not by its length.
        m_otherItemsInGroup.emplace();
        for (const auto& member : *group) {
            if (member.isString())
                m_otherItemsInGroup->push_back(*member.asString());
        }
    }
    if (auto options = menuDataArray(dictionary, "ToggleOptions")) {
        m_toggleOptions.emplace();
        for (const auto& option : *options) {
            // Entries that are not dictionaries are dropped, so option indexes count the kept
            // ones. A list with nothing usable ends up present but empty, which the menu's load
            // check looks for.
            if (auto fields = option.asDictionary())
                m_toggleOptions->emplace_back(*fields);
        }
    }
}

int NBMenuItem::typeWithString(const std::optional<std::string>& typeString)
{
    static constexpr std::pair<const char*, Type> types[] = {
        { "SimpleMenuItem", SimpleMenuItem },
        { "ToggleMenuItem", ToggleMenuItem },
        { "Label", Label },
        { "LabelWithToggle", LabelWithToggle },
        { "HeadingLabel", HeadingLabel },
    };
    // The comparison is case-sensitive: "Label" gives 2, while "label" matches nothing and falls
    // through to Unknown, -1.
    if (typeString) {
        for (const auto& [name, type] : types) {
            if (*typeString == name)
                return type;
        }
    }
    return Unknown;
}

NBMenuSection::NBMenuSection(const plat::PropertyList::Dictionary& dictionary)
    : m_identifier(menuDataString(dictionary, "ID"))
    , m_masterItemIdentifier(menuDataString(dictionary, "MasterItemID"))
    , m_shading(menuDataBool(dictionary, "HasShading"))
    , m_headerHeight(menuDataFloat(dictionary, "HeaderHeight"))
    , m_footerHeight(menuDataFloat(dictionary, "FooterHeight"))
{
    if (auto items = menuDataArray(dictionary, "MenuItems")) {
        m_menuItems.emplace();
        for (const auto& item : *items) {
            // Items are shared because the menu later changes their texts and toggle flags in
            // place, and copies of this list must see those changes.
            if (auto fields = item.asDictionary())
                m_menuItems->push_back(std::make_shared<NBMenuItem>(*fields));
        }
    }
}
