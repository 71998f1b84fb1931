#include "Platform/Services/AppEventsClient.h"

#include <mutex>

namespace plat {

namespace {

std::mutex s_sharedMutex;
std::shared_ptr<AppEventsClient> s_shared;

}

std::shared_ptr<AppEventsClient> AppEventsClient::shared()
{
    std::lock_guard lock(s_sharedMutex);
    if (!s_shared)
        s_shared = std::shared_ptr<AppEventsClient>(new AppEventsClient());
    return s_shared;
}

void AppEventsClient::resetShared()
{
    std::lock_guard lock(s_sharedMutex);
    s_shared.reset();
}

void AppEventsClient::activateApp() { m_recorder.record({ .name = "activateApp" }); }

}
