#pragma once

#include "NBKit/Services/NBNetworkManager.h"
#include "NBKit/Services/NBNetworkService.h"
#include "NBKit/Services/NBServiceSettings.h"
#include "tests/NBKit/Cache/ResultCacheTestSupport.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace veldrin::test {

/// A place of the stand-in's gazetteer; its answers carry the zone +05:30.
inline constexpr const char* MumbaiKey = "967330263";
inline constexpr int MumbaiSecondsFromGMT = 19800;

/// The `weather-service` executable as users run it: started once for the whole binary on a free
/// loopback port with a fixed seed and a fixed "now" (an evening in December 2014 when Mumbai has
/// alerts), stopped at exit. The tests' manual clock starts at the same instant.
class WeatherServiceProcess {
public:
    static constexpr std::uint64_t Seed = 7;
    static constexpr std::int64_t Now = 1418086400;

    /// The running process, started on first use; null (with `failure()` saying why) when it
    /// could not be started.
    static WeatherServiceProcess* shared();
    static const std::string& failure();

    ~WeatherServiceProcess();
    /// "http://127.0.0.1:<port>".
    const std::string& url() const { return m_url; }
    int port() const { return m_port; }

    /// A failure rule of the control API, e.g. {"path":"/alerts/","status":500}; true when taken.
    bool injectFailure(const std::string& ruleJSON);
    bool clearFailures();

private:
    WeatherServiceProcess() = default;
    int m_pid { -1 };
    int m_port { 0 };
    std::string m_url;
};

/// What a completion block saw (the block keeps the state alive, so a late call is harmless).
struct Outcome {
    struct State {
        int calls { 0 };
        NBEntity result;
        std::optional<plat::Error> error;
    };
    std::shared_ptr<State> state = std::make_shared<State>();

    NBNetworkService::CompletionHandler handler()
    {
        return [state = state](const NBEntity& result, const std::optional<plat::Error>& error) {
            ++state->calls;
            state->result = result;
            state->error = error;
        };
    }
    bool done() const { return state->calls > 0; }
    const NBEntity& result() const { return state->result; }
    const std::optional<plat::Error>& error() const { return state->error; }
};

/// A temporary container and result cache under the manual clock (ResultCacheTest), with the
/// data layer's weather and tile addresses pointing at the running stand-in. Every test starts
/// with no injected failure and leaves the request manager idle.
/// Points the data layer at the shared stand-in, with no failures injected, and puts the main run
/// loop on a manual clock at the stand-in's own fixed "now" (answers' expiry dates are its time).
/// A fatal test failure when the stand-in did not start.
void connectToWeatherService(std::shared_ptr<plat::ManualClock>& clock);

class EndToEndTest : public ResultCacheTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Starts `service` with `start(service, handler)` (its retrieve method) and pumps the main
    /// run loop until the completion block ran (bounded); the outcome it saw.
    template<typename Service, typename Start>
    Outcome fetch(const std::shared_ptr<Service>& service, Start start)
    {
        Outcome outcome;
        start(*service, outcome.handler());
        EXPECT_TRUE(runUntil([&] { return outcome.done(); }, 30.0)) << "no completion from " << service->requestURL();
        return outcome;
    }

    /// The first fetch succeeded with `first`: a fresh object of the same service finds it in
    /// the store (also after a relaunch), and asking again answers from the store while every
    /// path of the server fails, so no request reached it.
    template<typename Make, typename Start>
    void expectStoredAndCacheHit(Make make, Start start, const NBEntity& first)
    {
        ASSERT_TRUE(first);
        EXPECT_EQ(make()->cachedResult(), first) << "not stored";
        restart();
        EXPECT_EQ(make()->cachedResult(), first) << "not stored on disk";

        ASSERT_TRUE(server().injectFailure(R"({"path":"/","status":500})"));
        auto again = make();
        Outcome second = fetch(again, start);
        EXPECT_FALSE(second.error()) << second.error()->localizedDescription();
        EXPECT_TRUE(again->isResultRetreivedFromCache());
        EXPECT_EQ(second.result(), first);
        ASSERT_TRUE(server().clearFailures());
    }

    static WeatherServiceProcess& server() { return *WeatherServiceProcess::shared(); }
    static std::shared_ptr<NBNetworkManager> manager() { return NBNetworkManager::sharedInstance(); }
};

}
