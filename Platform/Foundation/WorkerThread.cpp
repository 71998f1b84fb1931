#include "Platform/Foundation/WorkerThread.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

namespace plat {

// One thread's record, shared by its handle, its own thread and the registry. The handle may go
// first (an owner destroyed by its own thread's work); the record stays until the thread ended
// and was joined or let go.
struct WorkerThread::Record {
    enum class Join { None, Joining, Done };

    StopOrder order;
    std::function<void()> requestStop;
    std::thread thread;
    std::thread::id id;

    std::mutex mutex; // guards the members below; held while `requestStop` runs
    std::condition_variable changed;
    bool started { false }; // `thread` and `id` are set
    bool ended { false }; // the body returned
    bool orphaned { false }; // the handle went on the thread itself: it lets itself go
    Join join { Join::None };
};

struct WorkerThread::Registry {
    std::mutex mutex;
    std::vector<std::shared_ptr<Record>> records;
    std::atomic<bool> stopping { false };
    std::mutex stopMutex; // one stopAll at a time
};

WorkerThread::Registry& WorkerThread::registry()
{
    // Never destroyed: threads end, and are looked for, while the static objects go at exit.
    static auto* instance = new Registry;
    return *instance;
}

void WorkerThread::unregister(const std::shared_ptr<Record>& record)
{
    auto& all = registry();
    std::lock_guard lock(all.mutex);
    std::erase(all.records, record);
}

// Asks the thread to stop unless it was joined already: after that its owner may be gone, and
// with it what `requestStop` touches.
void WorkerThread::requestStopIfRunning(Record& record)
{
    std::lock_guard lock(record.mutex);
    if (record.join != Record::Join::Done && record.requestStop)
        record.requestStop();
}

// Joins the thread once its body returned; `deadline` bounds the wait for the body. Returns
// whether the thread was joined (by this call or another).
bool WorkerThread::join(const std::shared_ptr<Record>& record, std::optional<std::chrono::steady_clock::time_point> deadline)
{
    using Join = Record::Join;
    std::unique_lock lock(record->mutex);
    if (record->started && record->id == std::this_thread::get_id())
        return false;
    if (deadline) {
        if (!record->changed.wait_until(lock, *deadline, [&] { return record->join == Join::Done || (record->ended && record->join == Join::None); }))
            return false;
    } else {
        // Someone else may be joining it: wait for them; else join it, however long the body takes.
        record->changed.wait(lock, [&] { return record->join != Join::Joining; });
    }
    if (record->join == Join::Done)
        return true;
    record->join = Join::Joining;
    lock.unlock();
    record->thread.join();
    lock.lock();
    record->join = Join::Done;
    record->changed.notify_all();
    lock.unlock();
    unregister(record);
    return true;
}

std::shared_ptr<WorkerThread> WorkerThread::start(StopOrder order, std::function<void()> body, std::function<void()> requestStop)
{
    auto& all = registry();
    auto record = std::make_shared<Record>();
    record->order = order;
    record->requestStop = std::move(requestStop);
    {
        std::lock_guard lock(all.mutex);
        if (all.stopping)
            return nullptr;
        all.records.push_back(record);
    }
    std::lock_guard lock(record->mutex);
    record->thread = std::thread([record, body = std::move(body)]() mutable {
        {
            // Wait until the starter stored the thread, so that a body that ends at once can
            // still let itself go.
            std::lock_guard lock(record->mutex);
        }
        body();
        body = nullptr; // what it holds goes before the thread counts as ended
        std::unique_lock lock(record->mutex);
        record->ended = true;
        record->changed.notify_all();
        if (record->orphaned && record->join == Record::Join::None) {
            record->thread.detach();
            record->join = Record::Join::Done;
            lock.unlock();
            unregister(record);
        }
    });
    record->id = record->thread.get_id();
    record->started = true;
    return std::shared_ptr<WorkerThread>(new WorkerThread(record));
}

WorkerThread::WorkerThread(std::shared_ptr<Record> record)
    : m_record(std::move(record))
{
}

WorkerThread::~WorkerThread()
{
    if (isCurrent()) {
        std::lock_guard lock(m_record->mutex);
        m_record->orphaned = true;
        return;
    }
    requestStopIfRunning(*m_record);
    join();
}

void WorkerThread::join()
{
    join(m_record, std::nullopt);
}

bool WorkerThread::isCurrent() const
{
    return m_record->id == std::this_thread::get_id();
}

bool WorkerThread::stopAll(TimeInterval timeout)
{
    auto& all = registry();
    std::lock_guard stopLock(all.stopMutex);
    all.stopping = true;
    auto deadline = std::chrono::steady_clock::now()
        + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(timeout));
    bool allEnded = true;
    for (auto order : { StopOrder::Dispatch, StopOrder::Network, StopOrder::Storage, StopOrder::Logging }) {
        std::vector<std::shared_ptr<Record>> stage;
        {
            std::lock_guard lock(all.mutex);
            std::ranges::copy_if(all.records, std::back_inserter(stage), [&](auto& record) { return record->order == order; });
        }
        for (auto& record : stage)
            requestStopIfRunning(*record);
        for (auto& record : stage)
            allEnded = join(record, deadline) && allEnded;
    }
    return allEnded;
}

bool WorkerThread::areStopping()
{
    return registry().stopping;
}

std::size_t WorkerThread::runningCount()
{
    auto& all = registry();
    std::lock_guard lock(all.mutex);
    return static_cast<std::size_t>(std::ranges::count_if(all.records, [](auto& record) {
        std::lock_guard recordLock(record->mutex);
        return !record->ended;
    }));
}

}
