#pragma once

#include "Platform/Foundation/ObserverToken.h"

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace plat {

using UserInfo = std::map<std::string, std::any>;

/// A posted notification. `object` identifies the sender (compared by address, never
/// dereferenced by the center); `userInfo` carries the values the notification documents.
struct Notification {
    std::string name;
    const void* object { nullptr };
    UserInfo userInfo;

    /// The user-info value under `key` when it holds a `T`.
    template<typename T>
    const T* value(const std::string& key) const
    {
        auto it = userInfo.find(key);
        return it == userInfo.end() ? nullptr : std::any_cast<T>(&it->second);
    }
};

/// Delivers notifications to the observers of their name (and, when an observer asked for one,
/// of their sender), synchronously on the posting thread, in the order the observers were added.
/// An observer added or removed during a post takes effect from the next post. Thread-safe.
class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    /// Observes `name` (from `object` only, unless it is null). The observation lasts as long as
    /// the returned token.
    ObserverToken addObserver(std::string name, const void* object, Handler handler);
    ObserverToken addObserver(std::string name, Handler handler) { return addObserver(std::move(name), nullptr, std::move(handler)); }

    void post(const Notification& notification);
    void post(std::string name, const void* object = nullptr, UserInfo userInfo = {});

private:
    struct Observer {
        std::uint64_t id;
        std::string name;
        const void* object;
        std::shared_ptr<Handler> handler;
    };

    void remove(std::uint64_t id);

    std::mutex m_mutex;
    std::vector<Observer> m_observers;
    std::uint64_t m_nextId { 1 };
    // Lets a token outlive the center without touching it.
    std::shared_ptr<NotificationCenter*> m_self = std::make_shared<NotificationCenter*>(this);
};

}
