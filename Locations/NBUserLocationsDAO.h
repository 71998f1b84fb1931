#pragma once

#include "Locations/Forward.h"
#include "NBKit/Cache/NBGenericArchiveDAO.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class NBCacheController;

/// The store of the saved locations: a result store whose entries never expire, keyed by
/// location key ("com.nimbrix.UserLocations.<key>"), read back sorted by the user's order.
/// Deleting a saved location also deletes its cached weather. A saved location is never dropped
/// for a change of unit system or language: an entry written under another API language is
/// returned with its update time set to the start of 1970, so the refresh of old locations
/// fetches it again in the new language.
///
/// Only the locations controller writes it. Main thread only.
class NBUserLocationsDAO : public NBGenericArchiveDAO {
public:
    static constexpr const char* KeyPrefix = "com.nimbrix.UserLocations";

    NBUserLocationsDAO();
    ~NBUserLocationsDAO() override;

    using NBGenericArchiveDAO::create;
    using NBGenericArchiveDAO::deleteEntityById;
    using NBGenericArchiveDAO::findById;
    using NBGenericArchiveDAO::update;

    /// Stores the user location under `id`. A sort order of -1 first becomes the number of
    /// entries already stored (so a new location goes to the end); the caller's object gets it.
    void create(NBUserLocation& userLocation, const std::string& id);
    /// Stores the user location as it is; never changes its sort order.
    void update(const NBUserLocation& userLocation, const std::string& id);

    /// The stored locations sorted by sort order (equal orders keep the order of first storing).
    /// Entries that cannot be read are left out.
    std::vector<NBEntity> findAll() override;
    /// `findAll` as objects of their own, for the controller to share and change.
    std::vector<std::shared_ptr<NBUserLocation>> findAllUserLocations();
    NBEntity findById(const std::string& id, bool bypassCachingPolicy) override;

    std::string generateKeyForId(const std::string& id) const override { return std::string(KeyPrefix) + "." + id; }

    /// Deletes the entry and the location's cached weather.
    void deleteEntityById(const std::string& id) override;
    void deleteEntityById(const std::string& id, bool removeAssociatedCache);

    const std::shared_ptr<NBCacheController>& cacheController() const { return m_cacheController; }

protected:
    // The store reads its entries itself (`readEntry`); should a read of the base's reach these
    // tests, a saved location is still never refused.
    bool failsLocaleTest(const NBEntityReference&) const override { return false; }
    bool failsUnitSystemTest(const NBEntityReference&) const override { return false; }

private:
    /// One stored entry as read, with what the record itself cannot say.
    struct StoredEntry {
        NBEntity record;
        /// Written under another API language than the current one.
        bool hasOtherLanguage { false };
    };
    /// The entry under `id` as stored, whatever its language or unit system; none when missing,
    /// expired (unless bypassed) or unreadable.
    std::optional<StoredEntry> readEntry(const std::string& id, bool bypassCachingPolicy);

    std::shared_ptr<NBCacheController> m_cacheController;
};
