#pragma once

namespace plat {

/// Whether the processor runs the 256-bit instructions (AVX2) that the wide pixel loops are built
/// for, in functions of their own; asked once.
inline bool processorHasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

}
