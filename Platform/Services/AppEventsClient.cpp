/*
 * Records an argument-free call under its name in the client's `CallRecorder`.
 */
#include "Platform/Services/AppEventsClient.h"

namespace plat {

void AppEventsClient::activateApp() { m_recorder.record({ .name = "activateApp" }); }

}
