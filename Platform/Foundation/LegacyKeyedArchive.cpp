#include "Platform/Foundation/LegacyKeyedArchive.h"

namespace plat {

LegacyKeyedArchive::LegacyKeyedArchive(PropertyList object, std::string className)
    : m_object(std::move(object))
    , m_className(std::move(className))
{
}

std::optional<LegacyKeyedArchive> LegacyKeyedArchive::fromBytes(std::span<const std::uint8_t>) { return std::nullopt; }
std::optional<LegacyKeyedArchive> LegacyKeyedArchive::readFile(const std::filesystem::path&) { return std::nullopt; }
std::optional<LegacyKeyedArchive> LegacyKeyedArchive::fromObject(const PropertyList&) { return std::nullopt; }
const PropertyList::Dictionary& LegacyKeyedArchive::values() const { return *m_object.asDictionary(); }
bool LegacyKeyedArchive::containsValueForKey(const std::string&) const { return false; }
const PropertyList* LegacyKeyedArchive::decodeObject(const std::string&) const { return nullptr; }
std::int64_t LegacyKeyedArchive::decodeInteger(const std::string&) const { return 0; }
bool LegacyKeyedArchive::decodeBool(const std::string&) const { return false; }
double LegacyKeyedArchive::decodeDouble(const std::string&) const { return 0; }
const PropertyList* LegacyKeyedArchive::decodeNextValue() { return nullptr; }

}
