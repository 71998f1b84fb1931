/*
 * Reports misuse of an API on the error stream and, without NDEBUG, aborts.
 */
#include "Platform/Foundation/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace plat {

void programmingError(std::string_view message)
{
    // The length is passed along because a string_view need not end in NUL.
    std::fprintf(stderr, "programming error: %.*s\n", int(message.size()), message.data());
#ifndef NDEBUG
    std::abort();
#endif
}

}
