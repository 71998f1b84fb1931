/*
 * Lets a record list its fields one call at a time and leaves overload resolution to choose how
 * each type is hashed, archived, restored or described. Nested records recurse: the hasher calls
 * their hash(), the archive helpers hand them to the archiver, and the text helpers use their
 * description() where there is one. A record's encode and decode must use the same key and field
 * type for the same member, or the value is lost on reading. A new field type needs an overload in
 * each family its records use.
 */
#pragma once

// Field-by-field archiving, hashing and description of the weather records, shared by their
// sources. Every record folds its compared fields into a hash starting at 1, each step being
// 31 × running value + the field's contribution, in wrapping unsigned arithmetic: an absent object
// contributes 0, an integer its value, a flag 1237 (set) or 1231 (clear). Equal records thus hash
// alike.

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/KeyedArchive.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/TimeZone.h"
#include "Platform/Graphics/Color.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Shared by numeric fields, dates and property list numbers, so the same number gives the same
// contribution in all three.
std::size_t nb_hashNumber(double value);
std::size_t nb_hashPropertyList(const plat::PropertyList& value);

// Running hash of one record: add the fields in a fixed order, then read value(). Order counts,
// since each step multiplies what came before. Adding the int 5 and then an absent string gives 1
// × 31 + 5 = 36, then 36 × 31 + 0 = 1116.
class NBHasher {
public:
    void add(bool value) { fold(value ? 1237 : 1231); }
    // Widening through a signed 64-bit integer gives -1 the same contribution as the double -1.0
    // in nb_hashNumber.
    void add(int value) { fold(static_cast<std::size_t>(static_cast<std::int64_t>(value))); }
    // An absent number and 0 both contribute 0. They share a hash, and telling them apart is left
    // to equality.
    void add(const std::optional<double>& value) { fold(value ? nb_hashNumber(*value) : 0); }
    void add(const std::optional<std::string>& value) { fold(value ? std::hash<std::string> {}(*value) : 0); }
    void add(const std::optional<plat::Date>& value)
    {
        // Hashed by seconds since 1970, so two dates for the same instant contribute alike.
        fold(value ? nb_hashNumber(value->timeIntervalSince1970()) : 0);
    }
    void add(const std::optional<plat::TimeZone>& value)
    {
        // The identifier is also the form in which zones are archived.
        fold(value ? std::hash<std::string> {}(value->identifier()) : 0);
    }
    void add(const std::optional<plat::Color>& value);
    void add(const std::optional<std::vector<std::string>>& value);
    void add(const plat::PropertyList& value) { fold(nb_hashPropertyList(value)); }

    // Restricted to types with a hash() method, so that values of other types are left to the
    // overloads written for them.
    template<typename Record>
        requires requires(const Record& r) { r.hash(); }
    // A nested record is folded in as one finished number, so its field count does not shift the
    // outer steps.
    void add(const Record& record) { fold(record.hash()); }
    // For optional numbers, strings, dates, zones and colours the non-template overloads above
    // win; this one serves optional records.
    template<typename Record>
    void add(const std::optional<Record>& record) { fold(record ? record->hash() : 0); }
    template<typename Record>
    void add(const std::vector<Record>& records)
    {
        // The list gets its own hasher and counts as one step outside. An empty list contributes
        // 1, and swapping two records with different hashes generally changes the result.
        NBHasher inner;
        for (const auto& record : records)
            inner.add(record);
        fold(inner.value());
    }

    std::size_t value() const { return m_value; }

private:
    // Unsigned overflow wraps by definition, so long records need no range check.
    void fold(std::size_t contribution) { m_value = m_value * 31 + contribution; }

    // Starting at 1 instead of 0 makes leading absent fields count: two of them give 961, three
    // give 29791.
    std::size_t m_value { 1 };
};

