#include "Platform/Foundation/DispatchQueue.h"

#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/WorkerThread.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace plat {

namespace {

// The queues the current thread is running a block for, innermost last.
thread_local std::vector<const DispatchQueue*> t_currentQueues;

class CurrentQueueScope {
public:
    explicit CurrentQueueScope(const DispatchQueue* queue) { t_currentQueues.push_back(queue); }
    ~CurrentQueueScope() { t_currentQueues.pop_back(); }
};

bool isOnQueue(const DispatchQueue* queue)
{
    return std::find(t_currentQueues.begin(), t_currentQueues.end(), queue) != t_currentQueues.end();
}

class MainQueue final : public DispatchQueue {
public:
    MainQueue()
        : DispatchQueue("com.apple.main-thread")
    {
    }

    void async(std::function<void()> block) override { RunLoop::main().post(std::move(block)); }

    void sync(const std::function<void()>& block) override
    {
        if (isCurrent()) {
            programmingError("sync onto the main queue from the main thread");
            block();
            return;
        }
        std::promise<void> done;
        RunLoop::main().postAwaited([&] {
            block();
            done.set_value();
        });
        done.get_future().wait();
    }

    bool isCurrent() const override { return RunLoop::isMainThread(); }
};

// A fixed pool of worker threads with two priorities: background work runs only when no default
// work waits. When the process stops its worker threads, the pool first runs what is queued (and
// what that queues meanwhile), then its threads end; a block given to it after that is dropped.
class ThreadPool {
public:
    static ThreadPool& shared()
    {
        static ThreadPool* pool = new ThreadPool(std::max(4u, std::thread::hardware_concurrency()));
        return *pool;
    }

    void submit(std::function<void()> work, DispatchQueue::Priority priority)
    {
        bool accepted = false;
        {
            std::lock_guard lock(m_mutex);
            if (m_workersLeft > 0) {
                (priority == DispatchQueue::Priority::Background ? m_background : m_default).push_back(std::move(work));
                accepted = true;
            }
        }
        if (accepted)
            m_wake.notify_one();
        // Else dropped here, outside the lock: what it owns may queue more.
    }

    /// Whether the pool's threads have ended: nothing given to it runs any more.
    bool isClosed()
    {
        std::lock_guard lock(m_mutex);
        return m_workersLeft == 0;
    }

private:
    explicit ThreadPool(unsigned count)
    {
        for (unsigned i = 0; i < count; ++i) {
            auto worker = WorkerThread::start(WorkerThread::StopOrder::Dispatch, [this] { work(); }, [this] { requestStop(); });
            if (!worker)
                break; // the process is stopping its workers already
            m_workers.push_back(std::move(worker));
        }
        m_workersLeft = m_workers.size();
    }

    void requestStop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
    }

    void work()
    {
        for (;;) {
            std::function<void()> item;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [&] { return hasQueued() || (m_stopping && m_runningBlocks == 0); });
                if (!hasQueued()) {
                    // Stopping, with nothing queued and nothing running that could queue more.
                    --m_workersLeft;
                    m_wake.notify_all();
                    return;
                }
                auto& source = m_default.empty() ? m_background : m_default;
                item = std::move(source.front());
                source.pop_front();
                ++m_runningBlocks;
            }
            item();
            item = nullptr;
            bool idleWhileStopping = false;
            {
                std::lock_guard lock(m_mutex);
                idleWhileStopping = --m_runningBlocks == 0 && m_stopping;
            }
            if (idleWhileStopping)
                m_wake.notify_all();
        }
    }

    bool hasQueued() const { return !m_default.empty() || !m_background.empty(); }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_default;
    std::deque<std::function<void()>> m_background;
    std::vector<std::shared_ptr<WorkerThread>> m_workers;
    std::size_t m_workersLeft { 0 };
    std::size_t m_runningBlocks { 0 };
    bool m_stopping { false };
};

class GlobalQueue final : public DispatchQueue {
public:
    explicit GlobalQueue(Priority priority)
        : DispatchQueue(priority == Priority::Background ? "com.apple.root.background-qos" : "com.apple.root.default-qos")
        , m_priority(priority)
    {
    }

    void async(std::function<void()> block) override
    {
        ThreadPool::shared().submit([this, work = RunLoop::beginOutsideWork(), block = std::move(block)]() mutable {
            RunLoop::OutsideWorkScope counted(work);
            CurrentQueueScope scope(this);
            // Released inside the scopes: what it owns may queue more as it goes.
            auto run = std::move(block);
            run();
        },
            m_priority);
    }

