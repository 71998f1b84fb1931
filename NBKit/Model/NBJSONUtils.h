#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string_view>

/// The decoded JSON resource "<name>.json" of the app's resources; none when it is missing or
/// does not decode.
std::optional<nlohmann::json> JSONObjectFromFile(std::string_view name);
