/*
 * Hands the application name, unmasked, to the recorder as the call's one argument.
 */
#include "Platform/Services/AudienceContextClient.h"

namespace plat {

void AudienceContextClient::setApplicationContext(std::string applicationName)
{
    m_recorder.record({ .name = "setApplicationContext", .arguments = { { "applicationName", std::move(applicationName) } } });
}

}
