#pragma once

#include "Platform/Foundation/PropertyList.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace plat {

/// A reader of the phone platform's own keyed-archive files, for the one-time import of the
/// previous app generation's data. Such a file is a property list (binary or XML) with
/// "$archiver", "$top" (the root's UID), and "$objects", an object table whose entries refer to
/// each other by UID; entry 0 is "$null", and each object names its class through a "$class" UID
/// pointing at a {"$classname", "$classes"} entry. Values written without a key sit under "$0",
/// "$1", ... in their object.
///
/// Reading resolves the whole object graph once into plain values: strings and numbers as they
/// are; arrays and sets as arrays; dictionaries (string keys) as dictionaries; dates and data as
/// dates and data; nil as null; any other object as a dictionary of its resolved values with its
/// class name under "$classname". The files come from outside, so a file is refused (none) when
/// its structure is wrong: a UID out of range or pointing at the wrong kind of entry, a cycle of
/// references, more than `MaximumResolvedValues` resolved values (shared entries count each
/// time, so a crafted graph cannot blow up), a file over `MaximumFileSize`, or bytes that are
/// not a property list at all.
///
/// An instance decodes one object: the archive's root, or a nested object value.
class LegacyKeyedArchive {
public:
    static constexpr const char* ClassNameKey = "$classname";
    static constexpr std::size_t MaximumResolvedValues = 100000;
    static constexpr std::size_t MaximumFileSize = 16 * 1024 * 1024;

    /// The root object of an archive; none when the bytes are not a sound keyed archive or the
    /// root is not an object of a named class.
    static std::optional<LegacyKeyedArchive> fromBytes(std::span<const std::uint8_t> bytes);
    static std::optional<LegacyKeyedArchive> readFile(const std::filesystem::path& file);
    /// A decoder of a nested object value (a dictionary carrying "$classname").
    static std::optional<LegacyKeyedArchive> fromObject(const PropertyList& object);

    /// The archived class name ("AppModel").
    const std::string& className() const { return m_className; }
    /// The object's resolved values, with "$classname".
    const PropertyList::Dictionary& values() const;

    bool containsValueForKey(const std::string& key) const;
    /// The resolved value under `key`; nullptr when absent or nil. Valid while this lives.
    const PropertyList* decodeObject(const std::string& key) const;
    /// Numbers and booleans under `key`; 0 / false when absent or of another kind.
    std::int64_t decodeInteger(const std::string& key) const;
    bool decodeBool(const std::string& key) const;
    double decodeDouble(const std::string& key) const;

    /// The next value written without a key ("$0", "$1", ... in turn). A nil value reads as a
    /// null value; nullptr once there are no more. Valid while this lives.
    const PropertyList* decodeNextValue();

private:
    LegacyKeyedArchive(PropertyList object, std::string className);

    PropertyList m_object;
    std::string m_className;
    std::size_t m_nextUnkeyed { 0 };
};

}
