/*
 * Exercises a network service from its start to its completion block: an answer comes from the
 * cache or from a transfer, is parsed into a TestRecord, stored, and handed over on the main loop.
 * Most tests talk to a loopback server, while the failure table swaps in a transport with scripted
 * answers. Since the block arrives on main, a test has to pump the loop with runUntil before it
 * reads a Completion. The rest covers expiry, error mapping, query building, key lookup, log
 * redaction and cancellation.
 */
#include "Platform/Foundation/Container.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/URL.h"
#include "tests/NBKit/Services/ServiceTestSupport.h"
#include "tests/Support/FakeTransport.h"

using namespace veldrin::test;

class NBNetworkServiceTest : public ServiceTest { };

TEST_F(NBNetworkServiceTest, TransferParsesStoresAndCompletesOnMain)
{
    server.setHandler("/forecast", [](const LoopbackServer::Request&) {
        return LoopbackServer::Response { .body = R"({"text":"sunny","number":21})",
            .headers = { { "Expires", "Mon, 08 Dec 2014 01:03:20 GMT" } } };
    });
    auto service = TestService::create("/forecast");
    Completion completion;
    service->retrieve(completion.handler());
    // The assertion ends the test if the block never comes, so the dereference of the result below
    // can't run on an empty Completion.
    ASSERT_TRUE(runUntil([&] { return completion.calls > 0; }));
    EXPECT_TRUE(completion.onMain);
    EXPECT_FALSE(completion.error);
    EXPECT_EQ(*completion.result.as<TestRecord>(), (TestRecord { "sunny", 21 }));
    // Identity is checked, not equality: the service must hold the very object it passed to the
    // block, so a second parse or a copy would fail.
    EXPECT_TRUE(service->result().isSameObject(completion.result));
    EXPECT_EQ(service->status(), NBNetworkService::Finished);
    EXPECT_FALSE(service->isResultRetreivedFromCache());
    // The stored expiry comes from the Expires header: 01:03:20 on 8 December 2014 GMT is
    // 1418000600 seconds after the epoch. The entry is looked up by a key that ends in the
    // service's path.
    EXPECT_EQ(TestDAO().cachingPolicy().expiryTime("com.veldrin.Test./forecast"), plat::Date::fromTimeIntervalSince1970(1418000600));
    // Drains whatever is still queued on main, so that a second call of the block would be counted
    // before the check for exactly one.
    plat::RunLoop::main().runUntilIdle();
    EXPECT_EQ(completion.calls, 1);
}

TEST_F(NBNetworkServiceTest, FreshEntryIsServedWithoutARequest)
{
    Completion first;
    // The test keeps no reference to this service, yet its block must still be called, so a
    // running request can't depend on the caller holding the service.
    TestService::create("/conditions")->retrieve(first.handler());
    ASSERT_TRUE(runUntil([&] { return first.calls > 0; }));
    ASSERT_EQ(server.requestCount("/conditions"), 1);

    // This is the last moment of freshness: at an age of 1800 seconds the entry is still served,
    // and at 1801, further down, it is not.
    advance(1800);
    auto service = TestService::create("/conditions");
    auto delegate = std::make_shared<CountingDelegate>();
    service->setDelegate(delegate);
    Completion second;
    service->retrieve(second.handler());
    // The delegate hears of a cache hit before the start returns; the block comes on main later.
    EXPECT_EQ(delegate->reports, 1);
    // The loop hasn't been pumped since retrieve, so a call counted here would mean the block ran
    // inside retrieve itself.
    EXPECT_EQ(second.calls, 0);
    EXPECT_TRUE(service->isResultRetreivedFromCache());
    EXPECT_EQ(service->status(), NBNetworkService::Finished);
    ASSERT_TRUE(runUntil([&] { return second.calls > 0; }));
    EXPECT_TRUE(second.onMain);
    EXPECT_FALSE(second.error);
    EXPECT_EQ(text(second.result), "/conditions");
    EXPECT_EQ(server.requestCount("/conditions"), 1);

    // One second later the entry is stale: a transfer runs again.
    advance(1);
    Completion third;
    TestService::create("/conditions")->retrieve(third.handler());
    ASSERT_TRUE(runUntil([&] { return third.calls > 0; }));
    EXPECT_EQ(server.requestCount("/conditions"), 2);
}

