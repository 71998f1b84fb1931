/*
 * Finds resource files, localized strings and info values in an ordered list of folders. One
 * lazily created state holds the folders and what has been read from them, and a single mutex
 * guards it. The string table, the info dictionary and the subfolder indexes are each built on
 * first need and then kept, so later changes on disk to what they cover go unseen until the
 * folders are replaced.
 */
#include "Platform/Foundation/Resources.h"

#include "Platform/Foundation/Container.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/StringTable.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

namespace plat::resources {

namespace {

constexpr std::uintmax_t MaximumStringsFileSize = 8 * 1024 * 1024;

struct State {
    std::vector<std::filesystem::path> folders;
    // Per folder: file name -> first path below it (subfolders in sorted order), built on the
    // first lookup that misses the top level.
    std::map<std::filesystem::path, std::map<std::string, std::filesystem::path>> indexes;
    // Null until the first string lookup. Shared and const, so a caller can keep using its table
    // after unlocking, even if the folders are replaced meanwhile.
    std::shared_ptr<const StringTable> strings;
    std::optional<PropertyList> info;
    bool infoRead { false };
};

// Not recursive: the helpers below run with it held, so they must not call the public functions,
// which lock it themselves.
std::mutex stateMutex;

std::vector<std::filesystem::path> defaultFolders()
{
    std::vector<std::filesystem::path> folders;
    if (const char* variable = std::getenv("VELDRIN_RESOURCES")) {
        // "/a::/b" gives "/a" and "/b": the empty item between the colons is skipped, and the last
        // item, with no colon after it, empties the list and ends the loop.
        std::string_view list(variable);
        while (!list.empty()) {
            auto end = list.find(':');
            auto item = list.substr(0, end);
            if (!item.empty())
                folders.emplace_back(item);
            list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
        }
    }
    folders.emplace_back(VELDRIN_RESOURCES_DIR);
    folders.emplace_back(VELDRIN_GENERATED_RESOURCES_DIR);
    return folders;
}

State& state()
{
    static State s { .folders = defaultFolders() };
    return s;
}

// A resource name is one file name: no folders, no way out of the resource folders.
bool isPlainFileName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos
        && name.find('\0') == std::string_view::npos;
}

// Call with the mutex held. The entry is inserted before the walk, so a folder that is missing or
// has no subfolders keeps an empty index and is not walked again.
const std::map<std::string, std::filesystem::path>& indexOf(State& s, const std::filesystem::path& folder)
{
    auto [it, inserted] = s.indexes.try_emplace(folder);
    if (!inserted)
        return it->second;
    std::vector<std::filesystem::path> found;
    std::error_code error;
    for (auto walker = std::filesystem::recursive_directory_iterator(folder, error);
         !error && walker != std::filesystem::recursive_directory_iterator(); walker.increment(error)) {
        // Depth 0 is the folder's own top level, which pathForResource checks directly.
        if (walker->is_regular_file(error) && walker.depth() > 0)
            found.push_back(walker->path());
    }
    // Directory order is unspecified. Sorting makes the kept duplicate predictable: of a/x.png and
    // b/x.png, try_emplace keeps the first.
    std::sort(found.begin(), found.end());
    for (auto& path : found)
        it->second.try_emplace(path.filename().string(), path);
    return it->second;
}

std::shared_ptr<const StringTable> loadStrings(const std::vector<std::filesystem::path>& folders)
{
    auto table = std::make_shared<StringTable>();
    // Folders earlier in the search order win, so they are merged last.
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
        std::vector<std::filesystem::path> files;
        std::error_code error;
        for (auto& entry : std::filesystem::directory_iterator(*folder / "Strings", error)) {
            if (entry.path().extension() == ".strings" && entry.is_regular_file(error))
                files.push_back(entry.path());
        }
        // Fixes the merge order within a folder, so files sharing a key give the same result on
        // each run.
        std::sort(files.begin(), files.end());
        for (auto& file : files) {
            auto bytes = files::read(file, MaximumStringsFileSize);
            // Stays as the logged reason when the read gives no bytes, since the parser is not
            // called then.
            std::string problem = "unreadable";
            std::optional<StringTable> parsed;
            if (bytes)
                parsed = StringTable::parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), &problem);
            if (!parsed) {
                spdlog::warn("string table {} skipped: {}", file.string(), problem);
                continue;
            }
            table->merge(*parsed);
        }
    }
    return table;
}

}

std::vector<std::filesystem::path> searchFolders()
{
    std::lock_guard lock(stateMutex);
    return state().folders;
}

void setSearchFolders(std::vector<std::filesystem::path> folders)
{
    std::lock_guard lock(stateMutex);
    State& s = state();
    // Assigning a whole new state also drops the indexes, strings and info dictionary, so they are
    // read afresh from the new folders.
    s = State { .folders = folders.empty() ? defaultFolders() : std::move(folders) };
}

std::optional<std::filesystem::path> pathForResource(std::string_view name, std::string_view type)
{
    if (!isPlainFileName(name) || (!type.empty() && !isPlainFileName(type)))
        return std::nullopt;
    std::string fileName(name);
    if (!type.empty())
        fileName += "." + std::string(type);
    std::lock_guard lock(stateMutex);
    State& s = state();
    std::error_code error;
    // The top level of all folders is tried before any subfolder, so a top-level file in a later
    // folder beats a nested one in an earlier folder.
    for (auto& folder : s.folders) {
        auto path = folder / fileName;
        if (std::filesystem::is_regular_file(path, error))
            return path;
    }
    for (auto& folder : s.folders) {
        auto& index = indexOf(s, folder);
        if (auto it = index.find(fileName); it != index.end())
            return it->second;
    }
    return std::nullopt;
}

std::string localizedString(std::string_view key)
{
    std::shared_ptr<const StringTable> table;
    {
        std::lock_guard lock(stateMutex);
        State& s = state();
        if (!s.strings)
            s.strings = loadStrings(s.folders);
        table = s.strings;
    }
    return table->lookup(key);
}

std::optional<std::string> localizedStringIfPresent(std::string_view key)
{
    std::shared_ptr<const StringTable> table;
    {
        std::lock_guard lock(stateMutex);
        State& s = state();
        if (!s.strings)
            s.strings = loadStrings(s.folders);
        table = s.strings;
    }
    const std::string* text = table->find(key);
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

std::optional<std::string> infoString(std::string_view key)
{
    std::lock_guard lock(stateMutex);
    State& s = state();
    if (!s.infoRead) {
        // Set before the search, so a missing or malformed file is not looked for again on each
        // call.
        s.infoRead = true;
        std::error_code error;
        for (auto& folder : s.folders) {
            if (std::filesystem::is_regular_file(folder / "Info.plist", error)) {
                s.info = PropertyList::readFile(folder / "Info.plist");
                // The first folder that has the file decides, even if it fails to parse; later
                // ones are not consulted.
                break;
            }
        }
    }
    const PropertyList* value = s.info ? s.info->find(std::string(key)) : nullptr;
    // A value of another kind, such as an integer, counts as missing. The text is copied out while
    // the lock still protects the dictionary.
    if (auto* text = value ? value->asString() : nullptr)
        return *text;
    return std::nullopt;
}

}
