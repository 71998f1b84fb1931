/*
 * Turns each session start into one recorded call, its key masked beforehand.
 */
#include "Platform/Services/UsageAnalyticsClient.h"

namespace plat {

void UsageAnalyticsClient::startSession(std::string_view apiKey)
{
    m_recorder.record({ .name = "startSession", .arguments = { { "apiKey", CallRecorder::maskedKey(apiKey) } } });
}

}