TEST_F(NBNetworkServiceTest, BypassingTheCacheRunsATransferAndCachedResultStillReads)
{
    Completion first;
    TestService::create("/alerts")->retrieve(first.handler());
    ASSERT_TRUE(runUntil([&] { return first.calls > 0; }));

    auto service = TestService::create("/alerts");
    service->setShouldBypassCache(true);
    // Bypassing affects what retrieve does, not this direct read: the entry left by the first
    // request stays readable while the flag is set.
    EXPECT_EQ(text(service->cachedResult()), "/alerts");
    Completion second;
    service->retrieve(second.handler());
    ASSERT_TRUE(runUntil([&] { return second.calls > 0; }));
    EXPECT_FALSE(service->isResultRetreivedFromCache());
    EXPECT_EQ(server.requestCount("/alerts"), 2);

    // A stored answer belongs to the language it was requested in. After the switch from "en" to
    // "fr" the same path finds nothing, so a user isn't shown text in the former language.
    NBAppPreferences::sharedPreferences()->setCurrentlanguageForAPI("fr");
    EXPECT_FALSE(TestService::create("/alerts")->cachedResult());
}

TEST_F(NBNetworkServiceTest, FailuresMapToTheServiceErrorCodesAndStoreNothing)
{
    auto fake = plat::FakeTransport::create();
    // The fake has to be in place before any service starts, because the transfers below are
    // expected to reach it and not the loopback server.
    plat::HTTPTransport::setShared(fake);
    using Answer = plat::FakeTransport::Answer;
    // `answered`: the service answered, with an error or without usable data, as opposed to no
    // answer reaching the device; what the user is told of a failure rests on it.
    struct Case {
        const char* path;
        Answer answer;
        // The code expected in the service's own error domain; the transport's or parser's code
        // goes in underlyingCode, where nullopt skips that check.
        int code;
        std::optional<int> underlyingCode;
        bool answered;
    };
    // Several causes fold into one service code: -1009 and -1020 give 0, -1001 gives 1, and 2
    // covers the other transport errors, bad statuses and unusable bodies. "[{}]" parses but has
    // the wrong root, hence 3. The 400 case carries a body that would make a valid record, which
    // shows that the status decides before the content does.
    const std::vector<Case> cases = {
        { "/offline", { .errorCode = -1009 }, 0, -1009, false },
        { "/cellular-off", { .errorCode = -1020 }, 0, -1020, false },
        { "/slow", { .errorCode = -1001 }, 1, -1001, false },
        { "/refused", { .errorCode = -1004 }, 2, -1004, false },
        { "/no-host", { .errorCode = -1003 }, 2, -1003, false },
        { "/server-error", { .status = 500, .body = "{}" }, 2, -1011, true },
        { "/bad-request", { .status = 400, .body = R"({"text":"error object","number":400})" }, 2, -1011, true },
        { "/html", { .status = 200, .body = "<html>" }, 2, 3840, true },
        { "/empty", { .status = 200, .body = "" }, 2, std::nullopt, true },
        { "/wrong-root", { .status = 200, .body = "[{}]" }, 3, std::nullopt, true },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Answers are registered by full URL, so the query here must match what the service
        // builds, including the order of its items.
        fake->setAnswer(server.baseURL() + c.path + "?apikey=" + NBServiceSettings::DefaultAPIKey + "&language=en&details=true", c.answer);
        auto service = TestService::create(c.path);
        Completion completion;
        service->retrieve(completion.handler());
        ASSERT_TRUE(runUntil([&] { return completion.calls > 0; }));
        EXPECT_TRUE(completion.onMain);
        EXPECT_FALSE(completion.result);
        ASSERT_TRUE(completion.error);
        EXPECT_EQ(completion.error->domain, "com.nimbrix.NBNetworkServiceErrorDomain");
        EXPECT_EQ(completion.error->code, c.code);
        if (c.underlyingCode) {
            ASSERT_TRUE(completion.error->underlyingError);
            EXPECT_EQ(completion.error->underlyingError->code, *c.underlyingCode);
            EXPECT_TRUE(completion.error->userInfo.empty());
        }
        EXPECT_EQ(NBNetworkService::isServiceAnswerError(*completion.error), c.answered);
        EXPECT_FALSE(service->cachedResult());
        // The store must be empty after each round, so a failure that saved something is reported
        // under the path that caused it.
        EXPECT_EQ(TestDAO().count(), 0u);
    }
    // One started transfer per case: no failure is retried and none is answered from the cache.
    EXPECT_EQ(fake->startedURLs().size(), cases.size());
    // Code 3 counts as an answer in the service's domain, as "/wrong-root" shows, so this passes
    // only if the domain is compared too.
    EXPECT_FALSE(NBNetworkService::isServiceAnswerError(plat::Error::make("elsewhere", 3))) << "another domain's error is no answer";
}

