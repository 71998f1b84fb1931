#include "Platform/Foundation/Memory.h"

#include "Platform/Foundation/DispatchQueue.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace plat::memory {

namespace {
constexpr TimeInterval soonDelay = 1;
bool soonScheduled = false;
}

void returnFreedPages()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void returnFreedPagesSoon()
{
    if (soonScheduled)
        return;
    soonScheduled = true;
    dispatchAfter(soonDelay, [] {
        soonScheduled = false;
        returnFreedPages();
    });
}

}
