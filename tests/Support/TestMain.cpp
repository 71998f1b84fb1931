#include "Platform/Foundation/RunLoop.h"
#include "tests/Support/ProcessExit.h"
#include "tests/Support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

int main(int argc, char** argv)
{
    // Everything the process writes where temporary files or a default home go lands in one folder
    // of its own, removed when the tests end: a fixture's scratch folder brought back by a shared
    // store still writing to it, the container of a test that set none, a death test's child (it
    // ends without tearing down), the files of a program a test starts. Set before any thread
    // starts, which the environment cannot be changed beside.
    auto scratch = std::make_unique<veldrin::test::TemporaryDirectory>(std::filesystem::path(argv[0]).filename().string());
    setenv("TMPDIR", scratch->path().c_str(), 1);
    setenv("XDG_DATA_HOME", (scratch->path() / "data").c_str(), 1);
    // Bind the main run loop (and with it the main queue) to this thread before anything else.
    plat::RunLoop::main();
    // A death test's child starts afresh rather than forked where it stands: a child forked
    // beside the platform's worker threads can hang on a lock one of them held at that moment.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    return veldrin::test::finishTestProcess(result, 60, [&] { scratch.reset(); });
}
