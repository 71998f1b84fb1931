/*
 * Makes a uniquely named folder on construction and deletes it on destruction.
 */
#include "tests/Support/TemporaryDirectory.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

namespace veldrin::test {

TemporaryDirectory::TemporaryDirectory(std::string_view name)
{
    std::string pattern = (std::filesystem::temp_directory_path() / ("veldrin-" + std::string(name) + "-XXXXXX")).string();
    // `mkdtemp` writes the chosen name over the X's in place, so it needs a writable string.
    char* made = mkdtemp(pattern.data());
    if (!made)
        throw std::filesystem::filesystem_error("cannot make a temporary folder", pattern, std::error_code(errno, std::generic_category()));
    m_path = made;
}

TemporaryDirectory::~TemporaryDirectory()
{
    // With an error code `remove_all` reports failure without throwing, which a destructor must
    // not do.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

}
