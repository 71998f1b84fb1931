#pragma once

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <memory>

namespace veldrin::test {

/// A fixture that installs a fresh manual clock on the main run loop for each test, so timers,
/// delayed blocks and "now" move only when the test calls `advance()`.
class ManualClockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock = plat::ManualClock::create();
        plat::RunLoop::main().setClock(clock);
    }

    void TearDown() override { plat::RunLoop::main().runUntilIdle(); }

    void advance(plat::TimeInterval seconds) { clock->advance(seconds); }
    bool runUntil(const std::function<bool()>& predicate, plat::TimeInterval timeout = 10.0)
    {
        return plat::RunLoop::main().runUntil(predicate, timeout);
    }

    std::shared_ptr<plat::ManualClock> clock;
};

}
