/*
 * Builds sample locations for the tests and gives each test its own set of process-wide stores.
 * makeLocation fills a location, userLocation wraps one as a saved location, and keysOf reduces a
 * list to keys that can be compared in order. SetUp points the container, cloud store and shared
 * cache at one temporary folder. TearDown waits for the network manager to fall idle, then resets
 * the shared objects and gives up the folder last.
 */
#include "tests/Locations/LocationsTestSupport.h"

#include "Locations/NBUserLocation.h"
#include "Locations/Preferences/NBUserPreferences.h"
#include "NBKit/Cache/NBSharedCache.h"
#include "NBKit/Model/NBAppPreferences.h"
#include "NBKit/Model/NBUnitPreferences.h"
#include "NBKit/Services/NBNetworkManager.h"
#include "Platform/Foundation/Container.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Location/Geocoder.h"
#include "Platform/Location/LocationSimulator.h"
#include "Platform/Services/PushClient.h"
#include "Platform/Services/UbiquitousKeyValueStore.h"
#include "Platform/Storage/ObjectCache.h"

namespace veldrin::test {

NBUserLocation userLocation(const std::string& key, double latitude, double longitude, bool gps)
{
    NBUserLocation u;
    u.setLocation(makeLocation(key, latitude, longitude));
    u.setGeoLocation(gps);
    return u;
}

std::vector<std::string> keysOf(const std::vector<std::shared_ptr<NBUserLocation>>& list)
{
    std::vector<std::string> keys;
    // The order of the list is kept and a missing key still takes a place, so a comparison also
    // catches wrong order and keyless entries.
    for (auto& u : list)
        keys.push_back(u->key().value_or("?"));
    return keys;
}

NBLocation makeLocation(const std::string& key, double latitude, double longitude, std::optional<std::string> country,
    std::optional<std::string> state, const std::string& name)
{
    NBLocation location;
    location.setKey(key);
    location.setType("City");
    location.setLocalizedName(name);
    location.setEnglishName(name);
    if (country) {
        // The one country string serves as both area id and English name: "CH" gives id "CH" and
        // name "CH".
        NBArea area;
        area.setAreaId(country);
        area.setEnglishName(*country);
        location.setCountry(area);
    }
    if (state) {
        NBAdminArea adminArea;
        adminArea.setAdminAreaId(state);
        // The country id is passed on even when no country was given, so it may be empty here.
        adminArea.setCountryId(country);
        location.setAdminArea(adminArea);
    }
    NBGeoPosition position;
    position.setLatitude(latitude);
    position.setLongitude(longitude);
    location.setGeoPosition(position);
    return location;
}

void LocationsTest::SetUp()
{
    ManualClockTest::SetUp();
    home = std::make_unique<TemporaryDirectory>();
    // home has to exist by now: the container, the cloud store and the cache all take paths inside
    // it.
    plat::Container::setCurrent(home->path(), "locations-tests");
    plat::UbiquitousKeyValueStore::setSharedRoot(home->path() / "CloudStore");
    plat::UbiquitousKeyValueStore::resetDefaultStore();
    plat::PushClient::resetShared();
    plat::LocationSimulator::shared().reset();
    plat::Geocoder::setSimulatedNetworkError(false);
    NBAppPreferences::sharedPreferences()->setCurrentlanguageForAPI("en");
    NBUnitPreferences::sharedPreferences()->setUnitSystem(1);
    NBUserPreferences::resetShared();
    // What failed in another test is asked for again here.
    NBNetworkManager::sharedInstance()->forgetFailedRequests();
    restart();
}

void LocationsTest::TearDown()
{
    // Fetches a test started (a refresh after an import, say) may still be under way: they end
    // before the stores and the process go, or a pool thread would outlive what it uses.
    auto manager = NBNetworkManager::sharedInstance();
    EXPECT_TRUE(runUntil([&] {
        return manager->numberOfExecutingRequests() == 0 && manager->numberOfQueuedServices() == 0
            && manager->numberOfConnectionIDs() == 0;
    }));
    ManualClockTest::TearDown();
    plat::LocationSimulator::shared().reset();
    NBUserPreferences::resetShared();
    plat::PushClient::resetShared();
    plat::UbiquitousKeyValueStore::resetDefaultStore();
    nb_setSharedCache(nullptr);
    plat::UserDefaults::closeAll();
    // Last, because the stores closed above were working in this folder.
    home.reset();
}

void LocationsTest::restart()
{
    nb_setSharedCache(plat::ObjectCache::create("NBSharedCacheName", home->path() / "NBSharedCacheDirectory"));
}

}