TEST_F(NBNetworkServiceTest, WrongRootKindAndEmptyAnswerDescribeThemselves)
{
    server.setHandler("/array", [](const LoopbackServer::Request&) { return LoopbackServer::Response { .body = "[1,2]" }; });
    server.setHandler("/empty", [](const LoopbackServer::Request&) { return LoopbackServer::Response { .body = "" }; });
    Completion wrongRoot, empty;
    TestService::create("/array")->retrieve(wrongRoot.handler());
    TestService::create("/empty")->retrieve(empty.handler());
    ASSERT_TRUE(runUntil([&] { return wrongRoot.calls > 0 && empty.calls > 0; }));
    // The whole map is compared, so an additional key would fail as well as a changed text.
    EXPECT_EQ(wrongRoot.error->userInfo, (std::map<std::string, std::string> { { "Invalid JSON type", "expected: NSDictionary, is: NSArray" } }));
    EXPECT_EQ(empty.error->code, 2);
    EXPECT_EQ(empty.error->localizedDescription(), "No Error or response from network operation");
}

TEST_F(NBNetworkServiceTest, QueryBuilderOrdersItemsAndEncodesEachValue)
{
    NBUnitPreferences::sharedPreferences()->setUnitSystem(0);
    // The flags are given as metric, key, language, but the result has key, language, metric: the
    // builder sets the order, not the caller. The caller's own items follow in the order given,
    // and unit system 0 yields metric=false.
    auto url = NBNetworkService::URLStringWithBaseURLString("http://h/p", NBPreferenceQueryParamMetric | NBPreferenceQueryParamAPIKey | NBPreferenceQueryParamLanguage,
        { { "q", "a&b=c d" }, { "details", "true" } });
    EXPECT_EQ(url, std::string("http://h/p?apikey=") + NBServiceSettings::DefaultAPIKey + "&language=en&metric=false&q=a%26b%3Dc%20d&details=true");
    // When nothing is to be added, the URL stays as it was, without a trailing question mark.
    EXPECT_EQ(NBNetworkService::URLStringWithBaseURLString("http://h/p", 1, {}), "http://h/p");

    // The server sees a search text as one value, exactly as typed.
    std::multimap<std::string, std::string> received;
    server.setHandler("/search", [&](const LoopbackServer::Request& request) {
        received = request.params;
        return LoopbackServer::Response { .body = "{}" };
    });
    Completion completion;
    // Passing items replaces the details=true that a plain create sends, which is why the expected
    // parameters below lack it.
    TestService::create("/search", NBJSONRootKind::Dictionary, { { "q", "Saint-Étienne & co=1" }, { "alias", "always" } })->retrieve(completion.handler());
    ASSERT_TRUE(runUntil([&] { return completion.calls > 0; }));
    // A multimap keeps repeated keys, so a parameter sent twice would show. An unencoded "&" would
    // have cut q after "Saint-Étienne " and produced an additional parameter.
    EXPECT_EQ(received, (std::multimap<std::string, std::string> {
                            { "alias", "always" }, { "apikey", NBServiceSettings::DefaultAPIKey }, { "language", "en" }, { "q", "Saint-Étienne & co=1" } }));
}

