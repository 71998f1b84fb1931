#pragma once

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/ObserverToken.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace plat {

/// Posted by the application when the system runs short of memory (the script command
/// `memory-warning`). The same name as the UI application's constant, kept here so that layers
/// without the UI can observe it.
inline constexpr const char* ApplicationDidReceiveMemoryWarningNotification = "UIApplicationDidReceiveMemoryWarningNotification";

/// A thread-safe key-to-value map for things that can be made again (decoded images, bytes that
/// also live in a file). It sets no count or size limit; instead it empties itself when the
/// memory-warning notification is posted, as the phone's cache evicts under memory pressure.
///
/// Every call is synchronous and may come from any thread. Values are copied in and out, so
/// keep large values behind a `std::shared_ptr<const T>`.
template<typename Value>
class MemoryCache {
public:
    MemoryCache()
        : m_state(std::make_shared<State>())
    {
        std::weak_ptr<State> weakState = m_state;
        // The observer holds the state weakly: a post already under way on another thread may
        // still call it after this cache is gone.
        m_memoryWarningToken = NotificationCenter::defaultCenter().addObserver(ApplicationDidReceiveMemoryWarningNotification,
            [weakState](const Notification&) {
                if (auto state = weakState.lock())
                    state->removeAll();
            });
    }

    MemoryCache(const MemoryCache&) = delete;
    MemoryCache& operator=(const MemoryCache&) = delete;

    std::optional<Value> object(const std::string& key) const
    {
        std::lock_guard lock(m_state->mutex);
        auto it = m_state->values.find(key);
        if (it == m_state->values.end())
            return std::nullopt;
        return it->second;
    }

    void setObject(Value value, const std::string& key)
    {
        std::lock_guard lock(m_state->mutex);
        m_state->values.insert_or_assign(key, std::move(value));
    }

    void removeObject(const std::string& key)
    {
        std::lock_guard lock(m_state->mutex);
        m_state->values.erase(key);
    }

    void removeAllObjects() { m_state->removeAll(); }

    std::size_t count() const
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->values.size();
    }

private:
    struct State {
        void removeAll()
        {
            std::lock_guard lock(mutex);
            values.clear();
        }
        mutable std::mutex mutex;
        std::unordered_map<std::string, Value> values;
    };

    std::shared_ptr<State> m_state;
    ObserverToken m_memoryWarningToken;
};

}
