#pragma once

#include "NBKit/Forward.h"

#include <memory>

/// What a member of a service queue must do.
class NBServiceQueueDelegate {
public:
    virtual ~NBServiceQueueDelegate() = default;
    virtual void startInServiceQueue(const std::shared_ptr<NBServiceQueue>& queue) = 0;
    virtual void cancel() = 0;
};
