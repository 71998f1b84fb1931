#pragma once

#include "Platform/Foundation/PropertyList.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace plat {

/// A user-defaults store: typed values under string keys, persisted as a binary property list.
///
/// One store per container (`standard()`), or per file (`open()`); opening the same file twice
/// gives the same store. Safe to use from any thread.
///
/// Writing: a set changes the store in memory at once; the file is written by `synchronize()`
/// (atomically: temporary file and rename, mode 0600, since the store holds the last GPS fix and
/// its place name) and, for anything still unsaved, when the store goes away at process exit.
/// Registered defaults answer reads when nothing is stored under a key, and are never written.
///
/// Damage: each write keeps the file it replaces beside it, as `<file>.bak` (the same owner-only
/// mode). A file that no longer reads as a dictionary (truncated, overwritten, bytes flipped by a
/// failing disk) is read from that copy instead, with one warning in the log; without a good copy
/// the store starts empty, with a warning too. Either way the file is written whole again at the
/// next save.
///
/// Typed getters answer false / 0 / none for an absent key or a value of another kind; numbers
/// convert between integer, real and bool as the phone's store does.
class UserDefaults {
public:
    /// Added to the file's name to name the copy kept at each write.
    static constexpr const char* BackupSuffix = ".bak";

    static std::shared_ptr<UserDefaults> standard();
    static std::shared_ptr<UserDefaults> open(std::filesystem::path file);
    /// Lets go of every open store (each writes what is unsaved when its last user lets go), so
    /// the next `open()` reads its file again, as a new process would.
    static void closeAll();
    ~UserDefaults();

    const std::filesystem::path& file() const { return m_file; }

    bool boolForKey(const std::string& key) const;
    std::int64_t integerForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;
    float floatForKey(const std::string& key) const;
    std::optional<std::string> stringForKey(const std::string& key) const;
    std::optional<Date> dateForKey(const std::string& key) const;
    std::optional<Data> dataForKey(const std::string& key) const;
    std::optional<PropertyList::Array> arrayForKey(const std::string& key) const;
    std::optional<PropertyList::Dictionary> dictionaryForKey(const std::string& key) const;
    std::optional<PropertyList> objectForKey(const std::string& key) const;
    /// Stored or registered.
    bool hasValueForKey(const std::string& key) const;

    void setBool(const std::string& key, bool value);
    void setInteger(const std::string& key, std::int64_t value);
    void setDouble(const std::string& key, double value);
    void setFloat(const std::string& key, float value);
    void setString(const std::string& key, const std::string& value);
    void setDate(const std::string& key, Date value);
    void setData(const std::string& key, const Data& value);
    void setArray(const std::string& key, const PropertyList::Array& value);
    void setDictionary(const std::string& key, const PropertyList::Dictionary& value);
    /// A null value removes the key, as setting nil does on the phone.
    void setObject(const std::string& key, const PropertyList& value);
    void removeObjectForKey(const std::string& key);

    /// Values answered for keys with nothing stored; merged over earlier registrations, held in
    /// memory only.
    void registerDefaults(const PropertyList::Dictionary& defaults);

    /// Writes the stored values now, unless the file already holds them (nothing set since it was
    /// read or written: a set to the value already stored changes nothing). False when the file
    /// could not be written.
    bool synchronize();

private:
    explicit UserDefaults(std::filesystem::path file);
    static std::optional<PropertyList::Dictionary> readValues(const std::filesystem::path& file);
    std::filesystem::path backupFile() const;
    const PropertyList* lookup(const std::string& key) const; // caller holds m_mutex
    void store(const std::string& key, PropertyList value);

    std::filesystem::path m_file;
    mutable std::mutex m_mutex;
    // Held by a save from before it takes its copy of the values until the file is written, so
    // saves land in order while readers and setters go on.
    std::mutex m_saveMutex;
    PropertyList::Dictionary m_values;
    PropertyList::Dictionary m_registered;
    bool m_dirty { false };
    // The file holds `m_values`: it was read whole, or written, and nothing changed since.
    bool m_fileCurrent { false };
    // The file on the disk reads whole (it was read so, or this store wrote it), so a write may
    // keep it as the backup. Guarded by `m_saveMutex` once the store is made.
    bool m_fileIsGood { false };
    // Counts the changes to `m_values`, so a save knows whether one came in while it wrote.
    std::uint64_t m_changes { 0 };
};

}
