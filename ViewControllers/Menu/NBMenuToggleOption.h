#pragma once

#include "Platform/Foundation/PropertyList.h"

#include <optional>
#include <string>

/// One choice of a menu toggle: its label (a string-table key until the menu localizes it) and the
/// value stored for the item when it is chosen. Made once from the menu definition.
class NBMenuToggleOption {
public:
    NBMenuToggleOption() = default;
    /// "Name" (string) and "Value" (number); a missing or non-numeric value reads as 0.
    explicit NBMenuToggleOption(const plat::PropertyList::Dictionary& dictionary);

    const std::optional<std::string>& name() const { return m_name; }
    void setName(std::optional<std::string> name) { m_name = std::move(name); }
    double value() const { return m_value; }

private:
    std::optional<std::string> m_name;
    double m_value { 0 };
};
