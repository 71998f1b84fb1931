/*
 * Turns the set-up call into one recorded entry whose app key is masked.
 */
#include "Platform/Services/AudienceMeasurementClient.h"

namespace plat {

void AudienceMeasurementClient::setup(std::string_view appKey, const std::optional<std::string>& userId,
    const std::map<std::string, std::string>& labels)
{
    RecordedCall call { .name = "setup", .arguments = { { "appKey", CallRecorder::maskedKey(appKey) }, { "userId", userId.value_or("none") } } };
    // The prefix keeps a label called `userId` from overwriting the argument of that name.
    for (auto& [name, value] : labels)
        call.arguments["label " + name] = value;
    m_recorder.record(std::move(call));
}

}
