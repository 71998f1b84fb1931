#pragma once

#include <functional>
#include <utility>

namespace plat {

/// Keeps one observation alive: a notification observer or an observable-property observer.
/// Destroying (or resetting) the token removes the observation, so an object that keeps its tokens
/// as members stops observing when it goes away.
class [[nodiscard]] ObserverToken {
public:
    ObserverToken() = default;
    explicit ObserverToken(std::function<void()> remove)
        : m_remove(std::move(remove))
    {
    }
    ObserverToken(ObserverToken&& other) noexcept
        : m_remove(std::exchange(other.m_remove, nullptr))
    {
    }
    ObserverToken& operator=(ObserverToken&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_remove = std::exchange(other.m_remove, nullptr);
        }
        return *this;
    }
    ObserverToken(const ObserverToken&) = delete;
    ObserverToken& operator=(const ObserverToken&) = delete;
    ~ObserverToken() { reset(); }

    void reset()
    {
        if (auto remove = std::exchange(m_remove, nullptr))
            remove();
    }
    bool isActive() const { return bool(m_remove); }

private:
    std::function<void()> m_remove;
};

}
