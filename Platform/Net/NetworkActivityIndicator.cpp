/*
 * Counts running transfers under a mutex and posts the flag when the count leaves or returns to
 * zero; each start needs one matching end.
 */
#include "Platform/Net/NetworkActivityIndicator.h"

#include "Platform/Foundation/DispatchQueue.h"

#include <mutex>

namespace plat::NetworkActivityIndicator {

namespace {
std::mutex s_mutex;
int s_count = 0;
std::shared_ptr<std::function<void(bool)>> s_observer;

void announce(bool visible)
{
    std::shared_ptr<std::function<void(bool)>> observer;
    {
        std::lock_guard lock(s_mutex);
        // The copy keeps a replaced observer alive until its queued call has run.
        observer = s_observer;
    }
    if (observer)
        dispatchAsyncMain([observer, visible] { (*observer)(visible); });
}
}

void transferDidStart()
{
    bool changed;
    {
        std::lock_guard lock(s_mutex);
        changed = s_count++ == 0;
    }
    if (changed)
        announce(true);
}

void transferDidEnd()
{
    bool changed;
    {
        std::lock_guard lock(s_mutex);
        // Two overlapping transfers count 1, 2, 1, 0 and announce only at the first 1 and at 0; an
        // unmatched end leaves 0.
        changed = s_count > 0 && --s_count == 0;
    }
    if (changed)
        announce(false);
}

bool isVisible()
{
    std::lock_guard lock(s_mutex);
    return s_count > 0;
}

void setObserver(std::function<void(bool)> observer)
{
    std::lock_guard lock(s_mutex);
    s_observer = observer ? std::make_shared<std::function<void(bool)>>(std::move(observer)) : nullptr;
}

}
