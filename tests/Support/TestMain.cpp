#include "Platform/Foundation/RunLoop.h"
#include "tests/Support/ProcessExit.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Bind the main run loop (and with it the main queue) to this thread before anything else.
    plat::RunLoop::main();
    testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    return veldrin::test::finishTestProcess(result);
}
