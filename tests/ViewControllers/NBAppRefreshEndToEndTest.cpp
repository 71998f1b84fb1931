// A refresh of the running app, made by its own composition root, against the weather-service
// executable: everything the coordinator asks (the page's cards, the alert banner, the location
// list, the scene's location layers) answers, so the refresh ends when the answers are in and not
// at the coordinator's deadline.
#include "Animations/NBLocationNode.h"
#include "AppShell/Refresh/NBPullToRefreshGestureHandler.h"
#include "AppShell/Refresh/NBRefreshController.h"
#include "AppShell/Refresh/NBRefreshControllerDelegate.h"
#include "Locations/NBUserLocation.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Net/HTTPTransport.h"
#include "Platform/UI/Device.h"
#include "tests/Support/LogCapture.h"
#include "tests/ViewControllers/AppLaunchEndToEndTest.h"

#include <algorithm>
#include <mutex>

using namespace veldrin::test;

namespace {

/// Stands between the coordinator and the app's own refresh policy: passes every call on and
/// notes when each key finished, and how.
class FinishRecordingRefreshDelegate final : public NBRefreshControllerDelegate {
public:
    struct Finish {
        std::string key;
        bool success;
        plat::TimeInterval at;
    };

    explicit FinishRecordingRefreshDelegate(std::shared_ptr<NBRefreshControllerDelegate> app)
        : m_app(std::move(app))
    {
    }

    NBRefreshableList refreshablesForRefreshController(NBRefreshController& controller) override
    {
        return m_app->refreshablesForRefreshController(controller);
    }
    void refreshControllerDidInitiateRefreshForRefreshKey(NBRefreshController& controller, const std::string& key) override
    {
        m_app->refreshControllerDidInitiateRefreshForRefreshKey(controller, key);
    }
    void refreshControllerDidFinishRefreshForRefreshKey(NBRefreshController& controller, const std::string& key, bool success) override
    {
        finishes.push_back({ key, success, plat::RunLoop::main().clock().mediaTime() });
        m_app->refreshControllerDidFinishRefreshForRefreshKey(controller, key, success);
    }
    bool refreshControllerDidRequestRevealingRefreshControlWithRefreshKey(NBRefreshController& controller,
        const std::optional<std::string>& key) override
    {
        return m_app->refreshControllerDidRequestRevealingRefreshControlWithRefreshKey(controller, key);
    }

    std::optional<Finish> finishOf(const std::string& key) const
    {
        auto found = std::ranges::find(finishes, key, &Finish::key);
        return found == finishes.end() ? std::nullopt : std::optional(*found);
    }

    std::vector<Finish> finishes;

private:
    std::shared_ptr<NBRefreshControllerDelegate> m_app;
};

/// The app's own transport, noting the URL of every transfer it starts.
class URLNotingTransport final : public plat::HTTPTransport {
public:
    explicit URLNotingTransport(std::shared_ptr<plat::HTTPTransport> inner)
        : m_inner(std::move(inner))
    {
    }
    TransferId start(plat::HTTPRequest request, Completion completion) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_urls.push_back(request.url);
        }
        return m_inner->start(std::move(request), std::move(completion));
    }
    void cancel(TransferId id) override { m_inner->cancel(id); }

    /// How many transfers went to a URL holding `part`.
    long count(const std::string& part) const
    {
        std::lock_guard lock(m_mutex);
        return std::ranges::count_if(m_urls, [&](const std::string& url) { return url.find(part) != std::string::npos; });
    }

private:
    std::shared_ptr<plat::HTTPTransport> m_inner;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_urls;
};

}

class NBAppRefreshEndToEndTest : public AppLaunchEndToEndTest {
protected:
    void TearDown() override
    {
        if (auto* process = WeatherServiceProcess::shared()) {
            EXPECT_TRUE(process->clearFailures());
        }
        AppLaunchEndToEndTest::TearDown();
        plat::HTTPTransport::setShared(nullptr);
        plat::Device::configure(plat::Device::Configuration::phone());
    }

