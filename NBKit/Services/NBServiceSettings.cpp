/*
 * Resolves a setting afresh on each call, returning the first usable source in a fixed chain.
 * `apiKey` and `baseURL` pass their in-code override to `lookUp`, `value` passes none, and the
 * file is read again whenever the chain gets that far. One mutex guards both overrides.
 */
#include "NBKit/Services/NBServiceSettings.h"

#include "Platform/Foundation/Container.h"

#include <cstdlib>
#include <fstream>
#include <mutex>

namespace NBServiceSettings {

namespace {
std::mutex s_mutex;
std::optional<std::string> s_apiKey;
std::optional<std::string> s_baseURL;

std::string trimmed(std::string text)
{
    // "\r" is included because `getline` strips only "\n", which would leave it on lines ending in
    // "\r\n".
    auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::string lookUp(const std::optional<std::string>& set, const char* environment, const char* configKey, const char* fallback)
{
    // An override wins even when it is an empty string, whereas an empty environment variable or
    // file value counts as absent.
    if (set)
        return *set;
    if (const char* value = std::getenv(environment); value && *value)
        return value;
    if (auto value = readConfigValue(plat::Container::current().home() / "veldrin.conf", configKey))
        return *value;
    return fallback;
}
}

std::string value(const char* environment, const char* configKey, const char* fallback)
{
    return lookUp(std::nullopt, environment, configKey, fallback);
}

std::optional<std::string> readConfigValue(const std::filesystem::path& file, const std::string& key)
{
    std::ifstream stream(file);
    std::string line;
    while (std::getline(stream, line)) {
        line = trimmed(line);
        if (line.empty() || line.front() == '#')
            continue;
        // Only the first "=" splits, so "name = a=b" gives the value "a=b".
        auto equals = line.find('=');
        if (equals == std::string::npos || trimmed(line.substr(0, equals)) != key)
            continue;
        auto value = trimmed(line.substr(equals + 1));
        // An empty value does not end the search: a later line with the same key can still supply
        // one.
        if (!value.empty())
            return value;
    }
    return std::nullopt;
}

std::string apiKey()
{
    std::lock_guard lock(s_mutex);
    return lookUp(s_apiKey, "VELDRIN_WEATHER_SERVICE_APIKEY", "weather_service_apikey", DefaultAPIKey);
}

std::string baseURL()
{
    std::string url;
    {
        std::lock_guard lock(s_mutex);
        url = lookUp(s_baseURL, "VELDRIN_WEATHER_SERVICE_URL", "weather_service_url", DefaultBaseURL);
    }
    // Callers append paths that begin with "/", so a slash kept here would be doubled.
    while (url.ends_with('/'))
        url.pop_back();
    return url;
}

void setAPIKey(std::optional<std::string> key)
{
    std::lock_guard lock(s_mutex);
    s_apiKey = std::move(key);
}

void setBaseURL(std::optional<std::string> url)
{
    std::lock_guard lock(s_mutex);
    s_baseURL = std::move(url);
}

}