// Archiving: every field under its key; absent objects are not written.
inline void nb_encodeField(plat::KeyedArchiver& archiver, const char* key, bool value) { archiver.encodeBool(key, value); }
inline void nb_encodeField(plat::KeyedArchiver& archiver, const char* key, int value) { archiver.encodeInteger(key, value); }
inline void nb_encodeField(plat::KeyedArchiver& archiver, const char* key, const std::optional<double>& value)
{
    archiver.encodeNumber(key, value);
}
inline void nb_encodeField(plat::KeyedArchiver& archiver, const char* key, const std::optional<std::string>& value)
{
    archiver.encodeString(key, value);
}
inline void nb_encodeField(plat::KeyedArchiver& archiver, const char* key, const std::optional<plat::Date>& value)
{
    archiver.encodeDate(key, value);
}
// Compound types are converted in the source file: a zone to its identifier, a colour to four
// numbers.
void nb_encodeField(plat::KeyedArchiver&, const char* key, const std::optional<plat::TimeZone>&);
void nb_encodeField(plat::KeyedArchiver&, const char* key, const std::optional<plat::Color>&);
void nb_encodeField(plat::KeyedArchiver&, const char* key, const std::optional<std::vector<std::string>>&);
inline void nb_encodeField(plat::KeyedArchiver& archiver, const char* key, const plat::PropertyList& value)
{
    archiver.encodeValue(key, value);
}
// Chosen for types that meet plat::Archivable, which lets records nest to further levels without
// code here.
template<plat::Archivable Record>
void nb_encodeField(plat::KeyedArchiver& archiver, const char* key, const Record& record)
{
    archiver.encodeObject(key, record);
}
template<plat::Archivable Record>
void nb_encodeField(plat::KeyedArchiver& archiver, const char* key, const std::optional<Record>& record)
{
    archiver.encodeObject(key, record);
}
template<plat::Archivable Record>
void nb_encodeField(plat::KeyedArchiver& archiver, const char* key, const std::vector<Record>& records)
{
    archiver.encodeArray(key, records);
}

// Unarchiving: a missing key, or a value of another kind, reads as absent, 0 or NO.
inline void nb_decodeField(const plat::KeyedUnarchiver& unarchiver, const char* key, bool& value)
{
    value = unarchiver.decodeBool(key);
}
// Clamps stored integers that do not fit an int.
void nb_decodeField(const plat::KeyedUnarchiver&, const char* key, int& value);
inline void nb_decodeField(const plat::KeyedUnarchiver& unarchiver, const char* key, std::optional<double>& value)
{
    value = unarchiver.decodeNumber(key);
}
inline void nb_decodeField(const plat::KeyedUnarchiver& unarchiver, const char* key, std::optional<std::string>& value)
{
    value = unarchiver.decodeString(key);
}
inline void nb_decodeField(const plat::KeyedUnarchiver& unarchiver, const char* key, std::optional<plat::Date>& value)
{
    value = unarchiver.decodeDate(key);
}
// These overwrite the field in every case, so a value held before the call does not survive a
// missing key.
void nb_decodeField(const plat::KeyedUnarchiver&, const char* key, std::optional<plat::TimeZone>&);
void nb_decodeField(const plat::KeyedUnarchiver&, const char* key, std::optional<plat::Color>&);
void nb_decodeField(const plat::KeyedUnarchiver&, const char* key, std::optional<std::vector<std::string>>&);
void nb_decodeField(const plat::KeyedUnarchiver&, const char* key, plat::PropertyList&);
template<plat::Archivable Record>
void nb_decodeField(const plat::KeyedUnarchiver& unarchiver, const char* key, Record& record)
{
    // A nested record that was not archived reads as an empty one, as parsing leaves it.
    record = unarchiver.decodeObject<Record>(key).value_or(Record {});
}
// Unlike the plain record overload above, a missing record stays absent here, so the caller can
// tell it from an empty one.
template<plat::Archivable Record>
void nb_decodeField(const plat::KeyedUnarchiver& unarchiver, const char* key, std::optional<Record>& record)
{
    record = unarchiver.decodeObject<Record>(key);
}
template<plat::Archivable Record>
void nb_decodeField(const plat::KeyedUnarchiver& unarchiver, const char* key, std::vector<Record>& records)
{
    // Replaces the previous list; nothing is appended to it.
    records = unarchiver.decodeArray<Record>(key);
}

// Descriptions for logging: absent objects read "(null)".
std::string nb_describe(bool value);
std::string nb_describe(int value);
std::string nb_describe(const std::optional<double>& value);
std::string nb_describe(const std::optional<std::string>& value);
std::string nb_describe(const std::optional<plat::Date>& value);
std::string nb_describe(const std::optional<plat::TimeZone>& value);
std::string nb_describe(const plat::PropertyList& value);
// A record type must offer either description() or ClassName. NBTemperatureRange has just the
// latter and reads "<NBTemperatureRange>".
template<typename Record>
std::string nb_describe(const Record& record)
{
    // The untaken branch is discarded at compile time, so a type with description() needs no
    // ClassName.
    if constexpr (requires { record.description(); })
        return record.description();
    else
        return std::string("<") + Record::ClassName + ">";
}
template<typename Record>
std::string nb_describe(const std::optional<Record>& record)
{
    return record ? nb_describe(*record) : std::string("(null)");
}
template<typename Record>
std::string nb_describe(const std::vector<Record>& records)
{
    std::string text = "(";
    // The separator goes before each element but the first: two records read "(a, b)" and an empty
    // list "()".
    for (std::size_t i = 0; i < records.size(); ++i)
        text += (i ? ", " : "") + nb_describe(records[i]);
    return text + ")";
}
