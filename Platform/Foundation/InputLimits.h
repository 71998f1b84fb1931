#pragma once

#include <cstddef>

namespace plat {

// How deeply nested the values we read may be.
//
// Every reader that walks outside input recursively (JSON answers and payloads turned into
// property lists or records, legacy keyed archives, property-list files of other processes)
// refuses input nested deeper than `MaximumInputNestingDepth`, as malformed: deeper input would
// otherwise overflow the stack of whoever walks it next. Real answers nest less than ten levels.
//
// What we accept we also store, and a stored value is read back through the property-list reader,
// which refuses anything deeper than `MaximumStoredNestingDepth`. One level of JSON costs one level
// of property list, and the records and stores around a value add a handful of levels, so the
// stored limit sits far above the input limit: nothing accepted can be stored in a form that no
// longer reads back.

/// Arrays and objects (dictionaries) inside one another: `[]` is one level, `[[]]` two.
inline constexpr std::size_t MaximumInputNestingDepth = 128;
/// The deepest property list (binary or XML) that reads back; also what our own stores hold.
inline constexpr std::size_t MaximumStoredNestingDepth = 512;

static_assert(MaximumStoredNestingDepth >= 2 * MaximumInputNestingDepth + 64,
    "stored values wrap accepted input in records and stores; leave them ample room");

}
