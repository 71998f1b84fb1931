#include "Platform/Foundation/Random.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"

#include <chrono>

namespace plat::random {

namespace {

// drand48's generator: x' = (a·x + c) mod 2^48.
constexpr std::uint64_t Multiplier = 0x5DEECE66Dull;
constexpr std::uint64_t Increment = 0xB;
constexpr std::uint64_t Mask = (1ull << 48) - 1;

struct Generator {
    std::uint64_t state { 0 };
    bool seeded { false };
};

Generator& generator()
{
    static Generator instance;
    return instance;
}

std::uint64_t step()
{
    auto& g = generator();
    if (!g.seeded) {
        bool manual = RunLoop::main().clock().isManual();
        auto value = manual ? ManualClockSeed
                            : static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        seed(value);
    }
    g.state = (Multiplier * g.state + Increment) & Mask;
    return g.state;
}

}

void seed(std::uint64_t value)
{
    auto& g = generator();
    // srand48's layout: the seed's low 32 bits above the fixed low word 0x330E.
    g.state = ((value & 0xFFFFFFFFull) << 16 | 0x330E) & Mask;
    g.seeded = true;
}

double uniform()
{
    return static_cast<double>(step()) / static_cast<double>(1ull << 48);
}

std::uint32_t next32()
{
    return static_cast<std::uint32_t>(step() >> 16);
}

std::uint32_t uniformBelow(std::uint32_t bound)
{
    if (bound < 2)
        return 0;
    // Draws in the last partial run of `bound` values would favour the small results.
    std::uint32_t threshold = static_cast<std::uint32_t>(-bound) % bound;
    for (;;) {
        std::uint32_t r = next32();
        if (r >= threshold)
            return r % bound;
    }
}

}
