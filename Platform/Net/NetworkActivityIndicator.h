#pragma once

#include <functional>

namespace plat {

/// The network-activity flag: on while at least one transfer runs. Transfers report from any
/// thread; the observer hears each change of the flag on the main queue.
namespace NetworkActivityIndicator {
void transferDidStart();
void transferDidEnd();
bool isVisible();
void setObserver(std::function<void(bool visible)> observer);
}

}
