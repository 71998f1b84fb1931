#include "Platform/Foundation/Memory.h"

#include "Platform/Foundation/DispatchQueue.h"

#include <mutex>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace plat::memory {

namespace {
constexpr TimeInterval soonDelay = 1;
bool soonScheduled = false;

struct Releasers {
    std::mutex mutex;
    std::vector<std::function<void()>> list;
};

// Never destroyed: a worker thread may add one while the app exits.
Releasers& releasers()
{
    static Releasers* instance = new Releasers;
    return *instance;
}
}

void returnFreedPages()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void addReleaser(std::function<void()> release)
{
    auto& all = releasers();
    std::lock_guard lock(all.mutex);
    all.list.push_back(std::move(release));
}

void runReleasers()
{
    // A releaser may add another (a first use of a cache while letting go of something else).
    std::vector<std::function<void()>> list;
    {
        auto& all = releasers();
        std::lock_guard lock(all.mutex);
        list = all.list;
    }
    for (auto& release : list)
        release();
}

void returnFreedPagesSoon()
{
    if (soonScheduled)
        return;
    soonScheduled = true;
    dispatchAfter(soonDelay, [] {
        soonScheduled = false;
        runReleasers();
        returnFreedPages();
    });
}

}
