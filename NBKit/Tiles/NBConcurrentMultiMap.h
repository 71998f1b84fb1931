#pragma once

#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>

/// A thread-safe map from a key to a set of objects: a key exists only while its set is not
/// empty (or until it is popped). Every access holds the map's lock for a few map operations and
/// never waits on a queue: the callers are the workers of the global pool (many tiles requested
/// at once), and a worker waiting for a queue that needs a worker of the same pool could wait for
/// ever once every worker did. Objects are compared as `Object` values (for a shared_ptr, by
/// address).
template<typename Key, typename Object>
class NBConcurrentMultiMap {
public:
    using Set = std::unordered_set<Object>;

    NBConcurrentMultiMap() = default;

    NBConcurrentMultiMap(const NBConcurrentMultiMap&) = delete;
    NBConcurrentMultiMap& operator=(const NBConcurrentMultiMap&) = delete;

    /// Adds the object to the key's set; true exactly when the key was new.
    bool addObject(Object object, const Key& key)
    {
        std::lock_guard lock(m_mutex);
        auto [it, inserted] = m_dictionary.try_emplace(key);
        it->second.insert(std::move(object));
        return inserted;
    }

    /// Removes the object from the key's set, dropping the key when its set empties.
    void removeObject(const Object& object, const Key& key)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_dictionary.find(key);
        if (it == m_dictionary.end())
            return;
        it->second.erase(object);
        if (it->second.empty())
            m_dictionary.erase(it);
    }

    /// A copy of the key's set; none when the key is absent.
    std::optional<Set> objectsForKey(const Key& key) const
    {
        std::lock_guard lock(m_mutex);
        auto it = m_dictionary.find(key);
        if (it == m_dictionary.end())
            return std::nullopt;
        return it->second;
    }

    /// The key's set (none when absent) with the key removed, in one step.
    std::optional<Set> popObjectsForKey(const Key& key)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_dictionary.find(key);
        if (it == m_dictionary.end())
            return std::nullopt;
        std::optional<Set> objects = std::move(it->second);
        m_dictionary.erase(it);
        return objects;
    }

private:
    mutable std::mutex m_mutex;
    std::unordered_map<Key, Set> m_dictionary;
};
