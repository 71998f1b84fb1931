#pragma once

#include "NBKit/Cache/NBEntity.h"
#include "Platform/Storage/ObjectCache.h"

#include <cstdint>
#include <optional>
#include <string>

/// One stored answer of the result cache: the record together with the API language and the
/// unit system in force when it was written, so that a later reader under other settings can
/// refuse it.
class NBEntityReference final : public plat::CacheableObject {
public:
    static constexpr const char* ClassName = "NBEntityReference";

    NBEntityReference() = default;
    NBEntityReference(std::optional<std::string> locale, std::int32_t unitSystem, NBEntity entity)
        : m_locale(std::move(locale))
        , m_unitSystem(unitSystem)
        , m_entity(std::move(entity))
    {
    }

    const std::optional<std::string>& locale() const { return m_locale; }
    std::int32_t unitSystem() const { return m_unitSystem; }
    const NBEntity& entity() const { return m_entity; }

    bool operator==(const NBEntityReference& other) const
    {
        return m_locale == other.m_locale && m_unitSystem == other.m_unitSystem && m_entity == other.m_entity;
    }

    /// Archived under "locale", "unitSystem" and "entity" (plus "entityClass", the record class of
    /// an array entity, so that an empty array comes back with its type).
    plat::PropertyList archive() const;
    /// None when the value is not an archived reference. An entity of an unknown class reads as
    /// no entity.
    static std::optional<NBEntityReference> unarchive(const plat::PropertyList& value);

    std::vector<std::uint8_t> archivedData() const override { return archive().toBinary(); }

private:
    std::optional<std::string> m_locale;
    std::int32_t m_unitSystem { 0 };
    NBEntity m_entity;
};
