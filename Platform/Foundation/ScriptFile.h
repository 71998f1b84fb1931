#pragma once

#include "Platform/Foundation/Date.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace plat {

/// What a script given on the command line may ask: the scripts of user actions (`--script`) and
/// the location scripts (`--location-script`) of the three executables. A script may name any
/// file, pipe or device, so its size, its lines and its times are bounded, and a script past the
/// bounds is refused with one message that names its line, rather than read or played for ever:
/// - at most `MaximumSize` bytes, and `MaximumLineLength` bytes a line (`/dev/zero` is refused
///   after one line's worth);
/// - every time it gives (a wait, a gesture's length, the moment of a location event) finite and
///   at most `MaximumSeconds`; the parsers check that with `isAllowedTime`.
class ScriptFile {
public:
    static constexpr std::size_t MaximumSize = std::size_t(1) << 20;
    static constexpr std::size_t MaximumLineLength = 4096;
    static constexpr TimeInterval MaximumSeconds = 3600;

    /// The whole text of `file`; none, with `error` saying why, when it is a folder, cannot be
    /// opened or read, or passes a bound. The message starts with the file's name
    /// ("/dev/zero: line 1: longer than 4096 bytes").
    static std::optional<std::string> read(const std::filesystem::path& file, std::string* error = nullptr);

    /// Whether a script may ask for `seconds`: not negative, finite, at most `MaximumSeconds`.
    static bool isAllowedTime(double seconds) { return seconds >= 0 && seconds <= MaximumSeconds; }
};

}