TEST_F(NBNetworkServiceTest, ServiceKeyIsASettingAndIsRedactedInTheLog)
{
    NBServiceSettings::setAPIKey(std::nullopt);
    EXPECT_EQ(NBServiceSettings::apiKey(), NBServiceSettings::DefaultAPIKey);
    std::string conf = "# weather service\nweather_service_apikey = fromconf0123456789abcdefghijklmn\n";
    // With no key set in the program, the file's value wins over the default. It is picked up by
    // the next apiKey call, past the comment line and the spaces around the equals sign.
    plat::files::writeAtomically(plat::Container::current().home() / "veldrin.conf", conf);
    EXPECT_EQ(NBServiceSettings::apiKey(), "fromconf0123456789abcdefghijklmn");
    ::setenv("VELDRIN_WEATHER_SERVICE_APIKEY", "fromenv", 1);
    // The environment variable takes precedence over the file, which still exists at this point.
    EXPECT_EQ(NBServiceSettings::apiKey(), "fromenv");
    ::unsetenv("VELDRIN_WEATHER_SERVICE_APIKEY");
    // With both overrides gone the request below uses the default key, the one the log is searched
    // for.
    std::filesystem::remove(plat::Container::current().home() / "veldrin.conf");

    std::mutex mutex;
    std::vector<std::string> messages;
    plat::log::setListener([&](plat::log::Level, const std::string& message) {
        // The listener may be called from another thread, so the list is guarded here and again
        // when it is read.
        std::lock_guard lock(mutex);
        messages.push_back(message);
    });
    server.setHandler("/broken", [](const LoopbackServer::Request&) { return LoopbackServer::Response { .status = 503, .body = "{}" }; });
    Completion completion;
    TestService::create("/broken")->retrieve(completion.handler());
    ASSERT_TRUE(runUntil([&] { return completion.calls > 0; }));
    // Delivers pending messages while the listener is still installed; removing it first could
    // lose the ones under test.
    plat::log::flush();
    plat::log::setListener(nullptr);
    std::lock_guard lock(mutex);
    ASSERT_FALSE(messages.empty());
    for (auto& message : messages) {
        EXPECT_EQ(message.find(NBServiceSettings::DefaultAPIKey), std::string::npos) << message;
    }
    // Absence of the key alone would also hold if no URL were logged. This shows that the final
    // message has the URL with its key replaced.
    EXPECT_NE(messages.back().find("apikey=REDACTED"), std::string::npos) << messages.back();
}

TEST_F(NBNetworkServiceTest, CancelledServiceCallsNoBlockAndCancellingTwiceDoesNothing)
{
    server.setHoldsRequests(true);
    auto service = TestService::create("/held");
    auto delegate = std::make_shared<CountingDelegate>();
    service->setDelegate(delegate);
    Completion completion;
    service->retrieve(completion.handler());
    // Cancelling has to hit a request that is really under way, so the test waits until the server
    // holds it and the service reports Running.
    ASSERT_TRUE(server.waitForHeld(1));
    ASSERT_TRUE(runUntil([&] { return service->status() == NBNetworkService::Running; }));
    service->cancel();
    service->cancel();
    EXPECT_TRUE(service->isCancelled());
    // Finished is reached while the server still holds the answer, so a cancelled service doesn't
    // wait for its transfer.
    ASSERT_TRUE(runUntil([&] { return service->status() == NBNetworkService::Finished; }));
    // The transfer runs on for a service that might ask for the URL again; no one did, so its
    // answer is dropped.
    server.releaseAll();
    ASSERT_TRUE(runUntil([&] { return manager()->numberOfExecutingRequests() == 0 && manager()->numberOfConnectionIDs() == 0; }));
    plat::RunLoop::main().runUntilIdle();
    EXPECT_EQ(completion.calls, 0);
    EXPECT_EQ(TestDAO().count(), 0u);
    // Unlike the block, the delegate does hear from a cancelled service; the exact number of
    // reports is left open.
    EXPECT_GE(delegate->reports, 1);
}
