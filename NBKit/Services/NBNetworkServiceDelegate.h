#pragma once

#include "NBKit/Forward.h"

#include <memory>

/// What a service queue hears from its members: told once a member has finished, on the thread
/// where the finish happens.
class NBNetworkServiceDelegate {
public:
    virtual ~NBNetworkServiceDelegate() = default;
    virtual void networkServiceDidFinish(const std::shared_ptr<NBNetworkService>& service) = 0;
};
