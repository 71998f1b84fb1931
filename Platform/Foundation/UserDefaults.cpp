#include "Platform/Foundation/UserDefaults.h"

#include "Platform/Foundation/Container.h"
#include "Platform/Foundation/Log.h"

#include <cmath>
#include <map>

namespace plat {

namespace {

std::mutex storesMutex;
// One store per file for the life of the process; the map keeps them until exit, when each
// writes what is still unsaved.
std::map<std::filesystem::path, std::shared_ptr<UserDefaults>>& stores()
{
    static std::map<std::filesystem::path, std::shared_ptr<UserDefaults>> map;
    return map;
}

std::filesystem::path normalized(const std::filesystem::path& file)
{
    std::error_code error;
    auto absolute = std::filesystem::absolute(file, error);
    return (error ? file : absolute).lexically_normal();
}

}

UserDefaults::UserDefaults(std::filesystem::path file)
    : m_file(std::move(file))
{
    files::createDirectories(m_file.parent_path());
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(m_file, error)))
        return; // a fresh store
    if (auto values = readValues(m_file)) {
        m_values = std::move(*values);
        m_fileCurrent = true;
        m_fileIsGood = true;
        return;
    }
    // A damaged file (a crash of the disk, a tool that wrote into it) would otherwise cost every
    // setting. The copy kept at the last write holds all but that write's changes.
    const auto backup = backupFile();
    if (auto values = readValues(backup)) {
        m_values = std::move(*values);
        log::warning("user defaults: " + m_file.string() + " is damaged; read the copy kept before its last write, "
            + backup.filename().string());
    } else {
        log::warning("user defaults: " + m_file.string() + " is damaged and no good copy of it is kept; every setting starts anew");
    }
    // The file is written whole again at the next save, or at exit.
    m_dirty = true;
}

std::optional<PropertyList::Dictionary> UserDefaults::readValues(const std::filesystem::path& file)
{
    auto stored = PropertyList::readFile(file);
    if (auto* dictionary = stored ? stored->asDictionary() : nullptr)
        return std::move(*dictionary);
    return std::nullopt;
}

std::filesystem::path UserDefaults::backupFile() const
{
    auto backup = m_file;
    backup += BackupSuffix;
    return backup;
}

UserDefaults::~UserDefaults()
{
    // The last save, at exit. A container folder removed meanwhile (a test's temporary home)
    // is not brought back for it. Nothing else holds the store any more: its flag is read as is.
    std::error_code error;
    if (m_dirty && std::filesystem::is_directory(m_file.parent_path(), error))
        synchronize();
}

std::shared_ptr<UserDefaults> UserDefaults::standard()
{
    const Container& container = Container::current();
    return open(container.preferences() / (container.name() + ".plist"));
}

std::shared_ptr<UserDefaults> UserDefaults::open(std::filesystem::path file)
{
    auto key = normalized(file);
    std::lock_guard lock(storesMutex);
    auto& store = stores()[key];
    if (!store)
        store = std::shared_ptr<UserDefaults>(new UserDefaults(key));
    return store;
}

void UserDefaults::closeAll()
{
    std::map<std::filesystem::path, std::shared_ptr<UserDefaults>> closing;
    {
        std::lock_guard lock(storesMutex);
        closing.swap(stores());
    }
}

const PropertyList* UserDefaults::lookup(const std::string& key) const
{
    if (auto it = m_values.find(key); it != m_values.end())
        return &it->second;
    if (auto it = m_registered.find(key); it != m_registered.end())
        return &it->second;
    return nullptr;
}

bool UserDefaults::boolForKey(const std::string& key) const
{
    std::lock_guard lock(m_mutex);
    const PropertyList* value = lookup(key);
    return value && (value->isBool() || value->isNumber() || value->isString()) && value->boolValue();
}

std::int64_t UserDefaults::integerForKey(const std::string& key) const
{
    std::lock_guard lock(m_mutex);
    const PropertyList* value = lookup(key);
    return value ? value->integerValue() : 0;
}

double UserDefaults::doubleForKey(const std::string& key) const
{
    std::lock_guard lock(m_mutex);
    const PropertyList* value = lookup(key);
    return value ? value->doubleValue() : 0;
}

