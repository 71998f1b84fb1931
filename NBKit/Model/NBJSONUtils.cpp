/*
 * Finds a JSON resource by its base name and parses it, giving none when no path is found.
 */
#include "NBKit/Model/NBJSONUtils.h"

#include "Platform/Foundation/Json.h"
#include "Platform/Foundation/Resources.h"

#include <nlohmann/json.hpp>

std::optional<nlohmann::json> JSONObjectFromFile(std::string_view name)
{
    auto path = plat::resources::pathForResource(name, "json");
    if (!path)
        return std::nullopt;
    return plat::json::parseFile(*path);
}
