/*
 * Keeps a mutex-guarded list of observers and calls the matching ones on the posting thread.
 * Adding appends an entry with a fresh id and returns a token that removes that id when it goes
 * away. Posting works on a copy of the matches, so the lock is free while handlers run and they
 * may post, observe or drop tokens themselves.
 */
#include "Platform/Foundation/NotificationCenter.h"

#include <algorithm>

namespace plat {

// Never destroyed, so posts and tokens released during static destruction still find it.
NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter* center = new NotificationCenter();
    return *center;
}

ObserverToken NotificationCenter::addObserver(std::string name, const void* object, Handler handler)
{
    std::uint64_t id;
    {
        std::lock_guard lock(m_mutex);
        id = m_nextId++;
        m_observers.push_back(Observer { id, std::move(name), object, std::make_shared<Handler>(std::move(handler)) });
    }
    return ObserverToken([weakSelf = std::weak_ptr(m_self), id] {
        if (auto self = weakSelf.lock())
            (*self)->remove(id);
    });
}

void NotificationCenter::remove(std::uint64_t id)
{
    // Declared before the lock so that it is destroyed after it: destroying a handler's captures
    // may reset another token, which comes back here and would deadlock on the mutex.
    std::shared_ptr<Handler> dropped; // released outside the lock
    std::lock_guard lock(m_mutex);
    auto it = std::find_if(m_observers.begin(), m_observers.end(), [&](auto& o) { return o.id == id; });
    if (it == m_observers.end())
        return;
    dropped = std::move(it->handler);
    m_observers.erase(it);
}

void NotificationCenter::post(const Notification& notification)
{
    // The shared pointers keep a handler alive through its call, even if it removes itself.
    std::vector<std::pair<std::uint64_t, std::shared_ptr<Handler>>> matching;
    {
        std::lock_guard lock(m_mutex);
        for (auto& observer : m_observers) {
            if (observer.name == notification.name && (!observer.object || observer.object == notification.object))
                matching.emplace_back(observer.id, observer.handler);
        }
    }
    for (auto& [id, handler] : matching) {
        // An observer removed by an earlier handler of this post is not called.
        bool stillObserving;
        {
            std::lock_guard lock(m_mutex);
            // A named copy: clang before 16 cannot capture a structured binding in a lambda.
            const std::uint64_t observerId = id;
            stillObserving = std::any_of(m_observers.begin(), m_observers.end(), [&](auto& o) { return o.id == observerId; });
        }
        if (stillObserving)
            (*handler)(notification);
    }
}

void NotificationCenter::post(std::string name, const void* object, UserInfo userInfo)
{
    post(Notification { std::move(name), object, std::move(userInfo) });
}

}
