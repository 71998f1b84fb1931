/*
 * Checks which log messages reach a listener, in what order, and that sensitive URL values are
 * replaced first. The fixture's listener appends to a list that the tests compare; a mutex guards
 * it because messages can arrive from another thread. Warnings are queued, so a test has to call
 * flush(), or log an error, which drains the queue, before it reads the list. The log's settings
 * are shared by the whole process, so each fixture puts them back when it ends.
 */
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "tests/Support/ManualClockTest.h"

#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

using namespace plat;

namespace {

class LogTest : public veldrin::test::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        // The listener holds this fixture's address, so it has to be removed before the fixture is
        // destroyed.
        log::setListener([this](log::Level level, const std::string& message) {
            std::lock_guard lock(mutex);
            messages.emplace_back(level, message);
        });
    }
    // The listener goes first, so nothing is delivered into the fixture while the rest is reset.
    // TheThresholdChoosesWhatIsWritten begins by expecting the Warning threshold restored here.
    void TearDown() override
    {
        log::setListener({});
        log::setThreshold(log::Level::Warning);
        log::setup(false, true);
        ManualClockTest::TearDown();
    }

    // Copies the list under the lock. It does not wait for queued messages; the caller has to have
    // drained them.
    std::vector<std::pair<log::Level, std::string>> received()
    {
        std::lock_guard lock(mutex);
        return messages;
    }

    std::mutex mutex;
    std::vector<std::pair<log::Level, std::string>> messages;
};

}

TEST(LogRedactionTest, ApiKeyValuesAreReplaced)
{
    struct Case {
        const char* text;
        const char* redacted;
    };
    // A value ends at &, #, a space, a quote or the end of the text, and an empty value is
    // replaced too. The parameter name matches in any case and keeps its spelling. For q, two
    // numbers around a comma, plain or as %2C, count as a position: 47.3769,8.5417 is replaced,
    // while "10,5 Main" stays because text follows the numbers.
    const Case cases[] = {
        { "http://h/currentconditions/v1/349727?apikey=s3cr3t&language=en", "http://h/currentconditions/v1/349727?apikey=REDACTED&language=en" },
        { "http://h/x?language=en&apikey=s3cr3t", "http://h/x?language=en&apikey=REDACTED" },
        { "http://h/x?APIKey=s3cr3t#frag", "http://h/x?APIKey=REDACTED#frag" },
        { "GET http://h/a?apikey=one&b=2 failed; retry http://h/c?apikey=two", "GET http://h/a?apikey=REDACTED&b=2 failed; retry http://h/c?apikey=REDACTED" },
        { "\"http://h/a?apikey=k\"", "\"http://h/a?apikey=REDACTED\"" },
        { "http://h/a?apikey=", "http://h/a?apikey=REDACTED" },
        { "http://h/a?key=k&api=1", "http://h/a?key=k&api=1" },
        { "apikey", "apikey" },
        { "", "" },
        // A position asked about is the device's whereabouts; a searched text is not a position.
        { "http://h/geoposition/search?apikey=k&q=40.02%2C-105.27&details=true", "http://h/geoposition/search?apikey=REDACTED&q=REDACTED&details=true" },
        { "http://h/minute?q=47.3769,8.5417", "http://h/minute?q=REDACTED" },
        { "http://h/autocomplete?q=san%20jose&apikey=k", "http://h/autocomplete?q=san%20jose&apikey=REDACTED" },
        { "http://h/search?q=10%2C5%20Main", "http://h/search?q=10%2C5%20Main" },
        { "faq=1,2", "faq=1,2" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(log::redactedURL(c.text), c.redacted) << c.text;
}

TEST_F(LogTest, MessagesBelowWarningAreDroppedAndTheRestKeepTheirOrderRedacted)
{
    log::setup(false, false);
    log::debug("debug apikey=1");
    log::warning("first");
    log::info("info apikey=2");
    log::warning("request http://h/x?apikey=secret&q=1 timed out");
    // The error is written only after the queued warnings, in this thread, before error() returns.
    log::error("failed to finalize image destination");
    // No flush is needed, since error() has already drained the queue. The q=1 stays readable
    // because a single number is not a position.
    EXPECT_EQ(received(), (std::vector<std::pair<log::Level, std::string>> {
                              { log::Level::Warning, "first" },
                              { log::Level::Warning, "request http://h/x?apikey=REDACTED&q=1 timed out" },
                              { log::Level::Error, "failed to finalize image destination" },
                          }));

    log::warning("last");
    log::flush();
    EXPECT_EQ(received().back(), std::make_pair(log::Level::Warning, std::string("last")));
}

// Info is for whoever asks (`--verbose`): each threshold lets through its own level and those
// above, in order and redacted; errors are written whatever it is, and a new setup keeps it.
TEST_F(LogTest, TheThresholdChoosesWhatIsWritten)
{
    EXPECT_EQ(log::threshold(), log::Level::Warning);
    using Message = std::pair<log::Level, std::string>;
    // Holds the texts as they should arrive, already redacted, in the order they are logged below.
    const Message all[] = {
        { log::Level::Debug, "fix skipped apikey=REDACTED" },
        { log::Level::Info, "client started apikey=REDACTED" },
        { log::Level::Warning, "slow" },
        { log::Level::Error, "failed" },
    };
    for (auto threshold : { log::Level::Debug, log::Level::Info, log::Level::Warning, log::Level::Error }) {
        SCOPED_TRACE(static_cast<int>(threshold));
        log::setThreshold(threshold);
        log::setup(false, false);
        EXPECT_EQ(log::threshold(), threshold);
        {
            // Drops the previous round's messages, under the lock the listener uses.
            std::lock_guard lock(mutex);
            messages.clear();
        }
        log::debug("fix skipped apikey=1");
        log::info("client started apikey=2");
        log::warning("slow");
        log::error("failed");
        std::vector<Message> expected;
        for (const auto& message : all) {
            // Needs the levels to be ordered by severity. With Info as the threshold, for example,
            // the Info, Warning and Error messages are expected and Debug is left out.
            if (message.first >= threshold)
                expected.push_back(message);
        }
        EXPECT_EQ(received(), expected);
    }
}

TEST_F(LogTest, LoggingFromManyThreadsLosesNothing)
{
    log::setup(false, false);
    std::atomic<int> done { 0 };
    // Even k logs a warning and odd k an error, so each of the 8 workers mixes 25 queued messages
    // with 25 written directly, 400 in all.
    for (int i = 0; i < 8; ++i) {
        DispatchQueue::global()->async([&done, i] {
            for (int k = 0; k < 50; ++k)
                (k % 2 ? log::error : log::warning)("worker " + std::to_string(i) + " apikey=" + std::to_string(k));
            ++done;
        });
    }
    // The counter only shows that the logging calls have returned. Warnings may still be queued,
    // hence the flush before counting.
    ASSERT_TRUE(runUntil([&] { return done == 8; }));
    log::flush();
    auto all = received();
    EXPECT_EQ(all.size(), 400u);
    for (auto& [level, message] : all)
        EXPECT_NE(message.find("apikey=REDACTED"), std::string::npos) << message;
}
