/*
 * Answers whether the network looks reachable, either from a process-wide atomic mode that pins
 * the answer or by scanning the machine's interfaces on each call. Nothing is cached, so a change
 * of mode or interface shows at the next call.
 */
#include "Platform/Net/Reachability.h"

#include <atomic>

#include <ifaddrs.h>
#include <net/if.h>

namespace plat {

namespace {
std::atomic<Reachability::Mode> s_mode { Reachability::Mode::Automatic };
}

std::optional<ReachabilityFlags> Reachability::flagsForZeroAddress()
{
    switch (s_mode.load()) {
    case Mode::Reachable:
        return ReachabilityFlags { .reachable = true };
    case Mode::Unreachable:
        return ReachabilityFlags {};
    case Mode::Automatic:
        break;
    }
    ifaddrs* interfaces = nullptr;
    // No list was handed out, so there is nothing to free; the empty result stays distinct from
    // flags that say unreachable.
    if (getifaddrs(&interfaces) != 0)
        return std::nullopt;
    // The scan sets `reachable` alone; the other two flags stay false.
    ReachabilityFlags flags;
    for (auto* entry = interfaces; entry; entry = entry->ifa_next) {
        const unsigned state = entry->ifa_flags;
        // An interface counts once it is up and running and is not the loopback one; a link with
        // an address but no carrier does not reach anything.
        if ((state & IFF_UP) && (state & IFF_RUNNING) && !(state & IFF_LOOPBACK) && entry->ifa_addr) {
            flags.reachable = true;
            // One match settles it. Leaving by `break` rather than `return` still reaches
            // `freeifaddrs`.
            break;
        }
    }
    freeifaddrs(interfaces);
    return flags;
}

Reachability::Mode Reachability::mode() { return s_mode.load(); }

void Reachability::setMode(Mode mode) { s_mode.store(mode); }

std::optional<Reachability::Mode> Reachability::parseMode(std::string_view text)
{
    if (text == "auto")
        return Mode::Automatic;
    if (text == "reachable")
        return Mode::Reachable;
    if (text == "unreachable")
        return Mode::Unreachable;
    return std::nullopt;
}

}
