/*
 * Picks a root folder, then makes the suite's folder under it.
 */
#include "tests/Support/TestOutput.h"

#include <cstdlib>

namespace veldrin::test {

std::filesystem::path testOutputFolder(std::string_view suite)
{
    const char* configured = std::getenv("VELDRIN_TEST_OUTPUT");
    // An empty variable counts as unset. Without one, a binary at build/bin/tests gives
    // build/test-output.
    auto root = configured && *configured
        ? std::filesystem::path(configured)
        : std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "test-output";
    auto folder = root / suite;
    std::filesystem::create_directories(folder);
    return folder;
}

}
