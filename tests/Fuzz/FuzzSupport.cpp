#include "tests/Fuzz/FuzzSupport.h"

#include "Platform/Foundation/Container.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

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
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "veldrin-fuzz-XXXXXX").string();
        check(mkdtemp(pattern.data()) != nullptr, "a temporary folder");
        plat::Container::setCurrent(pattern, "fuzz");
        // Removed when the run ends; a crash leaves it in the temporary folder.
        std::atexit([] { std::error_code ignored; std::filesystem::remove_all(home(), ignored); });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

}