float UserDefaults::floatForKey(const std::string& key) const
{
    return float(doubleForKey(key));
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const
{
    std::lock_guard lock(m_mutex);
    const PropertyList* value = lookup(key);
    if (auto* s = value ? value->asString() : nullptr)
        return *s;
    return std::nullopt;
}

std::optional<Date> UserDefaults::dateForKey(const std::string& key) const
{
    std::lock_guard lock(m_mutex);
    const PropertyList* value = lookup(key);
    if (auto* d = value ? value->asDate() : nullptr)
        return *d;
    return std::nullopt;
}

std::optional<Data> UserDefaults::dataForKey(const std::string& key) const
{
    std::lock_guard lock(m_mutex);
    const PropertyList* value = lookup(key);
    if (auto* d = value ? value->asData() : nullptr)
        return *d;
    return std::nullopt;
}

std::optional<PropertyList::Array> UserDefaults::arrayForKey(const std::string& key) const
{
    std::lock_guard lock(m_mutex);
    const PropertyList* value = lookup(key);
    if (auto* a = value ? value->asArray() : nullptr)
        return *a;
    return std::nullopt;
}

std::optional<PropertyList::Dictionary> UserDefaults::dictionaryForKey(const std::string& key) const
{
    std::lock_guard lock(m_mutex);
    const PropertyList* value = lookup(key);
    if (auto* d = value ? value->asDictionary() : nullptr)
        return *d;
    return std::nullopt;
}

std::optional<PropertyList> UserDefaults::objectForKey(const std::string& key) const
{
    std::lock_guard lock(m_mutex);
    const PropertyList* value = lookup(key);
    if (!value)
        return std::nullopt;
    return *value;
}

bool UserDefaults::hasValueForKey(const std::string& key) const
{
    std::lock_guard lock(m_mutex);
    return lookup(key) != nullptr;
}

void UserDefaults::store(const std::string& key, PropertyList value)
{
    std::lock_guard lock(m_mutex);
    auto existing = m_values.find(key);
    if (value.isNull()) {
        if (existing == m_values.end())
            return;
        m_values.erase(existing);
    } else if (existing != m_values.end()) {
        // The launch sets counters and flags to what they already are, and saves after each.
        if (existing->second == value)
            return;
        existing->second = std::move(value);
    } else {
        m_values.emplace(key, std::move(value));
    }
    m_dirty = true;
    m_fileCurrent = false;
    ++m_changes;
}

void UserDefaults::setBool(const std::string& key, bool value) { store(key, PropertyList(value)); }
void UserDefaults::setInteger(const std::string& key, std::int64_t value) { store(key, PropertyList(value)); }
void UserDefaults::setDouble(const std::string& key, double value) { store(key, PropertyList(value)); }
void UserDefaults::setFloat(const std::string& key, float value) { store(key, PropertyList(value)); }
void UserDefaults::setString(const std::string& key, const std::string& value) { store(key, PropertyList(value)); }
void UserDefaults::setDate(const std::string& key, Date value) { store(key, PropertyList(value)); }
void UserDefaults::setData(const std::string& key, const Data& value) { store(key, PropertyList(value)); }
void UserDefaults::setArray(const std::string& key, const PropertyList::Array& value) { store(key, PropertyList(value)); }
void UserDefaults::setDictionary(const std::string& key, const PropertyList::Dictionary& value) { store(key, PropertyList(value)); }
void UserDefaults::setObject(const std::string& key, const PropertyList& value) { store(key, value); }
void UserDefaults::removeObjectForKey(const std::string& key) { store(key, PropertyList()); }

void UserDefaults::registerDefaults(const PropertyList::Dictionary& defaults)
{
    std::lock_guard lock(m_mutex);
    for (auto& [key, value] : defaults) {
        if (!value.isNull())
            m_registered.insert_or_assign(key, value);
    }
}

bool UserDefaults::synchronize()
{
    // Each save waits for the disk (the file is flushed before it replaces the old one): without
    // the values' lock, so the main thread reading a setting never waits for another's save.
    std::lock_guard saving(m_saveMutex);
    Data bytes;
    std::uint64_t changes = 0;
    {
        std::lock_guard lock(m_mutex);
        if (m_fileCurrent)
            return true;
        bytes = PropertyList(m_values).toBinary();
        changes = m_changes;
    }
    // Only a file known to read whole is kept as the backup: a damaged one never replaces it.
    bool written = m_fileIsGood ? files::writeAtomicallyKeepingBackup(m_file, bytes, backupFile(), true)
                                : files::writeAtomically(m_file, bytes, true);
    if (!written)
        return false;
    m_fileIsGood = true;
    std::lock_guard lock(m_mutex);
    // A change made while the file was written is saved by the next call, or at exit.
    if (m_changes == changes) {
        m_dirty = false;
        m_fileCurrent = true;
    }
    return true;
}

}
