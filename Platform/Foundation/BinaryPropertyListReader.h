#pragma once

#include "Platform/Foundation/PropertyList.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace plat {

/// Reads binary property lists ("bplist00") without libplist, for `PropertyList::fromBytes`.
///
/// Binary property lists come from outside (the previous app's archives, the cloud store's file
/// that other processes write, cache files anyone could damage), and libplist 2.2 trusts too
/// much of them: a dictionary key whose stated length differs from its C-string length fails an
/// assertion and aborts the process, and deep nesting takes its recursive parser off the stack.
/// This reader checks every offset, count and reference against the bytes and fails cleanly:
/// none for a bad header or trailer, an offset, reference or count out of range, an object of
/// an unknown kind, a dictionary key that is not a string or holds a NUL, a cycle of references,
/// nesting deeper than `MaximumStoredNestingDepth`, or more values than the file has bytes
/// (objects shared many times over cannot make a small file expand without bound).
class BinaryPropertyListReader {
public:
    static bool isBinary(std::span<const std::uint8_t> bytes);
    static std::optional<PropertyList> read(std::span<const std::uint8_t> bytes);
};

}
