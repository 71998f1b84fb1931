#pragma once

#include "Platform/Foundation/Date.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace plat {

/// Raw bytes: archived records, file contents, property-list data values.
using Data = std::vector<std::uint8_t>;

/// A property-list value: null, bool, integer, real, string, date, data, array or dictionary —
/// plus the UID references that keyed-archive files use between their objects. A value type,
/// compared member by member. Reads and writes XML and binary property lists (XML through
/// libplist, kept inside the .cpp; binary ones through our own `BinaryPropertyListReader` and
/// `BinaryPropertyListWriter`); the shipped resource files are XML, everything we write ourselves
/// is binary.
class PropertyList {
public:
    using Array = std::vector<PropertyList>;
    using Dictionary = std::map<std::string, PropertyList>;
    /// A reference to another object of a keyed-archive file's object table.
    struct Uid {
        std::uint64_t value { 0 };
        bool operator==(const Uid&) const = default;
    };

    PropertyList() = default;
    PropertyList(std::nullptr_t) { }
    PropertyList(bool value) : m_value(value) { }
    PropertyList(int value) : m_value(std::int64_t(value)) { }
    PropertyList(long value) : m_value(std::int64_t(value)) { }
    PropertyList(long long value) : m_value(std::int64_t(value)) { }
    PropertyList(unsigned value) : m_value(std::int64_t(value)) { }
    /// Sizes and counts; values above the int64 range wrap.
    PropertyList(unsigned long value) : m_value(std::int64_t(value)) { }
    PropertyList(unsigned long long value) : m_value(std::int64_t(value)) { }
    PropertyList(double value) : m_value(value) { }
    PropertyList(float value) : m_value(double(value)) { }
    PropertyList(const char* value) : m_value(std::string(value)) { }
    PropertyList(std::string value) : m_value(std::move(value)) { }
    PropertyList(std::string_view value) : m_value(std::string(value)) { }
    PropertyList(Date value) : m_value(value) { }
    PropertyList(Data value) : m_value(std::move(value)) { }
    PropertyList(Array value) : m_value(std::move(value)) { }
    PropertyList(Dictionary value) : m_value(std::move(value)) { }
    PropertyList(Uid value) : m_value(value) { }

    bool isNull() const { return std::holds_alternative<std::monostate>(m_value); }
    bool isBool() const { return std::holds_alternative<bool>(m_value); }
    bool isInteger() const { return std::holds_alternative<std::int64_t>(m_value); }
    bool isReal() const { return std::holds_alternative<double>(m_value); }
    bool isString() const { return std::holds_alternative<std::string>(m_value); }
    bool isDate() const { return std::holds_alternative<Date>(m_value); }
    bool isData() const { return std::holds_alternative<Data>(m_value); }
    bool isArray() const { return std::holds_alternative<Array>(m_value); }
    bool isDictionary() const { return std::holds_alternative<Dictionary>(m_value); }
    bool isUid() const { return std::holds_alternative<Uid>(m_value); }
    /// Integer or real.
    bool isNumber() const { return isInteger() || isReal(); }

    /// The value when it is of that kind, nullptr otherwise.
    const bool* asBool() const { return std::get_if<bool>(&m_value); }
    const std::int64_t* asInteger() const { return std::get_if<std::int64_t>(&m_value); }
    const double* asReal() const { return std::get_if<double>(&m_value); }
    const std::string* asString() const { return std::get_if<std::string>(&m_value); }
    const Date* asDate() const { return std::get_if<Date>(&m_value); }
    const Data* asData() const { return std::get_if<Data>(&m_value); }
    const Array* asArray() const { return std::get_if<Array>(&m_value); }
    const Dictionary* asDictionary() const { return std::get_if<Dictionary>(&m_value); }
    const Uid* asUid() const { return std::get_if<Uid>(&m_value); }
    Array* asArray() { return std::get_if<Array>(&m_value); }
    Dictionary* asDictionary() { return std::get_if<Dictionary>(&m_value); }

    /// An integer or real as a double; none for every other kind.
    std::optional<double> numberValue() const;

    /// The phone platform's lenient conversions, used on values read from shipped property
    /// lists. `boolValue`: true for `true`, a non-zero number, or a string that after white
    /// space, an optional sign and leading zeros starts with Y, y, T, t or 1-9; false otherwise
    /// (a null value reads false). `doubleValue` / `integerValue`: numbers as they are (the
    /// integer truncated toward zero), booleans as 0/1, strings by their leading number; 0 else.
    bool boolValue() const;
    double doubleValue() const;
    std::int64_t integerValue() const;

    /// The member of a dictionary, or nullptr (also when this is not a dictionary).
    const PropertyList* find(const std::string& key) const;

    bool operator==(const PropertyList&) const = default;

    /// Parses an XML or binary property list; none when the bytes are neither, are malformed, or
    /// nest deeper than `MaximumStoredNestingDepth` (InputLimits.h).
    static std::optional<PropertyList> fromBytes(std::span<const std::uint8_t> bytes);
    static std::optional<PropertyList> fromBytes(std::string_view text);
    /// Reads and parses a file; none when it is missing, too large (over 64 MiB) or malformed.
    static std::optional<PropertyList> readFile(const std::filesystem::path& file);

    /// A binary property list ("bplist00"). A null value anywhere is written as an empty string,
    /// since neither property-list format can hold one. Strings are Unicode text: bytes that are
    /// not UTF-8 are written as U+FFFD, and an embedded NUL character ends the string; dictionary
    /// keys that become equal that way keep one member. Writing what was read back gives the
    /// same bytes again.
    Data toBinary() const;
    /// An XML property list, as the resource files are written.
    std::string toXML() const;

private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, Date, Data, Array, Dictionary, Uid> m_value;
};

}
