/*
 * Stores a record's fields in a property-list dictionary and reads them back with lenient
 * conversions. The archiver collects fields by key, and finishing it adds the class tag and gives
 * the dictionary up. The unarchiver borrows such a dictionary, takes the tag out as the class
 * name, and routes its typed reads through one lookup that hides the tag. A reader therefore sees
 * a missing key and an unusable value alike, as the fallback of the type asked for.
 */
#include "Platform/Foundation/KeyedArchive.h"

#include <cmath>

namespace plat {

KeyedArchiver::KeyedArchiver(std::string className)
    : m_className(std::move(className))
{
}

void KeyedArchiver::encodeString(const std::string& key, const std::optional<std::string>& value)
{
    // Absent writes nothing, so it also doesn't erase a value encoded earlier under the same key.
    if (value)
        m_fields[key] = PropertyList(*value);
}

void KeyedArchiver::encodeNumber(const std::string& key, const std::optional<double>& value)
{
    if (value)
        m_fields[key] = PropertyList(*value);
}

void KeyedArchiver::encodeDate(const std::string& key, const std::optional<Date>& value)
{
    if (value)
        m_fields[key] = PropertyList(*value);
}

void KeyedArchiver::encodeData(const std::string& key, const std::optional<Data>& value)
{
    if (value)
        m_fields[key] = PropertyList(*value);
}

void KeyedArchiver::encodeValue(const std::string& key, PropertyList value)
{
    if (!value.isNull())
        m_fields[key] = std::move(value);
}

PropertyList KeyedArchiver::finish() &&
{
    // Set last, so the tag wins over a field encoded under the same key. The fields are then moved
    // out, which leaves the archiver spent.
    m_fields[ArchiveClassKey] = PropertyList(m_className);
    return PropertyList(std::move(m_fields));
}

KeyedUnarchiver::KeyedUnarchiver(const PropertyList::Dictionary& fields)
    : m_fields(fields)
{
    // A missing or non-string tag leaves the name empty; `unarchive` compares this name with the
    // record type's before decoding.
    auto it = fields.find(ArchiveClassKey);
    if (it != fields.end()) {
        if (auto* name = it->second.asString())
            m_className = *name;
    }
}

bool KeyedUnarchiver::containsValueForKey(const std::string& key) const
{
    return key != ArchiveClassKey && m_fields.contains(key);
}

const PropertyList* KeyedUnarchiver::decodeValue(const std::string& key) const
{
    if (key == ArchiveClassKey)
        return nullptr;
    auto it = m_fields.find(key);
    // Points into the borrowed dictionary, so it is valid only while that dictionary lives
    // unchanged.
    return it == m_fields.end() ? nullptr : &it->second;
}

std::int64_t KeyedUnarchiver::decodeInteger(const std::string& key) const
{
    const PropertyList* value = decodeValue(key);
    if (!value)
        return 0;
    if (auto* i = value->asInteger())
        return *i;
    if (auto* b = value->asBool())
        return *b ? 1 : 0;
    if (auto* r = value->asReal()) {
        // Out-of-range reals would be undefined behaviour to convert.
        if (std::isfinite(*r) && std::fabs(*r) < 9.2e18)
            return std::int64_t(*r);
    }
    return 0;
}

bool KeyedUnarchiver::decodeBool(const std::string& key) const
{
    const PropertyList* value = decodeValue(key);
    if (!value)
        return false;
    if (auto* b = value->asBool())
        return *b;
    // Compared without truncating, so a stored 0.5 is true here although `decodeInteger` reads it
    // as 0.
    if (auto number = value->numberValue())
        return *number != 0;
    return false;
}

double KeyedUnarchiver::decodeDouble(const std::string& key) const
{
    const PropertyList* value = decodeValue(key);
    if (!value)
        return 0;
    if (auto number = value->numberValue())
        return *number;
    if (auto* b = value->asBool())
        return *b ? 1 : 0;
    return 0;
}

std::optional<std::string> KeyedUnarchiver::decodeString(const std::string& key) const
{
    const PropertyList* value = decodeValue(key);
    if (auto* s = value ? value->asString() : nullptr)
        return *s;
    return std::nullopt;
}

std::optional<double> KeyedUnarchiver::decodeNumber(const std::string& key) const
{
    const PropertyList* value = decodeValue(key);
    if (!value)
        return std::nullopt;
    if (auto number = value->numberValue())
        return number;
    if (auto* b = value->asBool())
        return *b ? 1.0 : 0.0;
    // Unlike `decodeDouble`, this keeps a missing or non-numeric value distinct from a stored 0.
    return std::nullopt;
}

std::optional<Date> KeyedUnarchiver::decodeDate(const std::string& key) const
{
    const PropertyList* value = decodeValue(key);
    if (auto* d = value ? value->asDate() : nullptr)
        return *d;
    return std::nullopt;
}

std::optional<Data> KeyedUnarchiver::decodeData(const std::string& key) const
{
    const PropertyList* value = decodeValue(key);
    if (auto* d = value ? value->asData() : nullptr)
        return *d;
    return std::nullopt;
}

std::optional<std::string> archivedClassName(std::span<const std::uint8_t> bytes)
{
    auto root = PropertyList::fromBytes(bytes);
    if (!root)
        return std::nullopt;
    // An array root carries no tag of its own, so it answers the fixed name whatever its elements
    // are, even when empty.
    if (root->isArray())
        return std::string(ArchiveArrayClassName);
    const PropertyList* tag = root->find(ArchiveClassKey);
    if (auto* name = tag ? tag->asString() : nullptr)
        return *name;
    return std::nullopt;
}

}
