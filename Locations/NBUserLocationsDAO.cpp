/*
 * Stores saved locations as shared records in the archive cache and gives callers copies they can
 * change. Both writes pass through `sharedRecord` before the base class stores them. Reads by id
 * go through `readEntry`, which notes a language mismatch beside the record, and `findById` turns
 * that note into a very old update time. Listing filters and sorts what the base class returns.
 */
#include "Locations/NBUserLocationsDAO.h"

#include "Locations/NBUserLocation.h"
#include "NBKit/Cache/NBCacheController.h"
#include "NBKit/Cache/NBEntityReference.h"
#include "Platform/Foundation/Log.h"

#include <algorithm>

NBUserLocationsDAO::NBUserLocationsDAO()
    : NBGenericArchiveDAO(withoutCachingPolicy())
    , m_cacheController(std::make_shared<NBCacheController>())
{
    // Entries written by an earlier run must decode before this run has stored any.
    NBEntity::registerClass<NBUserLocation>();
}

NBUserLocationsDAO::~NBUserLocationsDAO() = default;

namespace {
// The stored copy is shared: readers copy it while the cache's writer thread archives it. Its
// exact coordinate is filled on first read, so it is read once here, before anyone shares it.
NBEntity sharedRecord(const NBUserLocation& userLocation)
{
    NBUserLocation stored = userLocation;
    stored.precisionCoordinate();
    return NBEntity::make(std::move(stored));
}
}

void NBUserLocationsDAO::create(NBUserLocation& userLocation, const std::string& id)
{
    // Counted before the base stores the entry, so the new one is not included: with three stored
    // (0, 1, 2) it gets 3. An order already set is kept.
    if (userLocation.sortOrder() == -1)
        userLocation.setSortOrder(static_cast<std::int32_t>(count()));
    NBGenericArchiveDAO::create(sharedRecord(userLocation), id);
}

void NBUserLocationsDAO::update(const NBUserLocation& userLocation, const std::string& id)
{
    NBGenericArchiveDAO::update(sharedRecord(userLocation), id);
}

NBEntity NBUserLocationsDAO::findById(const std::string& id, bool bypassCachingPolicy)
{
    auto entry = readEntry(id, bypassCachingPolicy);
    if (!entry)
        return {};
    auto stored = entry->record.as<NBUserLocation>();
    if (!entry->hasOtherLanguage || !stored)
        return entry->record;
    // Changed on a copy, because the record from the cache is shared and other readers would see
    // the reset time.
    auto old = *stored;
    old.setLastUpdated(plat::Date::fromTimeIntervalSince1970(0));
    return NBEntity::make(std::move(old));
}

std::optional<NBUserLocationsDAO::StoredEntry> NBUserLocationsDAO::readEntry(const std::string& id, bool bypassCachingPolicy)
{
    auto key = generateKeyForId(id);
    // The bypass flag skips this expiry test only; a missing or unreadable entry still gives none.
    if (!bypassCachingPolicy && cachingPolicy().isExpired(key))
        return std::nullopt;
    auto reference = readReference(key);
    if (!reference)
        return std::nullopt;
    // The base's language test decides; here it marks the entry instead of refusing it.
    return StoredEntry { .record = reference->entity(), .hasOtherLanguage = NBGenericArchiveDAO::failsLocaleTest(*reference) };
}

std::vector<NBEntity> NBUserLocationsDAO::findAll()
{
    std::vector<NBEntity> records;
    for (auto& record : NBGenericArchiveDAO::findAll()) {
        // Dropping other kinds of record here lets the comparator below and `findAllUserLocations`
        // dereference the cast without checking it.
        if (record.as<NBUserLocation>())
            records.push_back(std::move(record));
    }
    std::ranges::stable_sort(records, [](const NBEntity& a, const NBEntity& b) {
        return a.as<NBUserLocation>()->compare(*b.as<NBUserLocation>()) < 0;
    });
    return records;
}

std::vector<std::shared_ptr<NBUserLocation>> NBUserLocationsDAO::findAllUserLocations()
{
    std::vector<std::shared_ptr<NBUserLocation>> userLocations;
    // Each object is a fresh copy, so a change to it reaches the store only through `create` or
    // `update`.
    for (auto& record : findAll())
        userLocations.push_back(std::make_shared<NBUserLocation>(*record.as<NBUserLocation>()));
    return userLocations;
}

void NBUserLocationsDAO::deleteEntityById(const std::string& id)
{
    deleteEntityById(id, true);
}

void NBUserLocationsDAO::deleteEntityById(const std::string& id, bool removeAssociatedCache)
{
    if (removeAssociatedCache)
        m_cacheController->deleteCacheByLocationKey(id);
    NBGenericArchiveDAO::deleteEntityById(id);
}
