/*
 * Keeps the age bookkeeping of cached entries and decides when they are stale. An entry's time of
 * birth and expiry date are separate values in the shared cache, under keys derived from the
 * entry's own key. Writing an entry sets all three together, and the staleness check reads the two
 * dates back and weighs them against the policy type and the maximum age.
 */
#include "NBKit/Cache/NBCachingPolicy.h"

#include "NBKit/Cache/NBSharedCache.h"

NBCachingPolicy::NBCachingPolicy()
    : m_cache(nb_sharedCache())
{
}

NBCachingPolicy::NBCachingPolicy(plat::TimeInterval maxCacheLife, std::int32_t cachingPolicyType)
    : m_type(cachingPolicyType)
    , m_maxCacheLife(maxCacheLife)
    , m_cache(nb_sharedCache())
{
}

plat::ObjectCache& NBCachingPolicy::cache() const
{
    return *m_cache;
}

std::string NBCachingPolicy::generateKeyFromKey(const std::string& key)
{
    return key + ".Caching.Policy";
}

std::string NBCachingPolicy::generateExpiryTimeKeyFromKey(const std::string& key)
{
    return key + ".Caching.Policy.Expiry";
}

namespace {
std::shared_ptr<const NBCacheValue> dateValue(plat::Date date)
{
    return std::make_shared<const NBCacheValue>(plat::PropertyList(date));
}
}

void NBCachingPolicy::storeObject(std::shared_ptr<const plat::CacheableObject> object, const std::string& key,
    plat::Date timeOfBirth, std::optional<plat::Date> expiryTime) const
{
    auto birthKey = generateKeyFromKey(key);
    auto expiryKey = generateExpiryTimeKeyFromKey(key);
    // The three changes go to the cache in a single call. A null value in the expiry slot clears
    // the date left by an earlier object, which could otherwise make the new one look expired.
    plat::ObjectCache::Change changes[] = {
        { key, std::move(object) },
        { birthKey, dateValue(timeOfBirth) },
        { expiryKey, expiryTime ? dateValue(*expiryTime) : nullptr },
    };
    cache().apply(changes);
}

void NBCachingPolicy::setTimeOfBirth(plat::Date date, const std::string& key) const
{
    cache().setObject(dateValue(date), generateKeyFromKey(key));
}

void NBCachingPolicy::setExpiryTime(std::optional<plat::Date> date, const std::string& key) const
{
    if (date)
        cache().setObject(dateValue(*date), generateExpiryTimeKeyFromKey(key));
    else
        cache().removeObjectForKey(generateExpiryTimeKeyFromKey(key));
}

namespace {
std::optional<plat::Date> dateUnder(plat::ObjectCache& cache, const std::string& key)
{
    // A missing value and one that is not a date both give no date.
    auto value = nb_cachedPropertyList(cache, key);
    if (!value || !value->asDate())
        return std::nullopt;
    return *value->asDate();
}
}

std::optional<plat::Date> NBCachingPolicy::timeOfBirth(const std::string& key) const
{
    return dateUnder(cache(), generateKeyFromKey(key));
}

std::optional<plat::Date> NBCachingPolicy::expiryTime(const std::string& key) const
{
    return dateUnder(cache(), generateExpiryTimeKeyFromKey(key));
}

bool NBCachingPolicy::isExpired(const std::string& key) const
{
    if (m_type == NeverExpires)
        return false;
    if (m_type != MaximumAge)
        return true;
    auto expiry = expiryTime(key);
    auto birth = timeOfBirth(key);
    // With neither date the age is unknown, so the entry counts as expired.
    if (!expiry && !birth)
        return true;
    auto now = plat::Date::now();
    // Either limit is enough to expire an entry. With 1800 seconds and a birth at 12:00:00, it is
    // still fresh at 12:30:00 and expired a second later; an expiry date of 12:10:00 ends it at
    // exactly 12:10:00.
    if (expiry && *expiry <= now)
        return true;
    if (birth)
        return now.timeIntervalSince(*birth) > m_maxCacheLife;
    // Reached only with a future expiry date and no time of birth: the expiry date alone then
    // keeps the entry fresh.
    return false;
}

void NBCachingPolicy::removeKey(const std::string& key) const
{
    // Only the two dates go; the object under the plain key is left in place.
    cache().removeObjectForKey(generateKeyFromKey(key));
    cache().removeObjectForKey(generateExpiryTimeKeyFromKey(key));
}
