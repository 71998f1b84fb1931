#pragma once

#include "Platform/Foundation/PropertyList.h"

#include <nlohmann/json_fwd.hpp>

/// A JSON value as a property-list value, kept as the JSON holds it (objects become dictionaries,
/// arrays arrays; JSON null becomes the null value). A value nested deeper than
/// `plat::MaximumInputNestingDepth` is malformed and converts, as a whole, to the null value.
plat::PropertyList nb_propertyListFromJson(const nlohmann::json& value);
