#include "Platform/Services/UsageAnalyticsClient.h"

#include <mutex>

namespace plat {

namespace {

std::mutex s_sharedMutex;
std::shared_ptr<UsageAnalyticsClient> s_shared;

}

std::shared_ptr<UsageAnalyticsClient> UsageAnalyticsClient::shared()
{
    std::lock_guard lock(s_sharedMutex);
    if (!s_shared)
        s_shared = std::shared_ptr<UsageAnalyticsClient>(new UsageAnalyticsClient());
    return s_shared;
}

void UsageAnalyticsClient::resetShared()
{
    std::lock_guard lock(s_sharedMutex);
    s_shared.reset();
}

void UsageAnalyticsClient::startSession(std::string_view apiKey)
{
    m_recorder.record({ .name = "startSession", .arguments = { { "apiKey", CallRecorder::maskedKey(apiKey) } } });
}

}