    /// Launches the app on a device whose answers of its location's current conditions fail, and
    /// lets the launch's refresh run its course (short of the retry of what failed): every
    /// screen that shows those conditions (the page's cards, the scene, the list, on a tablet the
    /// now screen and the bar) has asked, and the URL went out once.
    void expectALaunchToAskForAFailingURLOnce(plat::Device::Configuration device)
    {
        plat::Device::configure(device);
        auto transport = std::make_shared<URLNotingTransport>(plat::HTTPTransport::shared());
        plat::HTTPTransport::setShared(transport);
        ASSERT_TRUE(WeatherServiceProcess::shared()->injectFailure(R"({"path": "/currentconditions/", "status": 500})"));
        launch();
        ASSERT_TRUE(runUntil([&] { return locations().activeUserLocation() && locations().activeUserLocation()->key(); }, 30.0));
        const std::string current = "/currentconditions/v1/" + *locations().activeUserLocation()->key() + "?";
        ASSERT_TRUE(runUntil([&] { return transport->count(current) > 0; }, 30.0));
        // Frame by frame through the launch's first seconds, each time until nothing is in flight.
        for (int step = 0; step < 10; ++step) {
            advance(1);
            ASSERT_TRUE(runUntil([&] { return NBNetworkManager::sharedInstance()->numberOfExecutingRequests() == 0; }, 30.0));
            plat::RunLoop::main().runUntilIdle();
        }
        static_assert(10 < NBRefreshController::FirstRetryDelay, "still short of the retry");
        EXPECT_EQ(transport->count(current), 1) << "one request per URL and refresh";
    }
};

TEST_F(NBAppRefreshEndToEndTest, ALaunchAsksForAFailingURLOnce)
{
    expectALaunchToAskForAFailingURLOnce(plat::Device::Configuration::phone());
}

TEST_F(NBAppRefreshEndToEndTest, ATabletLaunchAsksForAFailingURLOnce)
{
    expectALaunchToAskForAFailingURLOnce(plat::Device::Configuration::tablet());
}

TEST_F(NBAppRefreshEndToEndTest, APullOnAHealthyServiceEndsAsASuccessForEveryKeyItAsks)
{
    LogCapture logged;
    launch();
    ASSERT_TRUE(runUntil([&] { return locations().activeUserLocation() && locations().activeUserLocation()->key(); }, 30.0));
    auto key = *locations().activeUserLocation()->key();
    auto controller = navigation().refreshController();
    ASSERT_TRUE(controller && controller->delegate());
    // What the launch asked for settles first.
    advance(60);
    ASSERT_TRUE(runUntil([&] { return NBNetworkManager::sharedInstance()->numberOfExecutingRequests() == 0; }, 30.0));

    auto recorder = std::make_shared<FinishRecordingRefreshDelegate>(controller->delegate());
    controller->setDelegate(recorder);
    // The scene's location layers take part, as the app collects them.
    auto offered = recorder->refreshablesForRefreshController(*controller);
    EXPECT_TRUE(std::ranges::any_of(offered, [](const auto& refreshable) { return std::dynamic_pointer_cast<NBLocationNode>(refreshable) != nullptr; }))
        << "the scene offers its location layers";

    double pulledAt = plat::RunLoop::main().clock().mediaTime();
    navigation().pullToRefreshGestureHandler()->adjustRefreshControlForYOffset(-200, nullptr, false);
    ASSERT_EQ(controller->activeRefreshKey(), key);

    // The clock stands still: only the answers can end the refresh, never the deadline.
    ASSERT_TRUE(runUntil([&] { return recorder->finishOf(key) && recorder->finishOf(NBRefreshController::LocationIndependentRefreshKey); }, 30.0))
        << "still awaited: " << (controller->isRefreshing(key) ? key + " " : "")
        << (controller->isRefreshing(NBRefreshController::LocationIndependentRefreshKey) ? NBRefreshController::LocationIndependentRefreshKey : "");
    for (const char* finished : { key.c_str(), NBRefreshController::LocationIndependentRefreshKey }) {
        SCOPED_TRACE(finished);
        auto finish = recorder->finishOf(finished);
        EXPECT_TRUE(finish->success);
        EXPECT_DOUBLE_EQ(finish->at, pulledAt);
    }

    // Past the deadline nothing is left to count as failed.
    advance(NBRefreshController::AnswerDeadline + 1);
    EXPECT_EQ(logged.count("did not answer in time", plat::log::Level::Warning), 0u)
        << ::testing::PrintToString(logged.lines(plat::log::Level::Warning));
    for (const std::string& finished : { key, std::string(NBRefreshController::LocationIndependentRefreshKey) })
        EXPECT_EQ(std::ranges::count(recorder->finishes, finished, &FinishRecordingRefreshDelegate::Finish::key), 1) << "one finish of " << finished;
}
