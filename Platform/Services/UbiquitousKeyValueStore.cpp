/*
 * Answers reads from an in-memory dictionary and reconciles it with one property-list file that
 * other instances also write. Sets and removals change m_values and note the key in m_pendingKeys;
 * synchronize() then lays the pending keys over the file's content under a folder lock. Comparing
 * that content with m_fileSnapshot, the last state seen, reveals what others changed. A repeating
 * timer calls poll(), which synchronizes when the file's identity differs or changes are pending.
 * External changes are announced later, from the main queue.
 */
#include "Platform/Services/UbiquitousKeyValueStore.h"

#include "Platform/Foundation/Container.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Timer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

namespace plat {

namespace {

// The phone's store holds at most 1 MB; a file far beyond that is not ours to load.
constexpr std::uintmax_t MaximumFileSize = 16u << 20;

// Holds an exclusive advisory lock on the store's folder, so that two processes synchronizing at
// once cannot both read the old file and lose one another's keys.
class FolderLock {
public:
    // Each guard opens its own descriptor, and flock locks belong to the open file, so two stores
    // in one process exclude each other as well.
    explicit FolderLock(const std::filesystem::path& folder)
        : m_fd(::open((folder / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_EX);
    }
    ~FolderLock()
    {
        if (m_fd >= 0) {
            ::flock(m_fd, LOCK_UN);
            ::close(m_fd);
        }
    }
    // A copy would unlock and close the same descriptor a second time.
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int m_fd;
};

std::mutex s_defaultMutex;
std::optional<std::filesystem::path> s_sharedRoot;
std::shared_ptr<UbiquitousKeyValueStore> s_defaultStore;

}

void UbiquitousKeyValueStore::setSharedRoot(std::filesystem::path folder)
{
    // A default store already made keeps its folder; the new one counts when defaultStore() next
    // has to open a store.
    std::lock_guard lock(s_defaultMutex);
    s_sharedRoot = std::move(folder);
}

std::filesystem::path UbiquitousKeyValueStore::sharedRoot()
{
    std::lock_guard lock(s_defaultMutex);
    if (s_sharedRoot)
        return *s_sharedRoot;
    if (const char* env = std::getenv("VELDRIN_CLOUD_DIR"); env && *env)
        return env;
    return Container::defaultHome("CloudStore");
}

std::shared_ptr<UbiquitousKeyValueStore> UbiquitousKeyValueStore::defaultStore()
{
    {
        // This scope must end before sharedRoot() is called below: that takes the same mutex,
        // which isn't recursive.
        std::lock_guard lock(s_defaultMutex);
        if (s_defaultStore)
            return s_defaultStore;
    }
    auto store = open(sharedRoot());
    std::lock_guard lock(s_defaultMutex);
    // Another caller may have installed a store while the mutex was free; the first one stays and
    // this one is dropped.
    if (!s_defaultStore)
        s_defaultStore = store;
    return s_defaultStore;
}

void UbiquitousKeyValueStore::resetDefaultStore()
{
    // Declared before the lock, so it is destroyed after the unlock and a last reference runs the
    // store's destructor outside the mutex.
    std::shared_ptr<UbiquitousKeyValueStore> dropped;
    std::lock_guard lock(s_defaultMutex);
    dropped = std::move(s_defaultStore);
}

std::shared_ptr<UbiquitousKeyValueStore> UbiquitousKeyValueStore::open(std::filesystem::path folder)
{
    auto store = std::shared_ptr<UbiquitousKeyValueStore>(new UbiquitousKeyValueStore(std::move(folder)));
    // The store owns the timer, so a strong capture here would form a cycle and the destructor
    // would never run.
    store->m_pollTimer = Timer::createRepeating(PollInterval, [weak = std::weak_ptr(store)] {
        if (auto self = weak.lock())
            self->poll();
    });
    return store;
}

UbiquitousKeyValueStore::UbiquitousKeyValueStore(std::filesystem::path folder)
    : m_file(folder / FileName)
{
    files::createDirectories(folder);
    // Taken before the read: if the file is replaced in between, the older identity makes the next
    // poll look again instead of missing the change.
    m_identity = currentIdentity();
    m_fileSnapshot = readFile();
    m_values = m_fileSnapshot;
}

UbiquitousKeyValueStore::~UbiquitousKeyValueStore()
{
    if (m_pollTimer)
        m_pollTimer->invalidate();
}

UbiquitousKeyValueStore::FileIdentity UbiquitousKeyValueStore::currentIdentity() const
{
    struct stat info { };
    if (::stat(m_file.c_str(), &info) != 0)
        return {};
    // The time is in nanoseconds, so 2 s and 5 ns become 2000000005. A file that can't be examined
    // gives the default identity, and two of those compare equal.
    return { std::uintmax_t(info.st_ino), std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
        std::uintmax_t(info.st_size), true };
}

PropertyList::Dictionary UbiquitousKeyValueStore::readFile() const
{
    auto bytes = files::read(m_file, MaximumFileSize);
    if (!bytes)
        return {};
    auto plist = PropertyList::fromBytes(std::span<const std::uint8_t>(*bytes));
    // A damaged file counts as empty; the next synchronization writes a sound one.
    if (!plist || !plist->asDictionary())
        return {};
    return *plist->asDictionary();
}

std::optional<PropertyList> UbiquitousKeyValueStore::objectForKey(const std::string& key) const
{
    auto it = m_values.find(key);
    if (it == m_values.end())
        return std::nullopt;
    return it->second;
}

std::optional<std::string> UbiquitousKeyValueStore::stringForKey(const std::string& key) const
{
    auto it = m_values.find(key);
    if (it == m_values.end() || !it->second.asString())
        return std::nullopt;
    return *it->second.asString();
}

std::optional<PropertyList::Array> UbiquitousKeyValueStore::arrayForKey(const std::string& key) const
{
    auto it = m_values.find(key);
    if (it == m_values.end() || !it->second.asArray())
        return std::nullopt;
    return *it->second.asArray();
}

std::optional<PropertyList::Dictionary> UbiquitousKeyValueStore::dictionaryForKey(const std::string& key) const
{
    auto it = m_values.find(key);
    if (it == m_values.end() || !it->second.asDictionary())
        return std::nullopt;
    return *it->second.asDictionary();
}

std::optional<Data> UbiquitousKeyValueStore::dataForKey(const std::string& key) const
{
    auto it = m_values.find(key);
    if (it == m_values.end() || !it->second.asData())
        return std::nullopt;
    return *it->second.asData();
}

std::int64_t UbiquitousKeyValueStore::longLongForKey(const std::string& key) const
{
    auto it = m_values.find(key);
    return it == m_values.end() ? 0 : it->second.integerValue();
}

double UbiquitousKeyValueStore::doubleForKey(const std::string& key) const
{
    auto it = m_values.find(key);
    return it == m_values.end() ? 0 : it->second.doubleValue();
}

bool UbiquitousKeyValueStore::boolForKey(const std::string& key) const
{
    auto it = m_values.find(key);
    return it != m_values.end() && it->second.boolValue();
}

void UbiquitousKeyValueStore::setObject(const std::string& key, PropertyList value)
{
    if (value.isNull())
        m_values.erase(key);
    else
        m_values[key] = std::move(value);
    // Noted for removals too: a pending key without an entry in m_values is what tells
    // synchronize() to erase it from the file.
    m_pendingKeys.insert(key);
}

bool UbiquitousKeyValueStore::synchronize()
{
    files::createDirectories(m_file.parent_path());
    // Held until return, so that the read, the merge and the write form one step for other
    // instances.
    FolderLock lock(m_file.parent_path());
    auto identity = currentIdentity();
    auto onFile = identity == m_identity ? m_fileSnapshot : readFile();

    // Keys another instance changed since we last looked, unless we changed them too (ours win).
    std::vector<std::string> external;
    auto consider = [&](const std::string& key) {
        if (m_pendingKeys.contains(key))
            return;
        auto a = onFile.find(key);
        auto b = m_fileSnapshot.find(key);
        // Same means absent from both, or present in both with equal values. A key with 2 in the
        // snapshot but gone from the file differs in presence, so it is reported and no end
        // iterator is dereferenced.
        bool same = (a == onFile.end()) == (b == m_fileSnapshot.end()) && (a == onFile.end() || a->second == b->second);
        if (!same)
            external.push_back(key);
    };
    for (auto& [key, value] : onFile)
        consider(key);
    // Finds the keys others removed; those still on file were considered above and would be listed
    // twice.
    for (auto& [key, value] : m_fileSnapshot) {
        if (!onFile.contains(key))
            consider(key);
    }

    // With x=1, y=2 on file, x set to 5 and y removed here, the result is x=5 alone.
    auto merged = onFile;
    for (auto& key : m_pendingKeys) {
        if (auto it = m_values.find(key); it != m_values.end())
            merged[key] = it->second;
        else
            merged.erase(key);
    }

    bool written = true;
    // Without pending keys nothing is written, so the file's identity stays put and other
    // instances aren't prompted to synchronize.
    if (!m_pendingKeys.empty()) {
        auto bytes = PropertyList(merged).toBinary();
        written = files::writeAtomically(m_file, std::span<const std::uint8_t>(bytes), true);
    }
    if (written) {
        m_pendingKeys.clear();
        m_fileSnapshot = merged;
        // Read again after the write, so that poll() doesn't mistake this instance's own file for
        // someone else's.
        m_identity = currentIdentity();
    } else {
        // Keep the pending keys for the next attempt, but take in what others wrote.
        m_fileSnapshot = onFile;
        m_identity = identity;
    }
    // Also done after a failed write: the merge holds both the others' values and the pending
    // ones.
    m_values = std::move(merged);

    if (!external.empty())
        post(ServerChange, std::move(external));
    return written;
}

void UbiquitousKeyValueStore::poll()
{
    // Pending keys count too, so a set reaches the file without an explicit synchronize(), and a
    // failed write is retried.
    if (currentIdentity() != m_identity || !m_pendingKeys.empty())
        synchronize();
}

void UbiquitousKeyValueStore::simulateExternalChange(ChangeReason reason, std::vector<std::string> changedKeys)
{
    // Only the notification is sent; neither the values nor the file change.
    post(reason, std::move(changedKeys));
}

void UbiquitousKeyValueStore::post(ChangeReason reason, std::vector<std::string> keys)
{
    // Never from inside the call that found the change: observers merge and write back.
    dispatchAsyncMain([weak = weak_from_this(), reason, keys = std::move(keys)] {
        // A store destroyed before the block runs posts nothing; otherwise this reference keeps it
        // alive while observers receive its raw pointer.
        auto self = weak.lock();
        if (!self)
            return;
        UserInfo info {
            { ChangeReasonKey, std::int64_t(reason) },
            { ChangedKeysKey, keys },
        };
        NotificationCenter::defaultCenter().post(DidChangeExternallyNotification, self.get(), std::move(info));
    });
}

}
