#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace plat {

/// A value the object cache can keep: it knows how to turn itself into bytes for the disk tier.
class CacheableObject {
public:
    virtual ~CacheableObject() = default;
    virtual std::vector<std::uint8_t> archivedData() const = 0;
};

/// Bytes read back from the disk tier, not yet turned into an object: the reader unarchives them
/// (it knows what it stored) and may hand the object back with `promote`.
class ArchivedBytes final : public CacheableObject {
public:
    explicit ArchivedBytes(std::vector<std::uint8_t> bytes)
        : m_bytes(std::move(bytes))
    {
    }
    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }
    std::vector<std::uint8_t> archivedData() const override { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
};

/// A named memory-and-disk key-value cache. Every operation is synchronous, atomic on its own and
/// safe from any thread.
///
/// The disk tier keeps one file per key inside the root folder, named by a hash of the key (keys
/// carry outside input such as search texts, so they never become paths). Each file also holds
/// its key, so a hash collision reads as a miss rather than as another key's value. Files are
/// written atomically (temporary file, then rename), so a crash leaves the old value or the new
/// one. The memory tier has no limit; the disk tier survives a restart.
///
/// Disk work runs outside the memory tier's lock, so writers of different keys overlap and a
/// memory hit never waits for a disk. Writers of one key still leave the disk holding the value
/// the memory tier holds: a write that a newer write or a removal has overtaken is dropped.
class ObjectCache {
public:
    static std::shared_ptr<ObjectCache> create(std::string name, std::filesystem::path rootFolder);

    const std::string& name() const { return m_name; }
    const std::filesystem::path& rootFolder() const { return m_root; }

    /// The object under `key`: the object last set when this process set it, else the stored
    /// bytes as `ArchivedBytes`, else null.
    std::shared_ptr<const CacheableObject> objectForKey(const std::string& key) const;
    /// Stores the object in both tiers. A null object leaves the key as it is. Returns false when
    /// the disk write failed (the memory tier holds the object all the same).
    bool setObject(std::shared_ptr<const CacheableObject> object, const std::string& key);
    void removeObjectForKey(const std::string& key);
    void removeAllObjects();

    /// Replaces the memory tier's `ArchivedBytes` under `key` with the object decoded from them,
    /// unless the key changed in between. The disk tier is not touched.
    void promote(const std::string& key, const std::shared_ptr<const CacheableObject>& expected,
        std::shared_ptr<const CacheableObject> decoded);

    std::filesystem::path fileForKey(const std::string& key) const;

private:
    ObjectCache(std::string name, std::filesystem::path root);

    std::mutex& lockForKey(const std::string& key) const;

    std::string m_name;
    std::filesystem::path m_root;
    // Lock order: a key's lock first, then m_mutex. A key's lock covers its file: every rename,
    // removal and read of that file happens under it.
    mutable std::array<std::mutex, 16> m_keyLocks;
    mutable std::mutex m_mutex; // guards the members below
    mutable std::unordered_map<std::string, std::shared_ptr<const CacheableObject>> m_memory;
    /// The newest write of each key whose file is not in place yet (the ticket of that write).
    std::unordered_map<std::string, std::uint64_t> m_pendingWrites;
    std::uint64_t m_nextTicket { 1 };
};

}
