#pragma once

#include "NBKit/Model/NBLocation.h"
#include "Platform/Foundation/KeyedArchive.h"
#include "tests/Support/ManualClockTest.h"
#include "tests/Support/TemporaryDirectory.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class NBUserLocation;

namespace veldrin::test {

/// A minimal archivable record, for filling the result cache in tests.
struct TestWeather {
    static constexpr const char* ClassName = "TestWeather";
    std::string text;
    void encode(plat::KeyedArchiver& archiver) const { archiver.encodeString("text", text); }
    static TestWeather decode(const plat::KeyedUnarchiver& unarchiver) { return { unarchiver.decodeString("text").value_or("") }; }
    bool operator==(const TestWeather&) const = default;
};

/// A weather location as the service would describe it.
NBLocation makeLocation(const std::string& key, double latitude = 47.37, double longitude = 8.54,
    std::optional<std::string> country = "CH", std::optional<std::string> state = std::nullopt,
    const std::string& name = "Place");

/// A saved location over makeLocation's place, optionally the GPS location.
NBUserLocation userLocation(const std::string& key, double latitude = 47.37, double longitude = 8.54, bool gps = false);

/// The location keys of a list of saved locations, "?" for one without a key.
std::vector<std::string> keysOf(const std::vector<std::shared_ptr<NBUserLocation>>& list);

/// A fresh container (user defaults, push record) and a fresh shared result cache for each test,
/// under the manual clock; API language "en", metric units, the location simulator reset.
class LocationsTest : public ManualClockTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /// A new shared cache over the same folder and a fresh user-defaults store, as after a
    /// relaunch.
    void restart();

    std::unique_ptr<TemporaryDirectory> home;
};

}
