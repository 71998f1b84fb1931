#include "Platform/Foundation/LocalizedFormat.h"

#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

using namespace plat;

namespace {

class LocalizedFormatTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        log::setListener([this](log::Level level, const std::string& message) {
            if (level == log::Level::Warning) {
                std::lock_guard lock(m_mutex);
                m_warnings.push_back(message);
            }
        });
    }
    void TearDown() override { log::setListener({}); }

    std::vector<std::string> warnings()
    {
        log::flush();
        std::lock_guard lock(m_mutex);
        return m_warnings;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_warnings;
};

}

TEST_F(LocalizedFormatTest, FillsTextsNumbersAndPercentsInOrder)
{
    EXPECT_EQ(localizedFormat("Tip %d of %d", { 2, 5 }), "Tip 2 of 5");
    EXPECT_EQ(localizedFormat("Enjoying %@?", { "Veldrin" }), "Enjoying Veldrin?");
    EXPECT_EQ(localizedFormat("%@ – %d%% chance", { std::string("Boulder"), -40 }), "Boulder – -40% chance");
    EXPECT_EQ(localizedFormat("no values, 100%%", {}), "no values, 100%");
    // A text holding a specifier is put in as it is, never read as a format again.
    EXPECT_EQ(localizedFormat("%@", { "%d %@" }), "%d %@");
    EXPECT_TRUE(warnings().empty());
}

TEST_F(LocalizedFormatTest, AMismatchAnswersTheUnfilledTextWithOneWarning)
{
    struct Case {
        const char* format;
        std::initializer_list<FormatArgument> arguments;
    };
    const Case cases[] = {
        { "Tip %d of %d", { 2 } }, // too few
        { "Tip %d", { 2, 5 } }, // too many
        { "Hello %@", { 7 } }, // a number for a text
        { "Day %d", { "seven" } }, // a text for a number
        { "%s and %f", { "a", 1 } }, // specifiers the tables may not use
        { "%1$@", { "a" } }, // positions are not filled
        { "ends with %", {} },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(localizedFormat(c.format, c.arguments), c.format);
    }
    auto written = warnings();
    ASSERT_EQ(written.size(), std::size(cases));
    EXPECT_NE(written.front().find("Tip %d of %d"), std::string::npos);
}
