/*
 * Winds a test process down step by step. The log is flushed after the workers are told to stop,
 * so what they logged while ending is written too.
 */
#include "tests/Support/ProcessExit.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/WorkerThread.h"

#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
// GCC defines the macro tested above; Clang answers through `__has_feature`, which has an `#if` of
// its own because a compiler without it could not parse the call.
#define VELDRIN_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define VELDRIN_LEAK_CHECK 1
#endif
#endif
#ifdef VELDRIN_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace veldrin::test {

int finishTestProcess(int status, plat::TimeInterval workerStopTimeout, const std::function<void()>& workersStopped)
{
    bool stopped = plat::WorkerThread::stopAll(workerStopTimeout);
    plat::log::flush();
    if (workersStopped)
        workersStopped();
    if (!stopped) {
        std::fprintf(stderr, "worker threads still running %g s after the tests ended; leak check skipped\n", workerStopTimeout);
        std::fflush(stderr);
        return 1;
    }
#ifdef VELDRIN_LEAK_CHECK
    // Once per process: the check at exit doesn't repeat it.
    __lsan_do_leak_check();
#endif
    return status;
}

}
