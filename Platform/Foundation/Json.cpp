/*
 * Decodes JSON from text, bytes or a file; the byte and file forms funnel into the text parser, so
 * malformed input is refused in one place.
 */
#include "Platform/Foundation/Json.h"

#include "Platform/Foundation/Container.h"

#include <nlohmann/json.hpp>

namespace plat::json {

namespace {
constexpr std::uintmax_t MaximumFileSize = 64 * 1024 * 1024;
}

std::optional<nlohmann::json> parse(std::string_view text)
{
    // No callback, no exceptions: a malformed text comes back "discarded".
    auto value = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    // The text "null" is not discarded: it returns an engaged optional holding a JSON null.
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

std::optional<nlohmann::json> parse(std::span<const std::uint8_t> bytes)
{
    // The view borrows the bytes without copying; the parsed value owns its data.
    return parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::optional<nlohmann::json> parseFile(const std::filesystem::path& file)
{
    auto bytes = files::read(file, MaximumFileSize);
    if (!bytes)
        return std::nullopt;
    return parse(std::span<const std::uint8_t>(*bytes));
}

}
