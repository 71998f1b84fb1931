/*
 * Takes "now" from the main run loop's clock; intervals to future dates are positive.
 */
#include "Platform/Foundation/Date.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"

namespace plat {

Date Date::now()
{
    return RunLoop::main().clock().now();
}

TimeInterval Date::timeIntervalSinceNow() const
{
    return timeIntervalSince(now());
}

}
