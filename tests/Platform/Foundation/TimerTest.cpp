/*
 * Checks timers, delayed blocks and the current date against a clock that moves only when a test
 * calls advance(), so seconds of waiting cost no real time. Blocks record what ran into local
 * variables, and each test compares that record after moving the clock past the due times.
 */
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Timer.h"
#include "tests/Support/ManualClockTest.h"

#include <string>
#include <vector>

using namespace plat;

class TimerTest : public veldrin::test::ManualClockTest { };

TEST_F(TimerTest, TimersAndDelayedBlocksFireInTimeOrderWithoutSleeping)
{
    std::vector<std::string> fired;
    auto late = Timer::createSingleShot(3.0, [&] { fired.push_back("timer 3.0"); });
    dispatchAfter(1.0, [&] { fired.push_back("after 1.0"); });
    // The label is tenths of a second without the hundreds, so a firing at 1.5 reads @15.
    auto repeating = Timer::createRepeating(1.5, [&] {
        fired.push_back("repeat @" + std::to_string(int(clock->mediaTime() * 10) % 100));
    });
    dispatchAfter(2.0, [&] {
        fired.push_back("after 2.0");
        // Work queued on the main queue from a firing block runs before the clock moves on.
        dispatchAsyncMain([&] { fired.push_back("async from 2.0"); });
    });

    advance(0.99);
    EXPECT_TRUE(fired.empty());

    // The clock is now at 4.59, past the firings at 1.5, 3.0 and 4.5 but short of 6.0. At 3.0 the
    // single shot, created first, runs before the repeating timer.
    advance(3.6);
    repeating->invalidate();
    advance(10);
    EXPECT_EQ(fired, (std::vector<std::string> { "after 1.0", "repeat @15", "after 2.0", "async from 2.0", "timer 3.0", "repeat @30", "repeat @45" }));
    EXPECT_FALSE(late->isValid());
}

TEST_F(TimerTest, InvalidatedTimerNeverFires)
{
    int count = 0;
    auto timer = Timer::createSingleShot(1.0, [&] { ++count; });
    timer->invalidate();
    advance(2.0);
    EXPECT_EQ(count, 0);
}

TEST_F(TimerTest, RepeatingTimerCanInvalidateItselfFromItsBlock)
{
    int count = 0;
    std::shared_ptr<Timer> timer;
    // The block captures the pointer by reference because it is still null while the timer is
    // being created. It is set before advance() runs the block.
    timer = Timer::createRepeating(0.25, [&] {
        if (++count == 3)
            timer->invalidate();
    });
    advance(5.0);
    EXPECT_EQ(count, 3);
}

TEST_F(TimerTest, DelayedCallsCancelAsAGroupAndWhenTheirOwnerGoesAway)
{
    std::vector<int> fired;
    {
        // By 0.3 the first call has run and the second is pending, so cancelAll() drops 2. The
        // group still takes new calls: 3 runs at advance(0), and 4 is dropped when the scope ends.
        DelayedCalls calls;
        calls.perform(0.25, [&] { fired.push_back(1); });
        calls.perform(0.5, [&] { fired.push_back(2); });
        advance(0.3);
        EXPECT_TRUE(calls.hasPending());
        calls.cancelAll();
        calls.perform(0, [&] { fired.push_back(3); });
        calls.perform(1, [&] { fired.push_back(4); });
        advance(0);
    }
    advance(2);
    EXPECT_EQ(fired, (std::vector<int> { 1, 3 }));
}

TEST_F(TimerTest, NowFollowsTheManualClock)
{
    auto start = Date::now();
    advance(90);
    EXPECT_DOUBLE_EQ(Date::now().timeIntervalSince(start), 90);
    EXPECT_DOUBLE_EQ(start.timeIntervalSince1970(), 1418000000);
}
