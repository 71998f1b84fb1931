#pragma once

#include "Platform/Foundation/PropertyList.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace plat {

class Timer;

/// The cloud key-value store: a small dictionary of property-list values that every app instance
/// of the user shares. Here the "cloud" is one file in a folder shared by the apps' containers
/// (`sharedRoot()`, configurable); instances in other processes — or a second instance in a test —
/// are the user's other devices.
///
/// A set changes this instance at once; `synchronize()` merges: it reads the file, takes the
/// values other instances wrote there (this instance's own unsynchronized changes win for the same
/// key), writes the result atomically and, when other instances changed keys, posts
/// `DidChangeExternallyNotification` (object: this store; user info: `ChangeReasonKey` →
/// `std::int64_t` reason, `ChangedKeysKey` → `std::vector<std::string>`) on the default
/// notification center, from a block queued on the main queue. The store also looks at the file
/// every `PollInterval` seconds of the run-loop clock and synchronizes when another instance
/// replaced it, as the phone's store does when the server pushes a change.
///
/// Main thread only.
class UbiquitousKeyValueStore : public std::enable_shared_from_this<UbiquitousKeyValueStore> {
public:
    static constexpr const char* DidChangeExternallyNotification = "NSUbiquitousKeyValueStoreDidChangeExternallyNotification";
    static constexpr const char* ChangeReasonKey = "NSUbiquitousKeyValueStoreChangeReasonKey";
    static constexpr const char* ChangedKeysKey = "NSUbiquitousKeyValueStoreChangedKeysKey";
    static constexpr const char* FileName = "CloudKeyValueStore.plist";
    static constexpr double PollInterval = 2.0;

    enum ChangeReason : std::int64_t {
        ServerChange = 0,
        InitialSyncChange = 1,
        QuotaViolationChange = 2,
        AccountChange = 3,
    };

    /// The store of the shared root, made on first use.
    static std::shared_ptr<UbiquitousKeyValueStore> defaultStore();
    /// The folder of the default store: set by the executables (before the first
    /// `defaultStore()`) and by tests. Default: `$VELDRIN_CLOUD_DIR`, else the "CloudStore"
    /// folder beside the default containers.
    static void setSharedRoot(std::filesystem::path folder);
    static std::filesystem::path sharedRoot();
    /// Forgets the default store, so the next `defaultStore()` opens the shared root afresh.
    static void resetDefaultStore();

    /// A separate instance over the file in `folder` (another device, in tests).
    static std::shared_ptr<UbiquitousKeyValueStore> open(std::filesystem::path folder);

    ~UbiquitousKeyValueStore();
    UbiquitousKeyValueStore(const UbiquitousKeyValueStore&) = delete;
    UbiquitousKeyValueStore& operator=(const UbiquitousKeyValueStore&) = delete;

    const std::filesystem::path& file() const { return m_file; }

    /// Typed reads answer none (or 0, false) when the key is absent or holds another kind.
    std::optional<PropertyList> objectForKey(const std::string& key) const;
    std::optional<std::string> stringForKey(const std::string& key) const;
    std::optional<PropertyList::Array> arrayForKey(const std::string& key) const;
    std::optional<PropertyList::Dictionary> dictionaryForKey(const std::string& key) const;
    std::optional<Data> dataForKey(const std::string& key) const;
    std::int64_t longLongForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;
    bool boolForKey(const std::string& key) const;
    const PropertyList::Dictionary& dictionaryRepresentation() const { return m_values; }

    /// A null value removes the key.
    void setObject(const std::string& key, PropertyList value);
    void setString(const std::string& key, std::string value) { setObject(key, PropertyList(std::move(value))); }
    void setArray(const std::string& key, PropertyList::Array value) { setObject(key, PropertyList(std::move(value))); }
    void setDictionary(const std::string& key, PropertyList::Dictionary value) { setObject(key, PropertyList(std::move(value))); }
    void setData(const std::string& key, Data value) { setObject(key, PropertyList(std::move(value))); }
    void setLongLong(const std::string& key, std::int64_t value) { setObject(key, PropertyList(value)); }
    void setDouble(const std::string& key, double value) { setObject(key, PropertyList(value)); }
    void setBool(const std::string& key, bool value) { setObject(key, PropertyList(value)); }
    void removeObjectForKey(const std::string& key) { setObject(key, PropertyList()); }

    /// Merges with the file as described above. False when the file could not be written (the
    /// changes stay pending and go out with the next synchronization).
    bool synchronize();

    /// Posts the external-change notification as the phone would for `reason` (tests and app
    /// scripts: an account change, a quota violation, an initial sync).
    void simulateExternalChange(ChangeReason reason, std::vector<std::string> changedKeys);

private:
    explicit UbiquitousKeyValueStore(std::filesystem::path folder);

    struct FileIdentity {
        std::uintmax_t inode { 0 };
        std::int64_t modified { 0 };
        std::uintmax_t size { 0 };
        bool exists { false };
        bool operator==(const FileIdentity&) const = default;
    };

    FileIdentity currentIdentity() const;
    PropertyList::Dictionary readFile() const;
    void poll();
    void post(ChangeReason reason, std::vector<std::string> keys);

    std::filesystem::path m_file;
    PropertyList::Dictionary m_values;        // what this instance answers
    PropertyList::Dictionary m_fileSnapshot;  // the file as this instance last read or wrote it
    std::set<std::string> m_pendingKeys;      // set or removed here since the last synchronization
    FileIdentity m_identity;
    std::shared_ptr<Timer> m_pollTimer;
};

}
