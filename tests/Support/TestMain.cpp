#include "Platform/Foundation/RunLoop.h"
#include "tests/Support/ProcessExit.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Bind the main run loop (and with it the main queue) to this thread before anything else.
    plat::RunLoop::main();
    // A death test's child starts afresh rather than forked where it stands: a child forked
    // beside the platform's worker threads can hang on a lock one of them held at that moment.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    return veldrin::test::finishTestProcess(result);
}
