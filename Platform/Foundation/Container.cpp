#include "Platform/Foundation/Container.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <list>
#include <mutex>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

extern char* program_invocation_short_name;

namespace plat {

namespace {

std::mutex containersMutex;
// Every container ever made current stays here, so references from `current()` never dangle:
// never destroyed, since stores ask for it as long as they live, also while the static objects are
// torn down at exit.
std::list<Container>& containers()
{
    static auto* list = new std::list<Container>;
    return *list;
}
std::atomic<const Container*> currentContainer { nullptr };

std::string executableName()
{
    const char* name = program_invocation_short_name;
    return name && *name ? name : "veldrin";
}

bool writeAll(int fd, const std::uint8_t* bytes, std::size_t size)
{
    while (size > 0) {
        ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += written;
        size -= std::size_t(written);
    }
    return true;
}

bool writeAndRename(const std::filesystem::path& temporary, const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
    bool ownerOnly, bool durable, const std::filesystem::path* backup = nullptr);

// Gives the contents `file` holds now the name `backup` too: a second link to them, made under a
// temporary name and renamed over the old backup, so the backup is always whole. Where the file
// system has no hard links, a durable copy. Nothing to keep when there is no file yet.
bool keepAsBackup(const std::filesystem::path& file, const std::filesystem::path& backup, bool ownerOnly)
{
    auto temporary = backup;
    temporary += "." + files::uuidString() + ".tmp";
    if (::link(file.c_str(), temporary.c_str()) != 0) {
        if (errno == ENOENT)
            return true;
        auto bytes = files::read(file);
        return bytes && writeAndRename(temporary, backup, *bytes, ownerOnly, true);
    }
    if (::rename(temporary.c_str(), backup.c_str()) != 0) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    return true;
}

// Writes `bytes` into the new file `temporary` and renames it to `file`, removing the temporary
// when a step fails. `durable`: the bytes are on the disk before the rename. With a `backup`, the
// file replaced keeps that name (a failure there costs the backup, not the write).
bool writeAndRename(const std::filesystem::path& temporary, const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
    bool ownerOnly, bool durable, const std::filesystem::path* backup)
{
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, ownerOnly ? 0600 : 0644);
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, bytes.data(), bytes.size());
    if (ok && ownerOnly)
        ok = ::fchmod(fd, 0600) == 0; // in case the umask or an old file said otherwise
    if (durable)
        ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    // The new contents are whole on the disk before the old ones are let go of.
    if (ok && backup)
        keepAsBackup(file, *backup, ownerOnly);
    ok = ok && ::rename(temporary.c_str(), file.c_str()) == 0;
    if (!ok) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
    }
    return ok;
}

}

Container::Container(std::filesystem::path home, std::string name)
    : m_home(std::move(home))
    , m_name(std::move(name))
{
}

std::filesystem::path Container::defaultHome(const std::string& name)
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    std::filesystem::path base;
    if (dataHome && *dataHome && std::filesystem::path(dataHome).is_absolute()) {
        base = dataHome;
    } else {
        const char* home = std::getenv("HOME");
        base = std::filesystem::path(home && *home ? home : "/tmp") / ".local" / "share";
    }
    return base / "veldrin" / name;
}

void Container::setCurrent(std::filesystem::path home, std::string name)
{
    if (name.empty())
        name = executableName();
    std::error_code error;
    auto absolute = std::filesystem::absolute(home, error);
    if (!error)
        home = absolute;
    std::lock_guard lock(containersMutex);
    auto& made = containers().emplace_back(Container(std::move(home), std::move(name)));
    files::createDirectories(made.documents());
    files::createDirectories(made.caches());
    files::createDirectories(made.preferences());
    currentContainer.store(&made);
}

namespace {

// Makes `file`, writes to it, renames it and removes it; false when a step fails.
bool probeWriting(const std::filesystem::path& file)
{
    auto renamed = file;
    renamed += ".tmp";
    static constexpr std::uint8_t probe[] = { 'p', 'r', 'o', 'b', 'e' };
    bool ok = writeAndRename(file, renamed, probe, false, false);
    std::error_code ignored;
    std::filesystem::remove(renamed, ignored);
    return ok;
}

}

