/*
 * Reads a whole script into memory in one pass, checking the bounds byte by byte, so an endless
 * source is refused without being read to its end. The descriptor is closed by its holder on every
 * return. Failures go through one lambda that puts the file's name before the message and fills
 * the error only if the caller passed one.
 */
#include "Platform/Foundation/ScriptFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace plat {

namespace {

// Closes the descriptor however the read ends.
class ScriptDescriptor {
public:
    explicit ScriptDescriptor(int fd)
        : m_fd(fd)
    {
    }
    ~ScriptDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ScriptDescriptor(const ScriptDescriptor&) = delete;
    ScriptDescriptor& operator=(const ScriptDescriptor&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

}

std::optional<std::string> ScriptFile::read(const std::filesystem::path& file, std::string* error)
{
    auto fail = [&](const std::string& message) -> std::optional<std::string> {
        if (error)
            *error = file.string() + ": " + message;
        return std::nullopt;
    };
    // Keeps the folder test from throwing; when the file can't be examined the test is false and
    // opening it reports the reason.
    std::error_code ignored;
    if (std::filesystem::is_directory(file, ignored))
        return fail("a folder, not a script");
    // Any kind of file: a pipe or a device is read as far as the bounds let it.
    ScriptDescriptor descriptor(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (descriptor.fd() < 0)
        return fail(std::strerror(errno));

    std::string text;
    std::size_t line = 1, lineLength = 0;
    char buffer[8192];
    while (true) {
        ssize_t count = ::read(descriptor.fd(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return fail(std::strerror(errno));
        if (count == 0)
            return text;
        for (ssize_t i = 0; i < count; ++i) {
            if (buffer[i] == '\n') {
                ++line;
                lineLength = 0;
            } else if (++lineLength > MaximumLineLength) {
                return fail("line " + std::to_string(line) + ": longer than " + std::to_string(MaximumLineLength) + " bytes");
            }
            // Tested before the append, so a script of exactly MaximumSize bytes passes and the
            // next byte is refused.
            if (text.size() == MaximumSize)
                return fail("line " + std::to_string(line) + ": the script is longer than " + std::to_string(MaximumSize) + " bytes");
            text += buffer[i];
        }
    }
}

}
