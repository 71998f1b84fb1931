#include "Platform/Services/AudienceContextClient.h"

#include <mutex>

namespace plat {

namespace {

std::mutex s_sharedMutex;
std::shared_ptr<AudienceContextClient> s_shared;

}

std::shared_ptr<AudienceContextClient> AudienceContextClient::shared()
{
    std::lock_guard lock(s_sharedMutex);
    if (!s_shared)
        s_shared = std::shared_ptr<AudienceContextClient>(new AudienceContextClient());
    return s_shared;
}

void AudienceContextClient::resetShared()
{
    std::lock_guard lock(s_sharedMutex);
    s_shared.reset();
}

void AudienceContextClient::setApplicationContext(std::string applicationName)
{
    m_recorder.record({ .name = "setApplicationContext", .arguments = { { "applicationName", std::move(applicationName) } } });
}

}
