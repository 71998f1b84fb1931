#pragma once

// Private to Platform/Graphics: how PNG and GIF files reach the disk.

#include <cstdint>
#include <filesystem>
#include <span>

namespace plat::graphics {

/// A path beside `target` that no other writer picks (same folder, so a rename is atomic).
std::filesystem::path temporaryPathBeside(const std::filesystem::path& target);
/// Writes to a temporary file beside `path`, then renames it over `path`. On failure the
/// temporary file is removed and any previous file at `path` stays as it was.
bool writeFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}
