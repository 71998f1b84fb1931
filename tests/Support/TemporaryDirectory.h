#pragma once

#include <cstddef>
#include <filesystem>
#include <iterator>
#include <string_view>

namespace veldrin::test {

/// A fresh folder `veldrin-<name>-XXXXXX` under the temporary folder the environment names
/// (`TMPDIR`, else /tmp), removed with everything in it when the object goes away: a fixture that
/// holds one loses it in its teardown, also when the test failed. Throws
/// `std::filesystem::filesystem_error` when no folder can be made there, rather than hand out a
/// path that would put the test's files somewhere else.
class TemporaryDirectory {
public:
    explicit TemporaryDirectory(std::string_view name = "test");
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& path() const { return m_path; }

    /// How many entries the folder holds now (a writer's temporary files show up here).
    std::size_t entryCount() const
    {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(m_path), {}));
    }

private:
    std::filesystem::path m_path;
};

}
