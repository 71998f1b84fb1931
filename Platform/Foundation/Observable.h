#pragma once

#include "Platform/Foundation/ObserverToken.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace plat {

/// A property whose every set is announced to its observers with the old and the new value,
/// whether or not the value changed (product code that cares compares them itself). Observing
/// starts without an initial call and lasts as long as the returned token. Not thread-safe: use it
/// on the thread that owns the object (the main thread for everything the screens observe).
template<typename T>
class Observable {
public:
    using Observer = std::function<void(const T& oldValue, const T& newValue)>;

    Observable() = default;
    explicit Observable(T initial)
        : m_value(std::move(initial))
    {
    }

    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;

    const T& get() const { return m_value; }

    void set(T value)
    {
        T old = std::exchange(m_value, std::move(value));
        // Copy first: an observer may add or remove observers, or reset its own token.
        auto observers = m_state->observers;
        for (auto& [id, observer] : observers) {
            if (isRegistered(id))
                (*observer)(old, m_value);
        }
    }

    ObserverToken observe(Observer observer)
    {
        auto id = m_state->nextId++;
        m_state->observers.emplace_back(id, std::make_shared<Observer>(std::move(observer)));
        return ObserverToken([weakState = std::weak_ptr(m_state), id] {
            if (auto state = weakState.lock())
                std::erase_if(state->observers, [id](auto& entry) { return entry.first == id; });
        });
    }

private:
    struct State {
        std::uint64_t nextId { 1 };
        std::vector<std::pair<std::uint64_t, std::shared_ptr<Observer>>> observers;
    };

    bool isRegistered(std::uint64_t id) const
    {
        for (auto& entry : m_state->observers) {
            if (entry.first == id)
                return true;
        }
        return false;
    }

    T m_value {};
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

}
