/*
 * Replaces a file in one step: the bytes go to a temporary sibling, are flushed to disk, and only
 * then does a rename put them under the final name.
 */
#include "Platform/Graphics/FileWriting.h"

#include <atomic>
#include <cstdio>
#include <random>
#include <string>
#include <unistd.h>

namespace plat::graphics {

std::filesystem::path temporaryPathBeside(const std::filesystem::path& target)
{
    static std::atomic<unsigned> counter { 0 };
    thread_local std::mt19937 random { std::random_device {}() };
    std::string name = "." + target.filename().string() + "." + std::to_string(::getpid()) + "."
        + std::to_string(counter++) + "." + std::to_string(random() % 1000000) + ".tmp";
    return target.parent_path() / name;
}

bool writeFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes)
{
    auto temporary = temporaryPathBeside(path);
    // The x makes the open fail if the name already exists, so no other file is overwritten.
    std::FILE* file = std::fopen(temporary.c_str(), "wbx");
    if (!file)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = std::fflush(file) == 0 && ok;
    ok = ::fsync(fileno(file)) == 0 && ok;
    // The call stands before `&& ok` so that the file is closed even after an earlier step failed.
    ok = std::fclose(file) == 0 && ok;
    std::error_code ec;
    if (ok) {
        std::filesystem::rename(temporary, path, ec);
        ok = !ec;
    }
    if (!ok)
        std::filesystem::remove(temporary, ec);
    return ok;
}

}
