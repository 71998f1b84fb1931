#pragma once

#include "Platform/Foundation/DispatchQueue.h"

#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

/// A thread-safe map from a key to a set of objects: a key exists only while its set is not
/// empty (or until it is popped). Every access to the map runs on a serial queue of its own
/// ("NBConcurrentMultiMapQueue"); `addObject`, `objectsForKey` and `popObjectsForKey` wait for
/// it, `removeObject` does not. Objects are compared as `Object` values (for a shared_ptr, by
/// address). None of the calls may be made from the map's own queue.
template<typename Key, typename Object>
class NBConcurrentMultiMap {
public:
    using Set = std::unordered_set<Object>;

    NBConcurrentMultiMap()
        : m_queue(plat::DispatchQueue::createSerial("NBConcurrentMultiMapQueue"))
        , m_state(std::make_shared<State>())
    {
    }

    NBConcurrentMultiMap(const NBConcurrentMultiMap&) = delete;
    NBConcurrentMultiMap& operator=(const NBConcurrentMultiMap&) = delete;

    /// Adds the object to the key's set; true exactly when the key was new.
    bool addObject(Object object, const Key& key)
    {
        bool isNew = false;
        m_queue->sync([&] {
            auto [it, inserted] = m_state->dictionary.try_emplace(key);
            isNew = inserted;
            it->second.insert(std::move(object));
        });
        return isNew;
    }

    /// Removes the object from the key's set later, dropping the key when its set empties.
    void removeObject(Object object, Key key)
    {
        m_queue->async([state = m_state, object = std::move(object), key = std::move(key)] {
            auto it = state->dictionary.find(key);
            if (it == state->dictionary.end())
                return;
            it->second.erase(object);
            if (it->second.empty())
                state->dictionary.erase(it);
        });
    }

    /// A copy of the key's set; none when the key is absent.
    std::optional<Set> objectsForKey(const Key& key) const
    {
        std::optional<Set> objects;
        m_queue->sync([&] {
            auto it = m_state->dictionary.find(key);
            if (it != m_state->dictionary.end())
                objects = it->second;
        });
        return objects;
    }

    /// The key's set (none when absent) with the key removed, in one step.
    std::optional<Set> popObjectsForKey(const Key& key)
    {
        std::optional<Set> objects;
        m_queue->sync([&] {
            auto it = m_state->dictionary.find(key);
            if (it != m_state->dictionary.end()) {
                objects = std::move(it->second);
                m_state->dictionary.erase(it);
            }
        });
        return objects;
    }

private:
    struct State {
        std::unordered_map<Key, Set> dictionary;
    };

    std::shared_ptr<plat::DispatchQueue> m_queue;
    // Shared with blocks still queued by `removeObject`, which may outlive the map.
    std::shared_ptr<State> m_state;
};
