#pragma once

// What every fuzz target shares: a check that stops the run with a message (a finding for
// libFuzzer, a failure for the replay), and a private container for what the code under test
// writes, so a fuzz run never touches the user's own data.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

namespace veldrin::fuzz {

/// Aborts with `what` when `condition` is false.
void check(bool condition, const char* what);

/// A fresh temporary folder for this process (under `TMPDIR`), made the current container on first
/// use and removed when the process ends.
const std::filesystem::path& home();

inline std::span<const std::uint8_t> bytes(const std::uint8_t* data, std::size_t size) { return { data, size }; }

}
