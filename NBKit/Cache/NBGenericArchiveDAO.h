#pragma once

#include "NBKit/Forward.h"
#include "NBKit/Cache/NBCachingPolicy.h"
#include "NBKit/Cache/NBGenericDAO.h"

#include "Platform/Foundation/Date.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {
class ObjectCache;
}
class NBEntityIdList;

/// A result store over the shared object cache. Each record is kept as an `NBEntityReference`
/// (record, API language, unit system) under "<prefix>.<id>"; the store keeps the list of its ids
/// under "<prefix>.all.keys" and its age rule's dates beside each entry. A record written under
/// another API language or unit system is never served: reading it deletes it.
///
/// Stores are cheap: every service makes its own, and all stores of one kind share their entries
/// through the keys. Safe from any thread; each id-list change is atomic. The id list is kept in
/// memory with an index and written behind like the entries, so a store costs the same however
/// many entries the store holds.
class NBGenericArchiveDAO : public NBGenericDAO {
public:
    /// Type 1, 1800 seconds.
    NBGenericArchiveDAO();
    explicit NBGenericArchiveDAO(NBCachingPolicy cachingPolicy);
    /// A policy that never expires.
    static NBCachingPolicy withoutCachingPolicy() { return NBCachingPolicy(0, NBCachingPolicy::NeverExpires); }

    /// The cache key of an entry id: "<prefix>.<id>".
    virtual std::string generateKeyForId(const std::string& id) const = 0;

    void create(const NBEntity& record, const std::string& id) override;
    /// Stores the record. Without an expiry date any date stored by an earlier write of the entry
    /// is removed, so the entry's age alone decides.
    virtual void create(const NBEntity& record, const std::string& id, std::optional<plat::Date> expiryDate);
    void update(const NBEntity& record, const std::string& id) override;
    void update(const NBEntity& record, const std::string& id, std::optional<plat::Date> expiryDate);

    void deleteEntityById(const std::string& id) override;
    void deleteAllEntities() override;
    NBEntity findById(const std::string& id) override;
    NBEntity findById(const std::string& id, bool bypassCachingPolicy) override;
    std::vector<NBEntity> findAll() override;
    void flush() override { }
    std::size_t count() override;

    /// Marks an entry expired now without touching its record (it still serves a read that
    /// bypasses the age rule). Does nothing for a missing or refused entry.
    void expireEntityById(const std::string& id);

    const NBCachingPolicy& cachingPolicy() const { return m_cachingPolicy; }
    std::vector<std::string> entityIds() const;

protected:
    virtual bool failsLocaleTest(const NBEntityReference& reference) const;
    virtual bool failsUnitSystemTest(const NBEntityReference& reference) const;

    void saveAllIds(const std::vector<std::string>& ids);
    /// Adds `id` to `list`, the store's list as `idList` gave it, and queues the list's write.
    void addIdToEntityIds(const std::string& id, const std::shared_ptr<NBEntityIdList>& list);
    void removeIdFromEntityIds(const std::string& id);

    plat::ObjectCache& cache() const { return *m_cache; }
    /// The entry under `key` as written, decoded once when it comes back from disk.
    std::optional<NBEntityReference> readReference(const std::string& key);

private:
    NBEntity evaluateAndExtractEntityFromEntityReference(const NBEntityReference* reference, const std::string& id);
    /// The store's id list as every store of the kind shares it; null when the store has none and
    /// `makeIfMissing` is false.
    std::shared_ptr<NBEntityIdList> idList(bool makeIfMissing) const;
    std::string idListKey() const { return generateKeyForId("all.keys"); }

    NBCachingPolicy m_cachingPolicy;
    std::shared_ptr<NBAppPreferences> m_appPreferences;
    std::shared_ptr<plat::ObjectCache> m_cache;
};
