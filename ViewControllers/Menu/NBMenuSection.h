#pragma once

#include "Platform/Foundation/PropertyList.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class NBMenuItem;

/// One section of the side menu as the menu definition describes it: its items in file order, the
/// heights of its header and footer rows (a height of 0 means no such row),
/// its shading, and the master item whose selection unfolds it.
class NBMenuSection {
public:
    /// "ID", "MasterItemID" (strings), "HasShading" (lenient boolean), "HeaderHeight" and
    /// "FooterHeight" (numbers, as floats; 0 when missing), "MenuItems" (item dictionaries; none
    /// when missing). Entries of "MenuItems" that are not dictionaries are left out.
    explicit NBMenuSection(const plat::PropertyList::Dictionary& dictionary);

    const std::optional<std::string>& identifier() const { return m_identifier; }
    const std::optional<std::string>& masterItemIdentifier() const { return m_masterItemIdentifier; }
    bool hasShading() const { return m_shading; }
    float headerHeight() const { return m_headerHeight; }
    float footerHeight() const { return m_footerHeight; }
    /// None when the definition gives no list.
    const std::optional<std::vector<std::shared_ptr<NBMenuItem>>>& menuItems() const { return m_menuItems; }

private:
    std::optional<std::string> m_identifier;
    std::optional<std::string> m_masterItemIdentifier;
    bool m_shading { false };
    float m_headerHeight { 0 };
    float m_footerHeight { 0 };
    std::optional<std::vector<std::shared_ptr<NBMenuItem>>> m_menuItems;
};
