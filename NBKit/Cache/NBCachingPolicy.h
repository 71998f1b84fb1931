#pragma once

#include "Platform/Foundation/Date.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace plat {
class CacheableObject;
class ObjectCache;
}

/// The age rule of a result store. Type 1: fresh for at most `maxCacheLife` seconds after it was
/// written and never past the expiry date the server gave; type 2: never expires; any other type
/// is always expired. The dates live in the shared cache beside the entries, so they survive a
/// restart together.
class NBCachingPolicy {
public:
    static constexpr std::int32_t MaximumAge = 1;
    static constexpr std::int32_t NeverExpires = 2;

    /// Type 1, 1800 seconds.
    NBCachingPolicy();
    NBCachingPolicy(plat::TimeInterval maxCacheLife, std::int32_t cachingPolicyType);

    std::int32_t cachingPolicyType() const { return m_type; }
    plat::TimeInterval maxCacheLife() const { return m_maxCacheLife; }

    /// Sets `object` under `key` together with its time of birth and expiry date (no date
    /// removes a stored one), in one change of the cache: a reader never finds the object with
    /// the dates of the one it replaced.
    void storeObject(std::shared_ptr<const plat::CacheableObject> object, const std::string& key, plat::Date timeOfBirth,
        std::optional<plat::Date> expiryTime) const;
    void setTimeOfBirth(plat::Date date, const std::string& key) const;
    /// No date removes a stored expiry date: an answer without one is bound by its age alone.
    void setExpiryTime(std::optional<plat::Date> date, const std::string& key) const;
    bool isExpired(const std::string& key) const;
    void removeKey(const std::string& key) const;

    static std::string generateKeyFromKey(const std::string& key);
    static std::string generateExpiryTimeKeyFromKey(const std::string& key);

    std::optional<plat::Date> timeOfBirth(const std::string& key) const;
    std::optional<plat::Date> expiryTime(const std::string& key) const;

private:
    plat::ObjectCache& cache() const;

    std::int32_t m_type { MaximumAge };
    plat::TimeInterval m_maxCacheLife { 1800 };
    std::shared_ptr<plat::ObjectCache> m_cache;
};
