#pragma once

#include <cstdint>

namespace weather {

/// SplitMix64's finaliser: every bit of the result depends on every bit of `z`. The stand-in's
/// weather and tiles draw all their "random" structure from it, so the same inputs always make the
/// same sky.
inline std::uint64_t mix(std::uint64_t z)
{
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

} // namespace weather
