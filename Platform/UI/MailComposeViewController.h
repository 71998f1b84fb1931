#pragma once

#include "Platform/UI/Device.h"

namespace plat {

/// The mail composer. For now only what the app asks before offering mail: whether the device
/// can send it at all, a fact of the device's configuration (`Device::Configuration::
/// hasMailAccount`, off by default).
class MailComposeViewController {
public:
    static bool canSendMail() { return Device::current().hasMailAccount(); }
};

}
