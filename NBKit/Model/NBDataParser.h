#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <vector>

/// The parser protocol: one parser class per record class, `Record` being that class.
///
/// JSON arguments are pointers so that "absent" (a missing member, or a member the typed
/// accessors refused because it had another kind) is simply null. Record parsers return a record
/// even then, with its fields empty; parsing never fails on malformed content.
///
/// A parser is used by one thread at a time (it belongs to one service), hence the non-const
/// operations: a parser may keep reusable state such as its date reader.
template<typename Record>
class NBDataParser {
public:
    using RecordType = Record;

    virtual ~NBDataParser() = default;

    /// The record built from one JSON object, or none.
    virtual std::optional<Record> parseFromDictionary(const nlohmann::json* dictionary) = 0;
    /// The records of the object elements of a JSON array, in order; other elements are skipped.
    /// An absent or non-array argument gives an empty list, never "none".
    virtual std::vector<Record> parseFromArray(const nlohmann::json* array) = 0;
};
