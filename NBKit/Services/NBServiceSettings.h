#pragma once

#include <filesystem>
#include <optional>
#include <string>

/// The weather service's address and key. Each is a setting: a value set in code (the command
/// line's --service), else the environment (VELDRIN_WEATHER_SERVICE_URL,
/// VELDRIN_WEATHER_SERVICE_APIKEY), else "veldrin.conf" in the container's home folder
/// ("weather_service_url = ...", "weather_service_apikey = ..."), else the built-in default.
/// The key is never logged. Safe from any thread.
namespace NBServiceSettings {

inline constexpr const char* DefaultAPIKey = "4f1d9c2a7b3e46d08a5c1e9f2b7d3a60";
inline constexpr const char* DefaultBaseURL = "http://127.0.0.1:8080";

std::string apiKey();
/// The root URL of the weather data API, without a trailing "/".
std::string baseURL();

void setAPIKey(std::optional<std::string> key);
void setBaseURL(std::optional<std::string> url);

/// A setting of the same kind: the environment variable, else `configKey` in "veldrin.conf" of
/// the container, else `fallback`.
std::string value(const char* environment, const char* configKey, const char* fallback);

/// The value of `key` in a "name = value" file ("#" starts a comment line); none when missing.
std::optional<std::string> readConfigValue(const std::filesystem::path& file, const std::string& key);

}
