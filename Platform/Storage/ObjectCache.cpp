#include "Platform/Storage/ObjectCache.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>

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

bool writeAtomically(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    static std::atomic<unsigned> counter { 0 };
    auto temporary = path;
    temporary += ".tmp" + std::to_string(::getpid()) + "." + std::to_string(counter.fetch_add(1));
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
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
    if (ok)
        ok = ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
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

std::shared_ptr<const CacheableObject> ObjectCache::objectForKey(const std::string& key) const
{
    std::lock_guard lock(m_mutex);
    if (auto it = m_memory.find(key); it != m_memory.end())
        return it->second;

    std::ifstream file(fileForKey(key), std::ios::binary);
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
    auto object = std::make_shared<const ArchivedBytes>(std::vector<std::uint8_t>(contents.begin() + 8 + keyLength, contents.end()));
    m_memory.emplace(key, object);
    return object;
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

    // Memory and disk change under one lock, so two writers of one key leave both tiers agreeing.
    std::lock_guard lock(m_mutex);
    m_memory[key] = std::move(object);
    std::error_code error;
    std::filesystem::create_directories(m_root, error);
    return writeAtomically(fileForKey(key), contents);
}

void ObjectCache::removeObjectForKey(const std::string& key)
{
    std::lock_guard lock(m_mutex);
    m_memory.erase(key);
    std::error_code error;
    std::filesystem::remove(fileForKey(key), error);
}

void ObjectCache::removeAllObjects()
{
    std::lock_guard lock(m_mutex);
    m_memory.clear();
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
