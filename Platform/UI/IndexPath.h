#pragma once

#include <compare>
#include <cstddef>

namespace plat {

/// The place of an item in a sectioned list: its section and its position in that section.
/// Ordered by section, then item, which is the order a collection or table view shows them in.
struct IndexPath {
    std::size_t item { 0 };
    std::size_t section { 0 };

    /// Tables speak of rows; a row is an item.
    constexpr std::size_t row() const { return item; }

    constexpr bool operator==(const IndexPath&) const = default;
    constexpr std::strong_ordering operator<=>(const IndexPath& other) const
    {
        if (auto order = section <=> other.section; order != 0)
            return order;
        return item <=> other.item;
    }
};

}
