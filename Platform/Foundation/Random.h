#pragma once

#include <cstdint>

namespace plat::random {

/// The process's one source of random numbers, for the scene and its nodes: a 48-bit linear
/// congruential generator, the one `drand48` uses, so a seed gives the same draws everywhere.
///
/// Unseeded, the first draw seeds it: from a fixed value when the main run loop runs on a manual
/// clock (tests, and the app on `--clock`, so the two runs of a screen script draw the same
/// numbers), otherwise from the time. Tests call `seed` themselves. Main thread only.

/// A double in [0, 1).
double uniform();
/// A whole number below `bound`, evenly spread (no modulo bias); 0 when `bound` is 0.
std::uint32_t uniformBelow(std::uint32_t bound);
/// 32 random bits.
std::uint32_t next32();

/// Starts the sequence again from `value`.
void seed(std::uint64_t value);
/// The seed used when the main run loop runs on a manual clock.
inline constexpr std::uint64_t ManualClockSeed = 0x5eed;

}
