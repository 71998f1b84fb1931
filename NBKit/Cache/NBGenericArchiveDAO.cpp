#include "NBKit/Cache/NBGenericArchiveDAO.h"

#include "NBKit/Cache/NBEntityReference.h"
#include "NBKit/Cache/NBSharedCache.h"
#include "NBKit/Model/NBAppPreferences.h"
#include "NBKit/Model/NBUnitPreferences.h"

#include "Platform/Foundation/Log.h"

#include <algorithm>
#include <mutex>
#include <typeinfo>

namespace {
// Guards the read-change-write of every store's id list: two threads storing answers of one kind
// at the same moment must not lose an id.
std::mutex s_idListMutex;
}

NBGenericArchiveDAO::NBGenericArchiveDAO()
    : NBGenericArchiveDAO(NBCachingPolicy())
{
}

NBGenericArchiveDAO::NBGenericArchiveDAO(NBCachingPolicy cachingPolicy)
    : m_cachingPolicy(std::move(cachingPolicy))
    , m_appPreferences(NBAppPreferences::sharedPreferences())
    , m_cache(nb_sharedCache())
{
}

void NBGenericArchiveDAO::create(const NBEntity& record, const std::string& id)
{
    create(record, id, std::nullopt);
}

void NBGenericArchiveDAO::create(const NBEntity& record, const std::string& id, std::optional<plat::Date> expiryDate)
{
    auto reference = std::make_shared<const NBEntityReference>(m_appPreferences->currentlanguageForAPI(),
        NBUnitPreferences::sharedPreferences()->unitSystem(), record);
    auto key = generateKeyForId(id);
    cache().setObject(reference, key);
    addIdToEntityIds(id);
    m_cachingPolicy.setTimeOfBirth(plat::Date::now(), key);
    m_cachingPolicy.setExpiryTime(expiryDate, key);
}

void NBGenericArchiveDAO::update(const NBEntity& record, const std::string& id)
{
    create(record, id);
}

void NBGenericArchiveDAO::update(const NBEntity& record, const std::string& id, std::optional<plat::Date> expiryDate)
{
    create(record, id, expiryDate);
}

std::optional<NBEntityReference> NBGenericArchiveDAO::readReference(const std::string& key)
{
    auto object = cache().objectForKey(key);
    if (!object)
        return std::nullopt;
    if (auto* reference = dynamic_cast<const NBEntityReference*>(object.get()))
        return *reference;
    if (auto* bytes = dynamic_cast<const plat::ArchivedBytes*>(object.get())) {
        auto value = plat::PropertyList::fromBytes(std::span<const std::uint8_t>(bytes->bytes()));
        auto reference = value ? NBEntityReference::unarchive(*value) : std::nullopt;
        if (reference) {
            cache().promote(key, object, std::make_shared<const NBEntityReference>(*reference));
            return reference;
        }
        plat::log::warning("Unexpected data type: archived bytes that are no entity reference");
        return std::nullopt;
    }
    plat::log::warning(std::string("Unexpected data type: ") + typeid(*object).name());
    return std::nullopt;
}

NBEntity NBGenericArchiveDAO::findById(const std::string& id)
{
    return findById(id, false);
}

NBEntity NBGenericArchiveDAO::findById(const std::string& id, bool bypassCachingPolicy)
{
    auto key = generateKeyForId(id);
    if (!bypassCachingPolicy && m_cachingPolicy.isExpired(key))
        return {};
    auto reference = readReference(key);
    return evaluateAndExtractEntityFromEntityReference(reference ? &*reference : nullptr, id);
}

NBEntity NBGenericArchiveDAO::evaluateAndExtractEntityFromEntityReference(const NBEntityReference* reference, const std::string& id)
{
    if (!reference)
        return {};
    if (failsLocaleTest(*reference) || failsUnitSystemTest(*reference)) {
        deleteEntityById(id);
        return {};
    }
    return reference->entity();
}

bool NBGenericArchiveDAO::failsLocaleTest(const NBEntityReference& reference) const
{
    return !reference.locale() || *reference.locale() != m_appPreferences->currentlanguageForAPI();
}

bool NBGenericArchiveDAO::failsUnitSystemTest(const NBEntityReference& reference) const
{
    return reference.unitSystem() != NBUnitPreferences::sharedPreferences()->unitSystem();
}

std::vector<NBEntity> NBGenericArchiveDAO::findAll()
{
    std::vector<NBEntity> records;
    for (auto& id : entityIds()) {
        if (auto record = findById(id))
            records.push_back(std::move(record));
    }
    return records;
}

std::size_t NBGenericArchiveDAO::count()
{
    return entityIds().size();
}

void NBGenericArchiveDAO::deleteEntityById(const std::string& id)
{
    auto key = generateKeyForId(id);
    cache().removeObjectForKey(key);
    removeIdFromEntityIds(id);
    m_cachingPolicy.removeKey(key);
}

void NBGenericArchiveDAO::deleteAllEntities()
{
    for (auto& id : entityIds())
        deleteEntityById(id);
}

void NBGenericArchiveDAO::expireEntityById(const std::string& id)
{
    if (!findById(id, true))
        return;
    m_cachingPolicy.setExpiryTime(plat::Date::fromTimeIntervalSince1970(0), generateKeyForId(id));
}

std::vector<std::string> NBGenericArchiveDAO::entityIds() const
{
    std::vector<std::string> ids;
    auto value = nb_cachedPropertyList(cache(), idListKey());
    if (auto* array = value ? value->asArray() : nullptr) {
        ids.reserve(array->size());
        for (auto& element : *array) {
            if (auto* id = element.asString())
                ids.push_back(*id);
        }
    }
    return ids;
}

void NBGenericArchiveDAO::saveAllIds(const std::vector<std::string>& ids)
{
    plat::PropertyList::Array array;
    array.reserve(ids.size());
    for (auto& id : ids)
        array.emplace_back(id);
    cache().setObject(std::make_shared<const NBCacheValue>(plat::PropertyList(std::move(array))), idListKey());
}

void NBGenericArchiveDAO::addIdToEntityIds(const std::string& id)
{
    std::lock_guard lock(s_idListMutex);
    auto ids = entityIds();
    if (std::ranges::find(ids, id) != ids.end())
        return;
    ids.push_back(id);
    saveAllIds(ids);
}

void NBGenericArchiveDAO::removeIdFromEntityIds(const std::string& id)
{
    std::lock_guard lock(s_idListMutex);
    auto ids = entityIds();
    auto removed = std::erase(ids, id);
    if (removed)
        saveAllIds(ids);
}
