#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

/// JSON decoding that never throws: a malformed text answers none. Numbers keep whether they
/// were integers or reals (nlohmann's number kinds); null is its own value.
namespace plat::json {

std::optional<nlohmann::json> parse(std::string_view text);
std::optional<nlohmann::json> parse(std::span<const std::uint8_t> bytes);
/// None when the file is missing, unreadable, larger than 64 MiB or not JSON.
std::optional<nlohmann::json> parseFile(const std::filesystem::path& file);

}
