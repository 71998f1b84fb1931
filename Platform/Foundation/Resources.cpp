#include "Platform/Foundation/Resources.h"

namespace plat::resources {

std::optional<std::filesystem::path> pathForResource(std::string_view, std::string_view) { return std::nullopt; }
std::string localizedString(std::string_view key) { return std::string(key); }
std::optional<std::string> infoString(std::string_view) { return std::nullopt; }
std::vector<std::filesystem::path> searchFolders() { return {}; }
void setSearchFolders(std::vector<std::filesystem::path>) { }

}
