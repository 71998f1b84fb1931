/*
 * Checks how the hourly loader turns service answers into merge inputs, and which of two
 * overlapping merges ends up installed. The first test builds services that already hold a result
 * or an error and compares the inputs made from them with the ones shown before. The second puts
 * two merges on a queue that only stores its blocks, runs them in reverse order, and turns the
 * main run loop after each so that an install can arrive. The observed list comes first in the
 * inputs and the forecast second.
 */
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastHoursLoader.h"

#include "NBKit/Services/NBCurrentConditionsService.h"
#include "NBKit/Services/NBHourlyForecastService.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastHours.h"
#include "tests/Support/ManualClockTest.h"
#include "tests/ViewControllers/ForecastCards/Hourly/NBHourlyTestSupport.h"

#include "Platform/Foundation/DispatchQueue.h"

#include <utility>

using namespace veldrin::test;
using namespace veldrin::test::hourly;

namespace {

/// A work queue whose blocks run only when the test says, in the order it chooses.
class HeldQueue final : public plat::DispatchQueue {
public:
    HeldQueue()
        : DispatchQueue("held")
    {
    }
    // Nothing runs here: the block waits in the list until a test calls it, which is what lets a
    // later merge finish before an earlier one.
    void async(std::function<void()> block) override { blocks.push_back(std::move(block)); }
    void sync(const std::function<void()>& block) override { block(); }
    bool isCurrent() const override { return false; }

    std::vector<std::function<void()>> blocks;
};

// Hours start at midnight UTC on 8 December and follow each other by 3600 seconds, so the count
// alone tells two lists apart in the tests.
std::shared_ptr<const std::vector<NBHourlyForecast>> forecastList(std::size_t count)
{
    auto hours = std::make_shared<std::vector<NBHourlyForecast>>();
    for (std::size_t i = 0; i < count; ++i)
        hours->push_back(forecastHour(at(dec8 + static_cast<double>(i) * 3600)));
    return hours;
}

// An empty optional makes the service fail; a number makes it answer with that many hours. Zero
// would be an answer with an empty list, not a failure.
std::shared_ptr<NBNetworkService> forecastService(std::optional<std::size_t> answered)
{
    auto service = NBHourlyForecastService::serviceWithLocationKey("K", 72);
    if (answered)
        service->setResult(NBEntity::make(*forecastList(*answered)));
    else
        service->setError(plat::Error::make("NBNetworkService", 2, "cannot connect"));
    return service;
}

std::shared_ptr<NBNetworkService> historicalService(bool answered)
{
    auto service = NBCurrentConditionsService::serviceWithLocationKey("K", true);
    if (answered)
        service->setResult(NBEntity::make(std::vector<NBCurrentConditions> { observedHour("2014-12-08T10:53:00+00:00") }));
    else
        service->setError(plat::Error::make("NBNetworkService", 2, "cannot connect"));
    return service;
}

}

class NBHourlyForecastHoursLoaderTest : public ManualClockTest { };

// Each service is judged on its own: one that fails keeps the hours shown for it; the other's
// answer still comes in.
TEST_F(NBHourlyForecastHoursLoaderTest, AFailedServiceKeepsTheHoursShownForIt)
{
    // Five hours are on show for the forecast and none for the observations. Five differs from the
    // 72 of a fresh answer, so the size reveals which list was kept.
    const NBHourlyForecastHoursLoader::Inputs shown { nullptr, forecastList(5) };
    struct Case {
        const char* name;
        std::optional<std::size_t> forecastAnswer;
        bool historicalAnswer;
        std::size_t forecastCount;
        bool observed;
    };
    const std::vector<Case> cases {
        { "both answer", 72, true, 72, true },
        { "forecast fails", std::nullopt, true, 5, true },
        { "historical fails, nothing shown for it", 72, false, 72, false },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto inputs = NBHourlyForecastHoursLoader::inputsFromServices({ forecastService(test.forecastAnswer), historicalService(test.historicalAnswer) }, shown);
        ASSERT_TRUE(inputs.forecast);
        EXPECT_EQ(inputs.forecast->size(), test.forecastCount);
        EXPECT_EQ(inputs.observed != nullptr, test.observed);
    }
}

TEST_F(NBHourlyForecastHoursLoaderTest, AStaleMergeThatFinishesLastIsDropped)
{
    auto queue = std::make_shared<HeldQueue>();
    auto loader = NBHourlyForecastHoursLoader::create(queue);
    std::vector<std::size_t> installed;
    auto install = [&](const NBHourlyForecastHours& hours) { installed.push_back(hours.conditions().size()); };

    loader->merge({ nullptr, forecastList(3) }, install); // the stored answer
    loader->merge({ nullptr, forecastList(72) }, install); // the fresh answer
    // Taking the blocks out leaves the queue empty, and each block can then be run by its
    // position: 0 is the 3-hour merge, 1 the 72-hour one.
    auto blocks = std::exchange(queue->blocks, {});
    ASSERT_EQ(blocks.size(), 2u);
    blocks[1]();
    // The install callback is reached through the main run loop, so the newer result has to be
    // delivered here before the older merge runs.
    plat::RunLoop::main().runUntilIdle();
    blocks[0]();
    plat::RunLoop::main().runUntilIdle();

    // One entry proves that the late 3-hour merge never called install; a second entry would mean
    // that old hours had replaced new ones.
    EXPECT_EQ(installed, std::vector<std::size_t> { 72 });
    EXPECT_EQ(loader->installedInputs().forecast->size(), 72u);
}