    void sync(const std::function<void()>& block) override
    {
        CurrentQueueScope scope(this);
        block();
    }

    bool isCurrent() const override { return isOnQueue(this); }

private:
    Priority m_priority;
};

// Runs its blocks one at a time, in order, on pool threads. Whoever holds `m_busy` owns the queue:
// a drain on the pool, or a thread inside `sync`. A drain that reaches a waiting `sync` hands the
// queue over to that thread and stops; the `sync` caller starts a new drain when it is done.
class SerialQueue final : public DispatchQueue {
public:
    explicit SerialQueue(std::string label)
        : DispatchQueue(std::move(label))
    {
    }

    void async(std::function<void()> block) override
    {
        if (ThreadPool::shared().isClosed())
            return; // the process stopped its workers: nothing would run it
        bool startDrain = false;
        auto work = RunLoop::beginOutsideWork();
        {
            std::lock_guard lock(m_mutex);
            m_items.push_back(Item { .block = std::move(block), .work = work });
            if (!m_busy) {
                m_busy = true;
                startDrain = true;
            }
        }
        if (startDrain)
            startDraining();
    }

    void sync(const std::function<void()>& block) override
    {
        if (isCurrent()) {
            programmingError("sync onto the serial queue \"" + label() + "\" from that queue");
            block();
            return;
        }
        if (ThreadPool::shared().isClosed()) {
            // No drain runs any more, so none can hand the queue over: the block runs now.
            CurrentQueueScope scope(this);
            block();
            return;
        }
        std::promise<void> handOver;
        bool ownNow = false;
        {
            std::lock_guard lock(m_mutex);
            if (!m_busy) {
                m_busy = true;
                ownNow = true;
            } else {
                m_items.push_back(Item { .handOver = &handOver });
            }
        }
        if (!ownNow)
            handOver.get_future().wait();
        {
            CurrentQueueScope scope(this);
            block();
        }
        releaseOwnership();
    }

    bool isCurrent() const override { return isOnQueue(this); }

private:
    struct Item {
        std::function<void()> block;
        RunLoop::OutsideWork work; // counted from `async` until the block has run
        std::promise<void>* handOver { nullptr };
    };

    void startDraining()
    {
        // The pool holds the queue alive while blocks are pending.
        global()->async([self = std::static_pointer_cast<SerialQueue>(shared_from_this())] { self->drain(); });
    }

    void drain()
    {
        for (;;) {
            Item item;
            {
                std::lock_guard lock(m_mutex);
                if (m_items.empty()) {
                    m_busy = false;
                    return;
                }
                item = std::move(m_items.front());
                m_items.pop_front();
            }
            if (item.handOver) {
                item.handOver->set_value(); // ownership passes to the waiting sync caller
                return;
            }
            RunLoop::OutsideWorkScope counted(item.work);
            CurrentQueueScope scope(this);
            item.block();
            item.block = nullptr; // inside the scopes, like the global queue's blocks
        }
    }

    void releaseOwnership()
    {
        bool more = false;
        {
            std::lock_guard lock(m_mutex);
            more = !m_items.empty();
            if (!more)
                m_busy = false;
        }
        if (more)
            startDraining();
    }

    std::mutex m_mutex;
    std::deque<Item> m_items;
    bool m_busy { false };
};

}

// The process-wide queues are never destroyed, like the pool and the run loop beneath them: work
// still running on a pool thread while the process exits may reach for them after the static
// destructors have run.
std::shared_ptr<DispatchQueue> DispatchQueue::main()
{
    static auto* queue = new std::shared_ptr<DispatchQueue>(std::make_shared<MainQueue>());
    return *queue;
}

std::shared_ptr<DispatchQueue> DispatchQueue::global(Priority priority)
{
    static auto* normal = new std::shared_ptr<DispatchQueue>(std::make_shared<GlobalQueue>(Priority::Default));
    static auto* background = new std::shared_ptr<DispatchQueue>(std::make_shared<GlobalQueue>(Priority::Background));
    return priority == Priority::Background ? *background : *normal;
}

std::shared_ptr<DispatchQueue> DispatchQueue::createSerial(std::string label)
{
    return std::make_shared<SerialQueue>(std::move(label));
}

void DispatchQueue::after(TimeInterval delay, std::function<void()> block)
{
    if (this == main().get()) {
        RunLoop::main().scheduleAfter(delay, std::move(block));
        return;
    }
    RunLoop::main().scheduleAfter(delay, [self = shared_from_this(), block = std::move(block)]() mutable {
        self->async(std::move(block));
    });
}

}
