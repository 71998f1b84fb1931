/*
 * Keeps records in the shared object cache, each wrapped in a reference that carries the language
 * and unit system of its writing, with one id list per kind beside them. A write stores the entry,
 * then adds its id. A read passes the age rule, decodes the reference if needed, then compares its
 * language and units with the current ones, and a mismatch deletes the entry. The id list is
 * looked up in the cache on each use, so separate stores of one kind change the same object.
 */
#include "NBKit/Cache/NBGenericArchiveDAO.h"

#include "NBKit/Cache/NBEntityIdList.h"
#include "NBKit/Cache/NBEntityReference.h"
#include "NBKit/Cache/NBSharedCache.h"
#include "NBKit/Model/NBAppPreferences.h"
#include "NBKit/Model/NBUnitPreferences.h"

#include "Platform/Foundation/Log.h"

#include <mutex>
#include <optional>
#include <typeinfo>
#include <unordered_map>

namespace {
// Guards the making of a store's id list (from what is stored, or new) and its replacement, so
// that two threads storing answers of one kind at the same moment use the same list and lose no
// id. Changes of a list take its own lock alone.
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
    // In a long list the id's place is a cache miss: it is fetched while the entry is stored.
    auto ids = idList(true);
    ids->prefetch(id);
    // The entry with its dates first, then its id: whoever finds the id finds the entry.
    m_cachingPolicy.storeObject(std::move(reference), generateKeyForId(id), plat::Date::now(), expiryDate);
    addIdToEntityIds(id, ids);
}

