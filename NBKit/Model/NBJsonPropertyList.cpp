#include "NBKit/Model/NBJsonPropertyList.h"

#include <nlohmann/json.hpp>

plat::PropertyList nb_propertyListFromJson(const nlohmann::json& value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::boolean:
        return plat::PropertyList(value.get<bool>());
    case nlohmann::json::value_t::number_integer:
        return plat::PropertyList(value.get<std::int64_t>());
    case nlohmann::json::value_t::number_unsigned:
        return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX)
            ? plat::PropertyList(static_cast<std::int64_t>(value.get<std::uint64_t>()))
            : plat::PropertyList(value.get<double>());
    case nlohmann::json::value_t::number_float:
        return plat::PropertyList(value.get<double>());
    case nlohmann::json::value_t::string:
        return plat::PropertyList(value.get<std::string>());
    case nlohmann::json::value_t::array: {
        plat::PropertyList::Array array;
        array.reserve(value.size());
        for (const auto& element : value)
            array.push_back(nb_propertyListFromJson(element));
        return plat::PropertyList(std::move(array));
    }
    case nlohmann::json::value_t::object: {
        plat::PropertyList::Dictionary dictionary;
        for (const auto& [key, element] : value.items())
            dictionary[key] = nb_propertyListFromJson(element);
        return plat::PropertyList(std::move(dictionary));
    }
    default:
        return plat::PropertyList();
    }
}
