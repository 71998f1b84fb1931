// Push payloads as JSON text, the way a notification reaches the app: refused or taken, and
// what the client records about it reads back as JSON.

#include "tests/Fuzz/FuzzSupport.h"

#include "Platform/Services/PushClient.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    veldrin::fuzz::home();
    // A fresh client each time, so the record does not grow over the run.
    plat::PushClient::resetShared();
    auto client = plat::PushClient::shared();
    std::error_code ignored;
    std::filesystem::remove(client->recordFile(), ignored);
    client->takeOff(plat::PushConfig::defaultConfig());

    std::string error;
    bool taken = client->receiveNotificationJSON(std::string_view(reinterpret_cast<const char*>(data), size), &error);
    veldrin::fuzz::check(taken || !error.empty(), "a refused payload says why");
    // The client writes its record when it goes, if the main queue has not run since.
    auto file = client->recordFile();
    client.reset();
    plat::PushClient::resetShared();
    if (std::filesystem::exists(file)) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        veldrin::fuzz::check(!nlohmann::json::parse(text.str(), nullptr, false).is_discarded(), "the push record reads back as JSON");
    }
    return 0;
}