bool Container::setCurrentIfWritable(std::filesystem::path home, std::string name, std::string* error)
{
    auto fail = [&](const std::string& message) {
        if (error)
            *error = message;
        return false;
    };
    // An empty name would be taken as the working folder, which then fills with the container's.
    if (home.empty())
        return fail("an empty name is not a folder");
    std::error_code ignored;
    if (std::filesystem::exists(home, ignored) && !std::filesystem::is_directory(home, ignored))
        return fail(home.string() + " is not a folder");
    const Container probe(home, name);
    for (const auto& folder : { probe.documents(), probe.caches(), probe.preferences() }) {
        if (!files::createDirectories(folder))
            return fail("cannot make the folder " + folder.string());
        // The stores write as `writeAtomically` does: a new file beside the one it replaces,
        // renamed over it. The probe makes and renames one the same way, without waiting for the
        // disk to hold it: it is removed at once.
        auto file = folder / ("." + files::uuidString() + ".probe");
        if (!probeWriting(file))
            return fail("cannot write in " + folder.string());
    }
    setCurrent(std::move(home), std::move(name));
    return true;
}

const Container& Container::current()
{
    if (auto* container = currentContainer.load())
        return *container;
    {
        std::lock_guard lock(containersMutex);
        if (auto* container = currentContainer.load())
            return *container;
    }
    auto name = executableName();
    setCurrent(defaultHome(name), name);
    return *currentContainer.load();
}

namespace files {

namespace {

bool writeThroughTemporary(const std::filesystem::path& file, std::span<const std::uint8_t> bytes, bool ownerOnly,
    const std::filesystem::path* backup)
{
    if (file.empty() || !file.has_filename())
        return false;
    auto folder = file.parent_path();
    if (!folder.empty() && !createDirectories(folder))
        return false;
    // A unique temporary name in the same folder, so the rename stays on one file system.
    auto temporary = file;
    temporary += "." + uuidString() + ".tmp";
    return writeAndRename(temporary, file, bytes, ownerOnly, true, backup);
}

}

bool writeAtomically(const std::filesystem::path& file, std::span<const std::uint8_t> bytes, bool ownerOnly)
{
    return writeThroughTemporary(file, bytes, ownerOnly, nullptr);
}

bool writeAtomicallyKeepingBackup(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
    const std::filesystem::path& backup, bool ownerOnly)
{
    return backup.has_filename() && writeThroughTemporary(file, bytes, ownerOnly, &backup);
}

bool writeAtomically(const std::filesystem::path& file, std::string_view text, bool ownerOnly)
{
    return writeAtomically(file, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), ownerOnly);
}

std::optional<Data> read(const std::filesystem::path& file, std::uintmax_t maxSize)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        return std::nullopt;
    auto size = std::filesystem::file_size(file, error);
    if (error || size > maxSize)
        return std::nullopt;
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        return std::nullopt;
    Data bytes(size);
    if (size > 0 && !stream.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size)))
        return std::nullopt;
    return bytes;
}

bool createDirectories(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return std::filesystem::is_directory(folder, error);
}

bool removeRecursively(const std::filesystem::path& path)
{
    std::error_code error;
    std::filesystem::remove_all(path, error);
    return !error && !std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

std::string uuidString()
{
    static thread_local std::mt19937_64 generator { std::random_device {}() };
    std::uint8_t bytes[16];
    for (int i = 0; i < 16; i += 8) {
        std::uint64_t value = generator();
        for (int j = 0; j < 8; ++j)
            bytes[i + j] = std::uint8_t(value >> (8 * j));
    }
    bytes[6] = (bytes[6] & 0x0f) | 0x40; // version 4
    bytes[8] = (bytes[8] & 0x3f) | 0x80; // RFC 4122 variant
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += Hex[bytes[i] >> 4];
        text += Hex[bytes[i] & 0xf];
    }
    return text;
}

}

}
