#include "tests/Fuzz/FuzzSupport.h"

#include "Platform/Foundation/Container.h"
#include "tests/Support/TemporaryDirectory.h"

#include <cstdio>
#include <cstdlib>

namespace veldrin::fuzz {

void check(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

const std::filesystem::path& home()
{
    // Removed when the run ends, after the stores made later have written out; a crash leaves it
    // in the temporary folder.
    static const test::TemporaryDirectory folder("fuzz");
    static const bool containerSet = [] {
        plat::Container::setCurrent(folder.path(), "fuzz");
        return true;
    }();
    (void)containerSet;
    return folder.path();
}

}
