/*
 * Shared ground for the service tests: a small parser, cache access object and network service for
 * TestRecord, recorders for completions and delegate reports, and a fixture that joins them to a
 * loopback server. The default server answer contains the request path as its text, so a test can
 * tell from a result which request produced it. A TestService uses its path as cache id, which
 * lets tests place a record where the service will look. TearDown leaves the shared request
 * manager idle, because it outlives the single test.
 */
#pragma once

#include "NBKit/Cache/NBGenericArchiveDAO.h"
#include "NBKit/Model/NBJsonParser.h"
#include "NBKit/Services/NBNetworkManager.h"
#include "NBKit/Services/NBNetworkService.h"
#include "NBKit/Services/NBNetworkServiceDelegate.h"
#include "NBKit/Services/NBServiceSettings.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Net/HTTPTransport.h"
#include "tests/NBKit/Cache/ResultCacheTestSupport.h"
#include "tests/Support/LoopbackServer.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <mutex>

namespace veldrin::test {

class TestRecordParser : public NBJsonParser<TestRecord> {
public:
    // Anything but a JSON object is a failure, while a missing or mistyped member keeps its
    // default: {"text":5,"number":1} gives a record with number 1 and the default text.
    std::optional<TestRecord> parseFromDictionary(const nlohmann::json* dictionary) override
    {
        if (!dictionary || !dictionary->is_object())
            return std::nullopt;
        TestRecord record;
        if (auto it = dictionary->find("text"); it != dictionary->end() && it->is_string())
            record.text = it->get<std::string>();
        if (auto it = dictionary->find("number"); it != dictionary->end() && it->is_number())
            record.number = it->get<std::int64_t>();
        return record;
    }
};

class TestDAO : public NBGenericArchiveDAO {
public:
    std::string generateKeyForId(const std::string& id) const override { return "com.veldrin.Test." + id; }
};

/// A service of the shape of the catalogue's: GET <base><path>?apikey&language&details=true.
class TestService : public NBNetworkService {
public:
    static std::shared_ptr<TestService> create(std::string path, NBJSONRootKind kind = NBJSONRootKind::Dictionary,
        std::vector<std::pair<std::string, std::string>> items = { { "details", "true" } })
    {
        // The constructor is private, which rules out std::make_shared; the new expression inside
        // the class has access to it.
        auto service = std::shared_ptr<TestService>(new TestService(std::move(path)));
        service->setExpectedJSONResponseClass(kind);
        service->m_items = std::move(items);
        return service;
    }
    // The extra query items are not part of the id, so two services with one path and different
    // items share a cache entry.
    std::string cacheId() const override { return m_path; }
    std::string requestURLString() const override
    {
        return URLStringWithBaseURLString(NBServiceSettings::baseURL() + m_path, NBPreferenceQueryParamAPIKey | NBPreferenceQueryParamLanguage, m_items);
    }
    void retrieve(CompletionHandler handler)
    {
        // The handler has to be in place before the start, so that the service has it whenever it
        // finishes.
        setCompletionHandler(std::move(handler));
        startService();
    }

private:
    explicit TestService(std::string path)
        : m_path(std::move(path))
    {
        setParser(std::make_shared<TestRecordParser>());
        setDao(std::make_shared<TestDAO>());
    }
    std::string m_path;
    std::vector<std::pair<std::string, std::string>> m_items;
};

/// What a completion block saw. The block keeps the record alive, so a late call after the test
/// body ended is harmless (and a test that cares checks `calls`).
struct Completion {
    struct State {
        int calls { 0 };
        bool onMain { false };
        NBEntity result;
        std::optional<plat::Error> error;
    };
    // Has to stay the first member: members are initialised in order of declaration, and the
    // references below are bound through this pointer.
    std::shared_ptr<State> state = std::make_shared<State>();
    int& calls = state->calls;
    bool& onMain = state->onMain;
    NBEntity& result = state->result;
    std::optional<plat::Error>& error = state->error;

    NBNetworkService::CompletionHandler handler()
    {
        // Captures the shared state and not this, so the block stays valid when the Completion is
        // copied, moved or destroyed.
        return [state = state](const NBEntity& r, const std::optional<plat::Error>& e) {
            ++state->calls;
            state->onMain = plat::RunLoop::isMainThread();
            state->result = r;
            state->error = e;
        };
    }
};

/// Counts `networkServiceDidFinish` reports, from any thread.
class CountingDelegate : public NBNetworkServiceDelegate {
public:
    void networkServiceDidFinish(const std::shared_ptr<NBNetworkService>&) override { ++reports; }
    std::atomic<int> reports { 0 };
};

/// The result cache of ResultCacheTest, a loopback server as the weather service, and the shared
/// request manager left idle after each test.
class ServiceTest : public ResultCacheTest {
protected:
    void SetUp() override
    {
        ResultCacheTest::SetUp();
        NBEntity::registerClass<TestRecord>();
        // The server is a member and is already constructed here, so its address is known before
        // any test creates a service.
        NBServiceSettings::setBaseURL(server.baseURL());
        server.setDefaultHandler([](const LoopbackServer::Request& request) {
            return LoopbackServer::Response { .body = R"({"text":")" + request.path + R"(","number":1})" };
        });
    }

    void TearDown() override
    {
        // Held requests must be let go first; otherwise the wait below would run out with them
        // still executing.
        server.releaseAll();
        EXPECT_TRUE(runUntil([&] { return manager()->numberOfExecutingRequests() == 0 && manager()->numberOfConnectionIDs() == 0; }))
            << "executing " << manager()->numberOfExecutingRequests();
        // Shared settings are reset after the requests have ended, so none of them loses its
        // transport halfway, and the base fixture is taken down last.
        plat::HTTPTransport::setShared(nullptr);
        NBServiceSettings::setBaseURL(std::nullopt);
        ResultCacheTest::TearDown();
    }

    static std::shared_ptr<NBNetworkManager> manager() { return NBNetworkManager::sharedInstance(); }
    static std::string text(const NBEntity& entity)
    {
        auto record = entity.as<TestRecord>();
        return record ? record->text : "<none>";
    }

    LoopbackServer server;
};

}
