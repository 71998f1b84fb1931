#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The app's resources: files looked up by name and type, the string table and the info
/// dictionary. Resources are read from the folders in this order: those listed in the
/// environment variable VELDRIN_RESOURCES (':'-separated; for installed runs), the source tree's
/// Resources/ folder, then the build tree's generated resources. Within a folder a file is found
/// at its top level first, then in any subfolder.
namespace plat::resources {

/// "<name>.<type>" (or `name` alone when `type` is empty); none when there is no such file.
std::optional<std::filesystem::path> pathForResource(std::string_view name, std::string_view type);

/// The string table's text for `key`: every Strings/*.strings file of the resource folders,
/// merged. A missing key answers the key itself.
std::string localizedString(std::string_view key);
/// The same text, or none when no table has the key (for callers whose missing text is not the key).
std::optional<std::string> localizedStringIfPresent(std::string_view key);

/// A string of the info dictionary (Info.plist): "CFBundleShortVersionString",
/// "CFBundleVersion"; none when missing.
std::optional<std::string> infoString(std::string_view key);

/// The folders searched, in order.
std::vector<std::filesystem::path> searchFolders();

/// Replaces the folders searched and forgets what was read from the old ones (tests); an empty
/// list goes back to the default folders.
void setSearchFolders(std::vector<std::filesystem::path> folders);

}
