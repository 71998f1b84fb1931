#pragma once

#include "NBKit/Cache/NBEntity.h"

#include "Platform/Foundation/Error.h"

#include <atomic>
#include <mutex>
#include <optional>

/// The minimal base of a service: its result, its error and whether it was cancelled.
///
/// `result` and `error` are written where the service finishes (the global queue, the request
/// manager's queue) and read anywhere, typically by the completion on the main queue.
class NBService {
public:
    virtual ~NBService() = default;

    /// The parsed answer; null until finished, and on failure.
    NBEntity result() const
    {
        std::lock_guard lock(m_outcomeMutex);
        return m_result;
    }
    void setResult(NBEntity result)
    {
        std::lock_guard lock(m_outcomeMutex);
        m_result = std::move(result);
    }
    /// The failure; none on success.
    std::optional<plat::Error> error() const
    {
        std::lock_guard lock(m_outcomeMutex);
        return m_error;
    }
    void setError(std::optional<plat::Error> error)
    {
        std::lock_guard lock(m_outcomeMutex);
        m_error = std::move(error);
    }

    /// Declared for its callers; no service ever sets it.
    bool isExecuting() const { return false; }
    bool isCancelled() const { return m_cancelled.load(); }

    /// The base does nothing; subclasses override.
    virtual void cancel() { }

protected:
    void setCancelled(bool cancelled) { m_cancelled.store(cancelled); }
    bool markCancelled() { return !m_cancelled.exchange(true); }

private:
    mutable std::mutex m_outcomeMutex;
    NBEntity m_result;
    std::optional<plat::Error> m_error;
    std::atomic<bool> m_cancelled { false };
};
