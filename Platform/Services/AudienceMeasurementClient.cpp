#include "Platform/Services/AudienceMeasurementClient.h"

#include <mutex>

namespace plat {

namespace {

std::mutex s_sharedMutex;
std::shared_ptr<AudienceMeasurementClient> s_shared;

}

std::shared_ptr<AudienceMeasurementClient> AudienceMeasurementClient::shared()
{
    std::lock_guard lock(s_sharedMutex);
    if (!s_shared)
        s_shared = std::shared_ptr<AudienceMeasurementClient>(new AudienceMeasurementClient());
    return s_shared;
}

void AudienceMeasurementClient::resetShared()
{
    std::lock_guard lock(s_sharedMutex);
    s_shared.reset();
}

void AudienceMeasurementClient::setup(std::string_view appKey, const std::optional<std::string>& userId,
    const std::map<std::string, std::string>& labels)
{
    RecordedCall call { .name = "setup", .arguments = { { "appKey", CallRecorder::maskedKey(appKey) }, { "userId", userId.value_or("none") } } };
    for (auto& [name, value] : labels)
        call.arguments["label " + name] = value;
    m_recorder.record(std::move(call));
}

}
