#pragma once

#include <optional>
#include <string_view>

namespace plat {

/// What the system can say about reaching a network address without sending anything: whether a
/// route is there, and whether a connection must first be brought up for it.
struct ReachabilityFlags {
    bool reachable { false };
    bool connectionRequired { false };
    bool transientConnection { false };

    bool operator==(const ReachabilityFlags&) const = default;
};

/// Reachability of the all-zero address, i.e. of "the network" as a whole. The machine counts as
/// connected when a network interface other than loopback is up (getifaddrs); nothing is sent.
///
/// Machines without a network (CI containers) and tests pin the answer with a mode: `Reachable`
/// and `Unreachable` answer that at once, `Automatic` asks the interfaces. The app sets the mode
/// from its "reachability" setting at launch. Safe from any thread.
class Reachability {
public:
    enum class Mode { Automatic, Reachable, Unreachable };

    /// The flags of the all-zero IPv4 address; none when the interfaces cannot be read.
    static std::optional<ReachabilityFlags> flagsForZeroAddress();

    static Mode mode();
    static void setMode(Mode);
    /// "auto", "reachable" or "unreachable"; none for any other text.
    static std::optional<Mode> parseMode(std::string_view text);
};

}
