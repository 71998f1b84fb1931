#pragma once

#include "Platform/Foundation/Forward.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace plat {

/// The folder an executable keeps its data in, laid out as the phone's app container:
/// `Documents/`, `Library/Caches/` and `Library/Preferences/` (user defaults). Each executable
/// has its own (`--home DIR`); the default is `$XDG_DATA_HOME/veldrin/<name>` (or
/// `~/.local/share/veldrin/<name>`), where the name is the executable's. The folders are created
/// when the container is made current.
class Container {
public:
    /// The container in use. Made from the default home the first time when none was set.
    static const Container& current();
    /// Makes `home` the current container, creating its folders. `name` names the user-defaults
    /// file; empty means the executable's name. A container once handed out stays valid, so a
    /// reference from `current()` never dangles.
    static void setCurrent(std::filesystem::path home, std::string name = {});
    /// `setCurrent` for a home given from outside (`--home DIR`), once it is sure the container
    /// can be used: `home` is a folder or can be made one, and a file can be written in each of its
    /// folders. Otherwise nothing is made current and `error` says why ("/dev/null is not a
    /// folder"): an app that could save nothing would otherwise run and lose everything in silence.
    static bool setCurrentIfWritable(std::filesystem::path home, std::string name, std::string* error = nullptr);
    /// The default home for an executable name (XDG rule above).
    static std::filesystem::path defaultHome(const std::string& name);

    const std::filesystem::path& home() const { return m_home; }
    const std::string& name() const { return m_name; }
    std::filesystem::path documents() const { return m_home / "Documents"; }
    std::filesystem::path caches() const { return m_home / "Library" / "Caches"; }
    std::filesystem::path preferences() const { return m_home / "Library" / "Preferences"; }

private:
    Container(std::filesystem::path home, std::string name);

    std::filesystem::path m_home;
    std::string m_name;
};

/// File helpers. None of them throws; failures answer false or none.
namespace files {

/// Writes to a temporary file beside `file`, flushes it, then renames it over `file`, so readers
/// see the old or the new contents, never a part. `ownerOnly` gives the file mode 0600.
bool writeAtomically(const std::filesystem::path& file, std::span<const std::uint8_t> bytes, bool ownerOnly = false);
bool writeAtomically(const std::filesystem::path& file, std::string_view text, bool ownerOnly = false);
/// The same, and the file it replaces is kept as `backup` (itself replaced whole, never left half
/// written), so a reader that finds `file` damaged can go back to the contents written before.
/// A backup that cannot be kept leaves the old one; the answer is the write's.
bool writeAtomicallyKeepingBackup(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
    const std::filesystem::path& backup, bool ownerOnly = false);
/// The whole file; none when missing, unreadable or larger than `maxSize`.
std::optional<Data> read(const std::filesystem::path& file, std::uintmax_t maxSize = std::uintmax_t(1) << 30);
/// mkdir -p; true when the folder exists afterwards.
bool createDirectories(const std::filesystem::path& folder);
/// rm -r; true when nothing is left there afterwards (also when nothing was there).
bool removeRecursively(const std::filesystem::path& path);
/// A fresh random (version 4) UUID in upper case, "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".
std::string uuidString();

}

}
