#pragma once

#include "Platform/Foundation/Date.h"

#include <functional>
#include <memory>
#include <string>

namespace plat {

/// Dispatch queues: the main queue (the main run loop), the global concurrent queue (a thread
/// pool) and labelled serial queues.
///
/// - `async` never runs the block inside the call.
/// - `sync` runs the block and returns after it. A `sync` onto a queue the caller is already on
///   (directly or through nested `sync`s) would deadlock; it is reported as a programming error.
///   A serial queue's `sync` runs the block on the caller's thread once the queue is free, so no
///   pool thread waits for it.
/// - `after` runs the block `delay` seconds later on the run-loop clock, so a manual clock in a test
///   controls it too.
/// - Blocks on the global and serial queues are outside work of the main run loop from `async`
///   until they have run (see `RunLoop`), so a headless run on a manual clock waits for them.
/// - When the process stops its worker threads (`WorkerThread::stopAll`), the pool runs what was
///   queued before its threads end; afterwards `async` onto the global and serial queues drops the
///   block, and `sync` runs it on the caller's thread at once.
///
/// Queues may be used from any thread.
class DispatchQueue : public std::enable_shared_from_this<DispatchQueue> {
public:
    enum class Priority {
        Default,
        Background,
    };

    static std::shared_ptr<DispatchQueue> main();
    static std::shared_ptr<DispatchQueue> global(Priority priority = Priority::Default);
    static std::shared_ptr<DispatchQueue> createSerial(std::string label);

    virtual ~DispatchQueue() = default;

    const std::string& label() const { return m_label; }

    virtual void async(std::function<void()> block) = 0;
    virtual void sync(const std::function<void()>& block) = 0;
    void after(TimeInterval delay, std::function<void()> block);

    /// Whether the calling code runs on this queue (for a serial queue, also from inside a `sync`
    /// onto it).
    virtual bool isCurrent() const = 0;

protected:
    explicit DispatchQueue(std::string label)
        : m_label(std::move(label))
    {
    }

private:
    std::string m_label;
};

/// Shorthands for the common cases.
inline void dispatchAsyncMain(std::function<void()> block) { DispatchQueue::main()->async(std::move(block)); }
inline void dispatchAfter(TimeInterval delay, std::function<void()> block) { DispatchQueue::main()->after(delay, std::move(block)); }

}
