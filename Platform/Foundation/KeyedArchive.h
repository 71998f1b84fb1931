#pragma once

#include "Platform/Foundation/PropertyList.h"

#include <concepts>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace plat {

// Keyed archives of records.
//
// A record archives itself field by field under its property names into a dictionary tagged with
// its class name under "$class"; nested records are such dictionaries inside it, arrays of records
// are arrays of them. The archive's bytes are that dictionary (or, for an archive of several
// records, an array of them) written as a binary property list. This layout is a stored format:
// result-cache files and user defaults hold it across builds, so keys and tags never change.
//
// An archivable record type T has
//     static constexpr const char* ClassName = "NBCurrentConditions";
//     void encode(plat::KeyedArchiver&) const;
//     static T decode(const plat::KeyedUnarchiver&);
//
// Absent optional fields are simply not written; a missing key decodes as absent, 0 or false.

class KeyedArchiver;
class KeyedUnarchiver;

template<typename T>
concept Archivable = requires(const T& value, KeyedArchiver& archiver, const KeyedUnarchiver& unarchiver) {
    { T::ClassName } -> std::convertible_to<const char*>;
    value.encode(archiver);
    { T::decode(unarchiver) } -> std::convertible_to<T>;
};

/// The key that tags every archived record with its class name.
inline constexpr const char* ArchiveClassKey = "$class";
/// What `archivedClassName` answers for an archive of several records.
inline constexpr const char* ArchiveArrayClassName = "Array";

namespace archive_detail {
template<typename T> struct IsSharedPtr : std::false_type { };
template<typename T> struct IsSharedPtr<std::shared_ptr<T>> : std::true_type { };
template<typename T> struct IsOptional : std::false_type { };
template<typename T> struct IsOptional<std::optional<T>> : std::true_type { };
}

/// Writes one record's fields. Made by the archiving functions below, one per record.
class KeyedArchiver {
public:
    explicit KeyedArchiver(std::string className);

    void encodeInteger(const std::string& key, std::int64_t value) { m_fields[key] = PropertyList(value); }
    void encodeBool(const std::string& key, bool value) { m_fields[key] = PropertyList(value); }
    void encodeDouble(const std::string& key, double value) { m_fields[key] = PropertyList(value); }
    void encodeString(const std::string& key, const std::optional<std::string>& value);
    /// A number object; absent writes nothing.
    void encodeNumber(const std::string& key, const std::optional<double>& value);
    void encodeDate(const std::string& key, const std::optional<Date>& value);
    void encodeData(const std::string& key, const std::optional<Data>& value);
    /// Any property-list value (arrays of strings or numbers, dictionaries ...). A null value
    /// writes nothing.
    void encodeValue(const std::string& key, PropertyList value);

    template<Archivable T>
    void encodeObject(const std::string& key, const T& value) { m_fields[key] = archive(value); }
    template<Archivable T>
    void encodeObject(const std::string& key, const std::optional<T>& value)
    {
        if (value)
            encodeObject(key, *value);
    }
    template<Archivable T>
    void encodeObject(const std::string& key, const std::shared_ptr<T>& value)
    {
        if (value)
            encodeObject(key, *value);
    }

    /// An array of records (also of shared pointers to records; null elements are left out), or
    /// of plain values that convert to a property list (strings, numbers, dates ...).
    template<typename T>
    void encodeArray(const std::string& key, const std::vector<T>& values)
    {
        PropertyList::Array array;
        array.reserve(values.size());
        for (const auto& value : values) {
            if constexpr (archive_detail::IsSharedPtr<T>::value) {
                if (value)
                    array.push_back(archive(*value));
            } else if constexpr (Archivable<T>) {
                array.push_back(archive(value));
            } else {
                array.push_back(PropertyList(static_cast<const T&>(value))); // also std::vector<bool>
            }
        }
        m_fields[key] = PropertyList(std::move(array));
    }

    /// The record's dictionary, tagged with its class name.
    PropertyList finish() &&;

    template<Archivable T>
    static PropertyList archive(const T& value)
    {
        KeyedArchiver archiver(T::ClassName);
        value.encode(archiver);
        return std::move(archiver).finish();
    }

private:
    std::string m_className;
    PropertyList::Dictionary m_fields;
};

/// Reads one record's fields. A missing key, or a value of another kind, reads as absent, 0 or
/// false; numbers convert between integer, real and bool as the phone's decoder does.
class KeyedUnarchiver {
public:
    /// `fields` must outlive the unarchiver; it is a record dictionary from an archive.
    explicit KeyedUnarchiver(const PropertyList::Dictionary& fields);

    /// The "$class" tag of the record ("" when untagged).
    const std::string& className() const { return m_className; }
    bool containsValueForKey(const std::string& key) const;

