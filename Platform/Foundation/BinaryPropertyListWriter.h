#pragma once

#include "Platform/Foundation/PropertyList.h"

#include <span>
#include <string>

namespace plat {

/// Writes binary property lists ("bplist00") laid out byte for byte as libplist's writer lays
/// them out, so that files written before and after read and compare alike: objects in the order
/// of a depth-first walk (a dictionary's keys each before its value); each distinct key text,
/// string, number, date, boolean and UID once; every data value, array and dictionary an object
/// of its own (libplist merges equal data only when its table happens to put them together);
/// references and offsets in the fewest bytes that hold the object count and the offset table's
/// position. libplist builds and hashes a node per value first; this writes straight
/// from the values, several times faster, and every stored record goes through it.
class BinaryPropertyListWriter {
public:
    /// Strings and keys are written as `propertyListText` makes them; a null value as an empty
    /// string; dictionary keys that become equal keep the member of the last of them.
    static Data write(const PropertyList& root);

    /// An array of distinct strings (a store's ids), as `write` gives it for the same array, without
    /// building the property list first: for long lists that copy is most of the cost.
    static Data writeStringArray(std::span<const std::string* const> strings);
};

}
