#pragma once

#include <cstddef>
#include <filesystem>
#include <iterator>

namespace veldrin::test {

/// A fresh folder under the system's temporary directory, removed with everything in it when the
/// object goes away.
class TemporaryDirectory {
public:
    TemporaryDirectory();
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