    std::int64_t decodeInteger(const std::string& key) const;
    bool decodeBool(const std::string& key) const;
    double decodeDouble(const std::string& key) const;
    std::optional<std::string> decodeString(const std::string& key) const;
    std::optional<double> decodeNumber(const std::string& key) const;
    std::optional<Date> decodeDate(const std::string& key) const;
    std::optional<Data> decodeData(const std::string& key) const;
    const PropertyList* decodeValue(const std::string& key) const;

    /// The record stored under `key`; none when absent or tagged with another class.
    template<Archivable T>
    std::optional<T> decodeObject(const std::string& key) const
    {
        const PropertyList* value = decodeValue(key);
        return value ? unarchive<T>(*value) : std::nullopt;
    }

    /// The array stored under `key`: records of class T (elements of another class are
    /// skipped), or plain values of type T (elements of another kind are skipped). Empty when
    /// absent.
    template<typename T>
    std::vector<T> decodeArray(const std::string& key) const
    {
        std::vector<T> result;
        const PropertyList* value = decodeValue(key);
        const PropertyList::Array* array = value ? value->asArray() : nullptr;
        if (!array)
            return result;
        for (auto& element : *array) {
            if constexpr (archive_detail::IsSharedPtr<T>::value) {
                using Element = std::remove_const_t<typename T::element_type>;
                if (auto record = unarchive<Element>(element))
                    result.push_back(std::make_shared<Element>(std::move(*record)));
            } else if constexpr (Archivable<T>) {
                if (auto record = unarchive<T>(element))
                    result.push_back(std::move(*record));
            } else if (auto plain = plainValue<T>(element)) {
                result.push_back(std::move(*plain));
            }
        }
        return result;
    }

    template<Archivable T>
    static std::optional<T> unarchive(const PropertyList& value)
    {
        const PropertyList::Dictionary* fields = value.asDictionary();
        if (!fields)
            return std::nullopt;
        KeyedUnarchiver unarchiver(*fields);
        if (unarchiver.className() != T::ClassName)
            return std::nullopt;
        return T::decode(unarchiver);
    }

private:
    template<typename T>
    static std::optional<T> plainValue(const PropertyList& value)
    {
        if constexpr (std::is_same_v<T, bool>) {
            if (auto* b = value.asBool())
                return *b;
        } else if constexpr (std::is_integral_v<T>) {
            if (auto* i = value.asInteger())
                return T(*i);
            if (auto* r = value.asReal())
                return T(*r);
        } else if constexpr (std::is_floating_point_v<T>) {
            if (auto number = value.numberValue())
                return T(*number);
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (auto* s = value.asString())
                return *s;
        } else if constexpr (std::is_same_v<T, Date>) {
            if (auto* d = value.asDate())
                return *d;
        } else if constexpr (std::is_same_v<T, Data>) {
            if (auto* d = value.asData())
                return *d;
        } else if constexpr (std::is_same_v<T, PropertyList>) {
            return value;
        } else {
            static_assert(!sizeof(T), "decodeArray: unsupported element type");
        }
        return std::nullopt;
    }

    const PropertyList::Dictionary& m_fields;
    std::string m_className;
};

/// The bytes of an archive of one record.
template<Archivable T>
Data archivedData(const T& root)
{
    return KeyedArchiver::archive(root).toBinary();
}

/// The bytes of an archive of several records (`archivedClassName` answers "Array").
template<Archivable T>
Data archivedData(const std::vector<T>& roots)
{
    PropertyList::Array array;
    array.reserve(roots.size());
    for (auto& root : roots)
        array.push_back(KeyedArchiver::archive(root));
    return PropertyList(std::move(array)).toBinary();
}

/// The record of class T in an archive; none when the bytes are not an archive or hold another
/// class (or an array).
template<Archivable T>
std::optional<T> unarchiveObject(std::span<const std::uint8_t> bytes)
{
    auto root = PropertyList::fromBytes(bytes);
    return root ? KeyedUnarchiver::unarchive<T>(*root) : std::nullopt;
}

/// The records of an archive of several records; elements of another class are skipped. None
/// when the bytes are not an archive of an array.
template<Archivable T>
std::optional<std::vector<T>> unarchiveArray(std::span<const std::uint8_t> bytes)
{
    auto root = PropertyList::fromBytes(bytes);
    const PropertyList::Array* array = root ? root->asArray() : nullptr;
    if (!array)
        return std::nullopt;
    std::vector<T> result;
    for (auto& element : *array) {
        if (auto record = KeyedUnarchiver::unarchive<T>(element))
            result.push_back(std::move(*record));
    }
    return result;
}

/// The class name of an archive's root record, "Array" for an archive of several records; none
/// when the bytes are not an archive.
std::optional<std::string> archivedClassName(std::span<const std::uint8_t> bytes);

}
