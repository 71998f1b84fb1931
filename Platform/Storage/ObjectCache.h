#pragma once

#include "Platform/Foundation/ObserverToken.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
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

/// Posted by the application just before the process ends. The same name as the UI application's
/// constant, kept here so that layers without the UI can observe it.
inline constexpr const char* ApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";

/// A named memory-and-disk key-value cache. Every operation is atomic on its own and safe from any
/// thread.
///
/// The disk tier keeps one file per key inside the root folder, named by a hash of the key (keys
/// carry outside input such as search texts, so they never become paths). Each file also holds
/// its key, so a hash collision reads as a miss rather than as another key's value. Files are
/// written atomically (temporary file, then rename), so a crash leaves the old value or the new
/// one. The memory tier has no limit; the disk tier survives a restart.
///
/// The disk tier is written behind: `setObject` and the removals change the memory tier at once
/// and queue the disk work for one writer thread per root folder, so no caller waits for a disk.
/// The writer archives the object itself, and of several sets of one key queued before it gets to
/// the key only the last is written. A removal overtakes the queued writes of its keys, so the
/// disk ends up holding what the memory tier holds. Reads see every set and removal at once, also
/// through another cache opened on the same folder in this process (it finds what is still
/// queued). `flush` waits for the queue; the destructor and the application's terminate
/// notification flush, so what was set survives a restart. The folder belongs to this process and
/// its writer alone: the writer lists it once and then knows which files it holds, so a key
/// without a file is never looked for on disk, and removing it queues nothing.
class ObjectCache {
public:
    static std::shared_ptr<ObjectCache> create(std::string name, std::filesystem::path rootFolder);
    ~ObjectCache();

    ObjectCache(const ObjectCache&) = delete;
    ObjectCache& operator=(const ObjectCache&) = delete;

    const std::string& name() const { return m_name; }
    const std::filesystem::path& rootFolder() const { return m_root; }

    /// The object under `key`: the object last set when this process set it, else the stored
    /// bytes as `ArchivedBytes`, else null.
    std::shared_ptr<const CacheableObject> objectForKey(const std::string& key) const;
    /// Stores the object in the memory tier and queues its disk write. A null object leaves the
    /// key as it is. The writer archives the object on its own thread, when it gets to it: the
    /// object must not change afterwards, unless its archiving is safe from any thread and each
    /// change sets it again (the disk then gets it as it is at that moment). A failed disk write is logged as a warning; the memory tier keeps the object.
    void setObject(std::shared_ptr<const CacheableObject> object, const std::string& key);
    void removeObjectForKey(const std::string& key);
    void removeAllObjects();

    /// One change of `apply`: sets `object` under `key`, or removes the key when it is null.
    struct Change {
        std::string_view key;
        std::shared_ptr<const CacheableObject> object;
    };
    /// Makes the changes in their order, as one: a reader finds none of them or all. They pass
    /// the locks once, and the places of all their keys in the tables are fetched from memory
    /// together, so among many entries a change of several keys waits for memory about as long
    /// as a change of one. The cache takes the objects over; each change is left holding the
    /// object of a queued write it replaced, if any, for the caller to let go.
    void apply(std::span<Change> changes);

    /// Returns once every disk write and removal queued so far for this folder is done.
    void flush();

    /// Replaces the memory tier's `ArchivedBytes` under `key` with the object decoded from them,
    /// unless the key changed in between. The disk tier is not touched.
    void promote(const std::string& key, const std::shared_ptr<const CacheableObject>& expected,
        std::shared_ptr<const CacheableObject> decoded);

    std::filesystem::path fileForKey(const std::string& key) const;

private:
    class DiskWriter;
    struct MemoryTier;

    ObjectCache(std::string name, std::filesystem::path root);

    std::size_t stripeForKey(std::string_view key) const;

    std::string m_name;
    std::filesystem::path m_root;
    std::shared_ptr<DiskWriter> m_writer; // shared by every cache on the same folder
    mutable std::mutex m_mutex; // guards the members below
    const std::unique_ptr<MemoryTier> m_memory;
    /// Bumped by every change of a key in the stripe: a disk read that a change overtook is not
    /// put in the memory tier.
    std::array<std::uint64_t, 64> m_stripeVersions {};
    ObserverToken m_terminateToken;
};
}
