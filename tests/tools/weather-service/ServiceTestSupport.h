/*
 * Sets up a weather service inside the test process, with seed and clock fixed so that answers can
 * be repeated. A search in keyOf runs through getJSON and get to respond on the current service. A
 * test that needs another time or seed assigns a new service to that member before asking.
 */
#pragma once

#include "tools/weather-service/WeatherService.h"

#include "Platform/Location/Gazetteer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace veldrin::test {

/// 2025-12-13 10:00:00 UTC: the instant the service's answers speak of in these tests.
inline constexpr weather::UnixTime serviceNow = 1765620000;
inline const std::string serviceKey = weather::ServiceOptions::defaultApiKey;

/// A weather service at a fixed time, asked directly (without HTTP) unless a test starts it.
class WeatherServiceTest : public ::testing::Test {
protected:
    static std::unique_ptr<weather::WeatherService> makeService(std::uint64_t seed = 1, weather::UnixTime now = serviceNow)
    {
        weather::ServiceOptions options;
        options.seed = seed;
        options.fixedNow = now;
        return weather::WeatherService::create(options, plat::Gazetteer::shared());
    }

    weather::ServiceResponse get(const std::string& path, std::multimap<std::string, std::string> parameters = {}, bool withKey = true)
    {
        weather::ServiceRequest request;
        request.path = path;
        request.parameters = std::move(parameters);
        // The multimap keeps duplicates, so a test passing its own "apikey" must set withKey to
        // false or both are sent.
        if (withKey)
            request.parameters.emplace("apikey", serviceKey);
        return service->respond(request);
    }

    nlohmann::json getJSON(const std::string& path, std::multimap<std::string, std::string> parameters = {})
    {
        auto response = get(path, std::move(parameters));
        EXPECT_EQ(response.status, 200) << path << ": " << response.body;
        // With exceptions off, a malformed body yields a discarded value, reported below as a
        // failed expectation instead of a throw.
        auto value = nlohmann::json::parse(response.body, nullptr, false);
        EXPECT_FALSE(value.is_discarded()) << path;
        return value;
    }

    /// The location key of the first place a search finds.
    std::string keyOf(const std::string& name)
    {
        auto list = getJSON("/locations/v1/cities/search", { { "q", name } });
        if (!list.is_array() || list.empty()) {
            // ASSERT macros need a void function, so this records the failure and returns an empty
            // key.
            ADD_FAILURE() << "no place " << name;
            return {};
        }
        return list[0]["Key"].get<std::string>();
    }

    std::unique_ptr<weather::WeatherService> service = makeService();
};

}
