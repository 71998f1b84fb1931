/*
 * Checks that reachability can be pinned to a fixed answer, that its automatic mode agrees with
 * the machine's own interfaces, and that only exact setting words are parsed. The mode is shared
 * by the whole process, so the fixture puts it back after each test.
 */
#include "Platform/Net/Reachability.h"

#include <gtest/gtest.h>

#include <ifaddrs.h>
#include <net/if.h>

using plat::Reachability;
using plat::ReachabilityFlags;

namespace {

/// Whether this machine has an interface that is up, running and not loopback, asked directly.
bool machineHasOutsideInterface()
{
    ifaddrs* interfaces = nullptr;
    // When the list cannot be read, the answer is the same as for a machine with no outside
    // interface.
    if (getifaddrs(&interfaces) != 0)
        return false;
    bool found = false;
    // Stops at the first match. Entries without an address are skipped, as the system may list an
    // interface with none.
    for (auto* entry = interfaces; entry && !found; entry = entry->ifa_next)
        found = entry->ifa_addr && (entry->ifa_flags & IFF_UP) && (entry->ifa_flags & IFF_RUNNING) && !(entry->ifa_flags & IFF_LOOPBACK);
    // Frees the list from its head, which is why the loop walks with a separate pointer.
    freeifaddrs(interfaces);
    return found;
}

class ReachabilityTest : public ::testing::Test {
protected:
    void TearDown() override { Reachability::setMode(Reachability::Mode::Automatic); }
};

TEST_F(ReachabilityTest, ModesPinTheAnswerAndAutomaticAsksTheInterfaces)
{
    Reachability::setMode(Reachability::Mode::Reachable);
    EXPECT_EQ(Reachability::flagsForZeroAddress(), (ReachabilityFlags { .reachable = true }));
    Reachability::setMode(Reachability::Mode::Unreachable);
    // Unreachable is still an answer: flags that are present with nothing set, not an absent
    // value.
    EXPECT_EQ(Reachability::flagsForZeroAddress(), ReachabilityFlags {});

    Reachability::setMode(Reachability::Mode::Automatic);
    auto flags = Reachability::flagsForZeroAddress();
    ASSERT_TRUE(flags.has_value());
    // Loopback alone is no network: the answer follows the machine's other interfaces.
    EXPECT_EQ(flags->reachable, machineHasOutsideInterface());
    EXPECT_FALSE(flags->connectionRequired);
}

TEST_F(ReachabilityTest, ParsesTheSettingsWordsOnly)
{
    // Matching is case sensitive, so "Reachable" is refused while "reachable" is accepted.
    const std::pair<const char*, std::optional<Reachability::Mode>> cases[] = {
        { "auto", Reachability::Mode::Automatic },
        { "reachable", Reachability::Mode::Reachable },
        { "unreachable", Reachability::Mode::Unreachable },
        { "Reachable", std::nullopt },
        { "", std::nullopt },
        { "yes", std::nullopt },
    };
    for (const auto& [text, mode] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Reachability::parseMode(text), mode);
    }
}

}
