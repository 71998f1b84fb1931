#pragma once

#include "ViewControllers/Menu/NBMenuToggleOption.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

/// One row of the side menu as the menu definition describes it. Only "HeadingLabel" changes
/// behaviour in code; every other difference between types comes from the cell registered under
/// `typeString`. The identifier is the key of the row's action, toggle value and selectable rule.
///
/// Made once when the menu is made; afterwards only the menu's localization replaces the texts.
class NBMenuItem {
public:
    enum Type : int { Unknown = -1, SimpleMenuItem = 0, ToggleMenuItem = 1, Label = 2, LabelWithToggle = 3, HeadingLabel = 4 };

    /// Booleans by the platform's lenient conversion (true, 1, "YES" read as true; missing as
    /// false); strings and string lists taken as they are, a value of another kind read as none.
    explicit NBMenuItem(const plat::PropertyList::Dictionary& dictionary);

    /// Exact comparison with the five type strings; anything else (or none) is `Unknown`.
    static int typeWithString(const std::optional<std::string>& typeString);

    const std::optional<std::string>& identifier() const { return m_identifier; }
    const std::optional<std::string>& typeString() const { return m_typeString; }
    int type() const { return m_type; }
    const std::optional<std::string>& textLabel() const { return m_textLabel; }
    void setTextLabel(std::optional<std::string> text) { m_textLabel = std::move(text); }
    const std::optional<std::string>& detailTextLabel() const { return m_detailTextLabel; }
    void setDetailTextLabel(std::optional<std::string> text) { m_detailTextLabel = std::move(text); }
    const std::optional<std::string>& iconName() const { return m_iconName; }
    bool isSelectable() const { return m_selectable; }
    bool isSelectionPersistent() const { return m_selectionPersistent; }
    bool isToggle() const { return m_toggle; }
    /// The menu's load check clears it for an item whose option list is empty.
    void setToggle(bool toggle) { m_toggle = toggle; }
    bool isTitleTinted() const { return m_titleTinted; }
    /// The other members of the item's radio group; none for an item outside a group.
    const std::optional<std::vector<std::string>>& otherItemsInGroup() const { return m_otherItemsInGroup; }
    /// None (not an empty list) when the definition gives no options.
    const std::optional<std::vector<NBMenuToggleOption>>& toggleOptions() const { return m_toggleOptions; }
    std::optional<std::vector<NBMenuToggleOption>>& toggleOptions() { return m_toggleOptions; }

private:
    std::optional<std::string> m_identifier;
    std::optional<std::string> m_typeString;
    int m_type { Unknown };
    std::optional<std::string> m_textLabel;
    std::optional<std::string> m_detailTextLabel;
    std::optional<std::string> m_iconName;
    bool m_selectable { false };
    bool m_selectionPersistent { false };
    bool m_toggle { false };
    bool m_titleTinted { false };
    std::optional<std::vector<std::string>> m_otherItemsInGroup;
    std::optional<std::vector<NBMenuToggleOption>> m_toggleOptions;
};
