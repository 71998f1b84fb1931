/*
 * Turns a stored answer into a keyed archive and back. Both methods must use the same class name
 * and field keys, since `unarchive` refuses a value of another class and looks each field up by
 * its key.
 */
#include "NBKit/Cache/NBEntityReference.h"

plat::PropertyList NBEntityReference::archive() const
{
    plat::KeyedArchiver archiver(ClassName);
    archiver.encodeString("locale", m_locale);
    archiver.encodeInteger("unitSystem", m_unitSystem);
    if (m_entity) {
        archiver.encodeValue("entity", m_entity.archive());
        if (m_entity.isArray())
            archiver.encodeString("entityClass", m_entity.className());
    }
    return std::move(archiver).finish();
}

std::optional<NBEntityReference> NBEntityReference::unarchive(const plat::PropertyList& value)
{
    auto* fields = value.asDictionary();
    if (!fields)
        return std::nullopt;
    plat::KeyedUnarchiver unarchiver(*fields);
    if (unarchiver.className() != ClassName)
        return std::nullopt;
    NBEntity entity;
    if (auto* archived = unarchiver.decodeValue("entity")) {
        if (auto decoded = NBEntity::unarchive(*archived, unarchiver.decodeString("entityClass").value_or("")))
            entity = std::move(*decoded);
    }
    // An archive without a locale gives a reference without one, which the result store's
    // `failsLocaleTest` then refuses.
    return NBEntityReference(unarchiver.decodeString("locale"), static_cast<std::int32_t>(unarchiver.decodeInteger("unitSystem")), std::move(entity));
}
