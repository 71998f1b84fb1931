#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#define VELDRIN_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define VELDRIN_LEAK_CHECK 1
#endif
#endif
#ifdef VELDRIN_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

int main(int argc, char** argv)
{
    // Bind the main run loop (and with it the main queue) to this thread before anything else.
    plat::RunLoop::main();
    testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();

    // Check for leaks now, while the platform's threads (pool workers, network threads, the log
    // writer) all wait, rather than at exit, after the static destructors have stopped some of
    // them: the check at exit once deadlocked against a thread that was still finishing. It runs
    // once per process, so exit doesn't repeat it.
    plat::log::flush();
#ifdef VELDRIN_LEAK_CHECK
    __lsan_do_leak_check();
#endif
    return result;
}
