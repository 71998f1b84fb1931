/*
 * Converts a JSON value recursively into a property list, with a limit on nesting; one container
 * too deep empties the whole result.
 */
#include "NBKit/Model/NBJsonPropertyList.h"

#include "Platform/Foundation/InputLimits.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace {

// `depth` counts the arrays and objects around `value`; none once it passes the limit.
std::optional<plat::PropertyList> convert(const nlohmann::json& value, std::size_t depth)
{
    switch (value.type()) {
    case nlohmann::json::value_t::boolean:
        return plat::PropertyList(value.get<bool>());
    case nlohmann::json::value_t::number_integer:
        return plat::PropertyList(value.get<std::int64_t>());
    case nlohmann::json::value_t::number_unsigned:
        // The library stores parsed non-negative integers as unsigned. Up to INT64_MAX they stay
        // integers, so 5 gives 5; 9223372036854775808 is one too large and becomes a double, which
        // can lose low digits at such sizes.
        return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX)
            ? plat::PropertyList(static_cast<std::int64_t>(value.get<std::uint64_t>()))
            : plat::PropertyList(value.get<double>());
    case nlohmann::json::value_t::number_float:
        return plat::PropertyList(value.get<double>());
    case nlohmann::json::value_t::string:
        return plat::PropertyList(value.get<std::string>());
    case nlohmann::json::value_t::array: {
        // With a limit of 2, [[1]] passes, its arrays being at depths 0 and 1, while [[[1]]] fails
        // at depth 2. Checking before descending bounds the recursion.
        if (depth >= plat::MaximumInputNestingDepth)
            return std::nullopt;
        plat::PropertyList::Array array;
        array.reserve(value.size());
        for (const auto& element : value) {
            auto converted = convert(element, depth + 1);
            if (!converted)
                return std::nullopt;
            array.push_back(std::move(*converted));
        }
        return plat::PropertyList(std::move(array));
    }
    case nlohmann::json::value_t::object: {
        if (depth >= plat::MaximumInputNestingDepth)
            return std::nullopt;
        plat::PropertyList::Dictionary dictionary;
        for (const auto& [key, element] : value.items()) {
            auto converted = convert(element, depth + 1);
            if (!converted)
                return std::nullopt;
            dictionary[key] = std::move(*converted);
        }
        return plat::PropertyList(std::move(dictionary));
    }
    // JSON null lands here, and so do binary and discarded values.
    default:
        return plat::PropertyList();
    }
}

}

plat::PropertyList nb_propertyListFromJson(const nlohmann::json& value)
{
    // Input nested too deeply gives the same default value as JSON null, so callers cannot tell
    // the two apart.
    return convert(value, 0).value_or(plat::PropertyList());
}
