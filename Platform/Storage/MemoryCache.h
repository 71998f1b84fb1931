#pragma once

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/ObserverToken.h"

#include <cstddef>
#include <iterator>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace plat {

/// Posted by the application when the system runs short of memory (the script command
/// `memory-warning`). The same name as the UI application's constant, kept here so that layers
/// without the UI can observe it.
inline constexpr const char* ApplicationDidReceiveMemoryWarningNotification = "UIApplicationDidReceiveMemoryWarningNotification";

/// A thread-safe key-to-value map for things that can be made again (decoded images, bytes that
/// also live in a file). It empties itself when the memory-warning notification is posted, as
/// the phone's cache evicts under memory pressure, and with a total cost limit it lets go of the
/// least recently used values (set or read) once the costs given with `setObject` pass it; the
/// value used last always stays. Without a limit (the default) it keeps everything.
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
        m_state->recency.splice(m_state->recency.end(), m_state->recency, it->second.use);
        return it->second.value;
    }

    /// `cost` counts against the total cost limit (bytes, say); values evicted for it go after
    /// the lock, so a last reference to something large is not let go of under it.
    void setObject(Value value, const std::string& key, std::size_t cost = 0)
    {
        std::vector<Value> evicted;
        std::lock_guard lock(m_state->mutex);
        auto& state = *m_state;
        if (auto it = state.values.find(key); it != state.values.end()) {
            state.totalCost -= it->second.cost;
            evicted.push_back(std::exchange(it->second.value, std::move(value)));
            it->second.cost = cost;
            state.recency.splice(state.recency.end(), state.recency, it->second.use);
        } else {
            state.recency.push_back(key);
            state.values.emplace(key, Entry { std::move(value), cost, std::prev(state.recency.end()) });
        }
        state.totalCost += cost;
        while (state.totalCostLimit > 0 && state.totalCost > state.totalCostLimit && state.values.size() > 1) {
            auto oldest = state.values.find(state.recency.front());
            evicted.push_back(std::move(oldest->second.value));
            state.erase(oldest);
        }
    }

    void removeObject(const std::string& key)
    {
        std::lock_guard lock(m_state->mutex);
        if (auto it = m_state->values.find(key); it != m_state->values.end())
            m_state->erase(it);
    }

    void removeAllObjects() { m_state->removeAll(); }

    std::size_t count() const
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->values.size();
    }

    /// The limit on the sum of the costs kept; 0, the default, for none. Lowering it evicts at the
    /// next `setObject`.
    void setTotalCostLimit(std::size_t limit)
    {
        std::lock_guard lock(m_state->mutex);
        m_state->totalCostLimit = limit;
    }
    std::size_t totalCost() const
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->totalCost;
    }

private:
    struct Entry {
        Value value;
        std::size_t cost;
        std::list<std::string>::iterator use;
    };
    struct State {
        void removeAll()
        {
            std::unordered_map<std::string, Entry> previous;
            std::lock_guard lock(mutex);
            previous.swap(values);
            recency.clear();
            totalCost = 0;
        }
        void erase(typename std::unordered_map<std::string, Entry>::iterator it)
        {
            totalCost -= it->second.cost;
            recency.erase(it->second.use);
            values.erase(it);
        }
        mutable std::mutex mutex;
        std::unordered_map<std::string, Entry> values;
        // Keys from the least to the most recently used.
        std::list<std::string> recency;
        std::size_t totalCost { 0 };
        std::size_t totalCostLimit { 0 };
    };

    std::shared_ptr<State> m_state;
    ObserverToken m_memoryWarningToken;
};

}
