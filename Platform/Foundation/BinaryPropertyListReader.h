#pragma once

#include "Platform/Foundation/PropertyList.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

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

/// Property-list strings are Unicode text: each invalid UTF-8 sequence becomes U+FFFD.
std::string validUTF8(const std::string& text);
/// Text as a written property list holds it: valid UTF-8 (`validUTF8`), ending at the first NUL.
/// The reader gives strings this form too, so a value read equals the value it writes.
std::string propertyListText(const std::string& text);

}