// Behaves as `create` does: an id that is not stored yet is added, not refused.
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
    // Returned as a copy, because `object` lets go of the cached instance when this method ends.
    if (auto* reference = dynamic_cast<const NBEntityReference*>(object.get()))
        return *reference;
    if (auto* bytes = dynamic_cast<const plat::ArchivedBytes*>(object.get())) {
        auto value = plat::PropertyList::fromBytes(std::span<const std::uint8_t>(bytes->bytes()));
        auto reference = value ? NBEntityReference::unarchive(*value) : std::nullopt;
        if (reference) {
            // The decoded reference takes the place of the bytes in memory, so a later read can
            // end at the cast above instead of decoding again.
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
    // An expired entry reads as missing but is not deleted here, so a read that bypasses the age
    // rule can still return it.
    if (!bypassCachingPolicy && m_cachingPolicy.isExpired(key))
        return {};
    auto reference = readReference(key);
    return evaluateAndExtractEntityFromEntityReference(reference ? &*reference : nullptr, id);
}

NBEntity NBGenericArchiveDAO::evaluateAndExtractEntityFromEntityReference(const NBEntityReference* reference, const std::string& id)
{
    if (!reference)
        return {};
    // One mismatch is enough, and bypassing the age rule does not bypass these tests. An entry
    // written under unit system 0 and read under 1 is deleted and gives an empty record, even if
    // its language matches.
    if (failsLocaleTest(*reference) || failsUnitSystemTest(*reference)) {
        deleteEntityById(id);
        return {};
    }
    return reference->entity();
}

bool NBGenericArchiveDAO::failsLocaleTest(const NBEntityReference& reference) const
{
    // A reference without a locale fails whatever the current language is.
    return !reference.locale() || *reference.locale() != m_appPreferences->currentlanguageForAPI();
}

bool NBGenericArchiveDAO::failsUnitSystemTest(const NBEntityReference& reference) const
{
    return reference.unitSystem() != NBUnitPreferences::sharedPreferences()->unitSystem();
}

std::vector<NBEntity> NBGenericArchiveDAO::findAll()
{
    std::vector<NBEntity> records;
    // The loop walks a copy of the ids, since `findById` may delete a refused record and take its
    // id out of the live list. Expired entries come back empty and are skipped.
    for (auto& id : entityIds()) {
        if (auto record = findById(id))
            records.push_back(std::move(record));
    }
    return records;
}

// Counts the listed ids without reading the entries. With three ids of which one has expired, this
// gives 3 while `findAll` returns at most 2.
std::size_t NBGenericArchiveDAO::count()
{
    auto list = idList(false);
    return list ? list->count() : 0;
}

void NBGenericArchiveDAO::deleteEntityById(const std::string& id)
{
    auto key = generateKeyForId(id);
    // The entry goes before its id, so another thread may briefly see an id without an entry;
    // `findById` then gives an empty record, which `findAll` skips.
    cache().removeObjectForKey(key);
    removeIdFromEntityIds(id);
    m_cachingPolicy.removeKey(key);
}

void NBGenericArchiveDAO::deleteAllEntities()
{
    // Works from a copy, as each deletion changes the list. An id added after the copy was taken
    // stays.
    for (auto& id : entityIds())
        deleteEntityById(id);
}

void NBGenericArchiveDAO::expireEntityById(const std::string& id)
{
    // The lookup ignores age but still applies the language and unit tests, so a refused entry is
    // deleted here instead of being given an expiry date.
    if (!findById(id, true))
        return;
    m_cachingPolicy.setExpiryTime(plat::Date::fromTimeIntervalSince1970(0), generateKeyForId(id));
}

// The first lookup needs no mutex and suffices once the list is in memory. Otherwise the lookup is
// repeated under the mutex, and the list is made new or built from the stored array. The const
// cast is needed because the list is changed through the cached object, which guards itself with
// its own lock.
std::shared_ptr<NBEntityIdList> NBGenericArchiveDAO::idList(bool makeIfMissing) const
{
    auto key = idListKey();
    auto object = cache().objectForKey(key);
    if (auto list = std::dynamic_pointer_cast<const NBEntityIdList>(object))
        return std::const_pointer_cast<NBEntityIdList>(list);
    std::lock_guard lock(s_idListMutex);
    for (;;) {
        object = cache().objectForKey(key);
        if (auto list = std::dynamic_pointer_cast<const NBEntityIdList>(object))
            return std::const_pointer_cast<NBEntityIdList>(list); // made meanwhile
        if (!object) {
            if (!makeIfMissing)
                return nullptr;
            auto list = std::make_shared<NBEntityIdList>();
            // Written at once, so the key exists as soon as the store has an entry.
            cache().setObject(list, key);
            return list;
        }
        // The array as read back from disk (or as set by other code): the list takes its place in
        // the memory tier, unless the key changed in between.
        std::optional<plat::PropertyList> stored;
        if (auto* value = dynamic_cast<const NBCacheValue*>(object.get()))
            stored = value->value();
        else if (auto* bytes = dynamic_cast<const plat::ArchivedBytes*>(object.get()))
            stored = plat::PropertyList::fromBytes(std::span<const std::uint8_t>(bytes->bytes()));
        // If nothing could be decoded, the list starts out empty.
        auto list = std::make_shared<NBEntityIdList>(stored ? stored->asArray() : nullptr);
        cache().promote(key, object, list);
        // Only a list that the cache really holds may be returned; otherwise two stores could add
        // ids to different lists. If the key changed before the promotion, the loop starts over
        // with what is there now.
        if (cache().objectForKey(key) == list)
            return list;
    }
}

std::vector<std::string> NBGenericArchiveDAO::entityIds() const
{
    auto list = idList(false);
    return list ? list->ids() : std::vector<std::string> {};
}

void NBGenericArchiveDAO::saveAllIds(const std::vector<std::string>& ids)
{
    plat::PropertyList::Array array;
    array.reserve(ids.size());
    for (auto& id : ids)
        array.emplace_back(id);
    // Shares the mutex with `idList`, so a replacement cannot fall between that method's lookup
    // and its storing of a new list. Repeated ids collapse to their first place: a, b, a becomes
    // a, b.
    std::lock_guard lock(s_idListMutex);
    cache().setObject(std::make_shared<NBEntityIdList>(&array), idListKey());
}

void NBGenericArchiveDAO::addIdToEntityIds(const std::string& id, const std::shared_ptr<NBEntityIdList>& list)
{
    // An id that is already listed changes nothing, so rewriting an entry does not queue the list
    // again.
    if (list->add(id))
        cache().setObject(list, idListKey());
}

void NBGenericArchiveDAO::removeIdFromEntityIds(const std::string& id)
{
    // Removing an id must not create a list, hence false.
    auto list = idList(false);
    if (list && list->remove(id))
        cache().setObject(list, idListKey());
}
