#include "Platform/Storage/ObjectCache.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

namespace plat {

namespace {

// File layout: magic, key length (4 bytes little-endian), key bytes, value bytes.
constexpr char Magic[4] = { 'V', 'O', 'C', '1' };

std::string hashName(const std::string& key)
{
    // Two independent 64-bit FNV-1a hashes: 128 bits make accidental collisions negligible, and
    // the key stored in the file catches the rest.
    std::uint64_t a = 0xcbf29ce484222325ull;
    std::uint64_t b = 0x84222325cbf29ce4ull;
    for (unsigned char c : key) {
        a = (a ^ c) * 0x100000001b3ull;
        b = (b ^ (c + 0x9e)) * 0x100000001b3ull;
        b ^= b >> 29;
    }
    char text[33];
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(a), static_cast<unsigned long long>(b));
    return text;
}

// Writes the bytes to a new temporary file beside `path`; returns its path, or none on failure.
std::optional<std::filesystem::path> writeTemporary(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    static std::atomic<unsigned> counter { 0 };
    auto temporary = path;
    temporary += ".tmp" + std::to_string(::getpid()) + "." + std::to_string(counter.fetch_add(1));
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return std::nullopt;
    std::size_t written = 0;
    while (written < bytes.size()) {
        auto n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    // No fsync: this is a cache, and a torn or empty file reads back as a miss (magic and key
    // are checked), while a sync per write would cost milliseconds on every stored answer.
    bool ok = written == bytes.size();
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(temporary.c_str());
        return std::nullopt;
    }
    return temporary;
}

std::shared_ptr<const CacheableObject> readFile(const std::filesystem::path& path, const std::string& key)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return nullptr;
    std::vector<std::uint8_t> contents((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (contents.size() < 8 || std::memcmp(contents.data(), Magic, 4) != 0)
        return nullptr;
    std::uint32_t keyLength = contents[4] | (contents[5] << 8) | (contents[6] << 16) | (std::uint32_t(contents[7]) << 24);
    if (contents.size() < 8 + std::size_t(keyLength)
        || key.size() != keyLength
        || std::memcmp(contents.data() + 8, key.data(), keyLength) != 0)
        return nullptr;
    return std::make_shared<const ArchivedBytes>(std::vector<std::uint8_t>(contents.begin() + 8 + keyLength, contents.end()));
}

}

std::shared_ptr<ObjectCache> ObjectCache::create(std::string name, std::filesystem::path rootFolder)
{
    return std::shared_ptr<ObjectCache>(new ObjectCache(std::move(name), std::move(rootFolder)));
}

ObjectCache::ObjectCache(std::string name, std::filesystem::path root)
    : m_name(std::move(name))
    , m_root(std::move(root))
{
    std::error_code error;
    std::filesystem::create_directories(m_root, error);
}

std::filesystem::path ObjectCache::fileForKey(const std::string& key) const
{
    return m_root / hashName(key);
}

std::mutex& ObjectCache::lockForKey(const std::string& key) const
{
    return m_keyLocks[std::hash<std::string> {}(key) % m_keyLocks.size()];
}

std::shared_ptr<const CacheableObject> ObjectCache::objectForKey(const std::string& key) const
{
    {
        std::lock_guard lock(m_mutex);
        if (auto it = m_memory.find(key); it != m_memory.end())
            return it->second;
    }
    std::lock_guard keyLock(lockForKey(key));
    {
        // Another reader may have brought it in, or a writer set it, while this one waited.
        std::lock_guard lock(m_mutex);
        if (auto it = m_memory.find(key); it != m_memory.end())
            return it->second;
    }
    auto object = readFile(fileForKey(key), key);
    if (!object)
        return nullptr;
    std::lock_guard lock(m_mutex);
    // A value set while the file was read is newer than the file.
    return m_memory.emplace(key, std::move(object)).first->second;
}

bool ObjectCache::setObject(std::shared_ptr<const CacheableObject> object, const std::string& key)
{
    if (!object)
        return true;
    auto value = object->archivedData();
    std::vector<std::uint8_t> contents(Magic, Magic + 4);
    auto keyLength = static_cast<std::uint32_t>(key.size());
    for (int shift = 0; shift < 32; shift += 8)
        contents.push_back(static_cast<std::uint8_t>(keyLength >> shift));
    contents.insert(contents.end(), key.begin(), key.end());
    contents.insert(contents.end(), value.begin(), value.end());

    std::uint64_t ticket;
    {
        std::lock_guard lock(m_mutex);
        m_memory[key] = std::move(object);
        ticket = m_nextTicket++;
        m_pendingWrites[key] = ticket;
    }
    auto path = fileForKey(key);
    auto temporary = writeTemporary(path, contents);
    if (!temporary) {
        // The folder went away (someone cleared the caches): make it again, once, on this path
        // only rather than on every write.
        std::error_code error;
        if (std::filesystem::create_directories(m_root, error))
            temporary = writeTemporary(path, contents);
    }

    // The key's lock keeps the check and the rename together: a newer write or a removal of this
    // key waits for it, and a write of another key does not.
    std::lock_guard keyLock(lockForKey(key));
    {
        std::lock_guard lock(m_mutex);
        auto pending = m_pendingWrites.find(key);
        if (pending == m_pendingWrites.end() || pending->second != ticket) {
            // Overtaken by a newer write (which puts its own file in place) or by a removal.
            if (temporary)
                ::unlink(temporary->c_str());
            return true;
        }
        m_pendingWrites.erase(pending);
    }
    if (!temporary)
        return false;
    if (::rename(temporary->c_str(), path.c_str()) != 0) {
        ::unlink(temporary->c_str());
        return false;
    }
    return true;
}

void ObjectCache::removeObjectForKey(const std::string& key)
{
    std::lock_guard keyLock(lockForKey(key));
    {
        std::lock_guard lock(m_mutex);
        m_memory.erase(key);
        m_pendingWrites.erase(key);
    }
    std::error_code error;
    std::filesystem::remove(fileForKey(key), error);
}

void ObjectCache::removeAllObjects()
{
    std::vector<std::unique_lock<std::mutex>> keyLocks;
    for (auto& keyLock : m_keyLocks)
        keyLocks.emplace_back(keyLock);
    {
        std::lock_guard lock(m_mutex);
        m_memory.clear();
        m_pendingWrites.clear();
    }
    std::error_code error;
    for (auto& entry : std::filesystem::directory_iterator(m_root, error))
        std::filesystem::remove(entry.path(), error);
}

void ObjectCache::promote(const std::string& key, const std::shared_ptr<const CacheableObject>& expected,
    std::shared_ptr<const CacheableObject> decoded)
{
    std::lock_guard lock(m_mutex);
    auto it = m_memory.find(key);
    if (it != m_memory.end() && it->second == expected && decoded)
        it->second = std::move(decoded);
}

}
