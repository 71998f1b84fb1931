/*
 * Exercises the weather service through its HTTP interface: statuses, headers and bodies, injected
 * failures, the logs of analytics hits and ads, the movable clock and parallel clients. Most tests
 * send requests with client to a service running in the test's own process, so they can also read
 * or change the same state directly through service. Failure rules, logs and the clock outlive a
 * single request, which makes the order of requests within a test matter. Two tests run the
 * service's executable instead, to check what it prints, how it treats a file given at start-up
 * and which status it exits with.
 */
#include "tests/tools/weather-service/ServiceExecutable.h"
#include "tests/tools/weather-service/ServiceTestSupport.h"
#include "tests/Support/TemporaryDirectory.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

#include <unistd.h>

using nlohmann::json;

namespace {

// The service over real loopback HTTP, as the app and the end-to-end tests reach it.
class WeatherServiceHttpTest : public veldrin::test::WeatherServiceTest {
protected:
    void SetUp() override
    {
        // The client needs the port of a started service, so starting comes first. A failed ASSERT
        // in SetUp makes GoogleTest skip the test body, so no test runs with client still null.
        ASSERT_TRUE(service->start());
        client = std::make_unique<httplib::Client>("127.0.0.1", service->port());
        client->set_read_timeout(10, 0);
        boulder = keyOf("Boulder");
    }

    // Carries the key the service demands; ServesJSONWithExpiresOnLoopback drops the apikey
    // parameter and gets 401 for the same path.
    std::string currentPath() const { return "/currentconditions/v1/" + boulder + "?apikey=" + veldrin::test::serviceKey + "&details=true"; }

    // Takes one rule or a list of rules, since the control path accepts both. A failed ASSERT here
    // leaves this helper but not the calling test, which goes on and fails at its next
    // expectation.
    void addFailure(const json& rule)
    {
        auto result = client->Post("/__control/failures", rule.dump(), "application/json");
        ASSERT_TRUE(result);
        ASSERT_EQ(result->status, 200) << result->body;
    }

    // A member of the derived fixture, so it is destroyed, and its connection closed, before
    // anything the base fixture holds.
    std::unique_ptr<httplib::Client> client;
    std::string boulder;
};

}

TEST_F(WeatherServiceHttpTest, ServesJSONWithExpiresOnLoopback)
{
    EXPECT_TRUE(service->url().starts_with("http://127.0.0.1:"));
    auto result = client->Get(currentPath());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_TRUE(json::parse(result->body).is_array());
    EXPECT_TRUE(result->get_header_value("Content-Type").starts_with("application/json"));
    // Ten minutes after the fixed test time of 10:00 UTC, so the header has to follow the
    // service's own clock; one taken from the machine's clock would not match.
    EXPECT_EQ(result->get_header_value("Expires"), "Sat, 13 Dec 2025 10:10:00 GMT");

    auto refused = client->Get("/currentconditions/v1/" + boulder + "?details=true");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 401);
    EXPECT_TRUE(json::parse(refused->body).contains("Message"));
}

TEST_F(WeatherServiceHttpTest, InjectedFailuresPerPath)
{
    // A status, on this path only, for one request.
    addFailure({ { "path", "/currentconditions/" }, { "status", 503 }, { "times", 1 } });
    // This request uses up the rule's single count. The same path answers 200 again on the next
    // request, without the rule being deleted.
    auto failed = client->Get(currentPath());
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->status, 503);
    // With false as the last argument, parse returns a discarded value for bad JSON instead of
    // throwing, so an unreadable body shows up as a failed expectation.
    EXPECT_TRUE(json::parse(failed->body, nullptr, false).is_object());
    EXPECT_EQ(client->Get(currentPath())->status, 200);

    // Bodies that don't parse, or parse as the other kind of root.
    addFailure({ { "path", "/currentconditions/" }, { "body", "malformed" }, { "times", 1 } });
    auto malformed = client->Get(currentPath());
    ASSERT_TRUE(malformed);
    // The status stays 200: only the body is damaged, which is the case a client that checks
    // nothing but the status would miss.
    EXPECT_EQ(malformed->status, 200);
    EXPECT_TRUE(json::parse(malformed->body, nullptr, false).is_discarded());
    addFailure({ { "path", "/currentconditions/" }, { "body", "wrong-kind" }, { "times", 1 } });
    // Current conditions normally have a list as their root, so the wrong kind is an object. It
    // still parses, unlike the malformed body.
    EXPECT_TRUE(json::parse(client->Get(currentPath())->body).is_object());
    addFailure({ { "path", "/currentconditions/" }, { "body", "empty" }, { "times", 1 } });
    EXPECT_TRUE(client->Get(currentPath())->body.empty());

    // A dropped connection is a transfer error for the client; other paths are untouched.
    addFailure({ { "path", "/currentconditions/" }, { "drop", true } });
    auto dropped = client->Get(currentPath());
    // The client may see the drop as no result at all or as an answer cut short, depending on how
    // much arrived before the connection closed, so both are accepted.
    EXPECT_TRUE(!dropped || dropped->body.size() < 1024);
    EXPECT_EQ(client->Get("/alerts/v1/" + boulder + "?apikey=" + veldrin::test::serviceKey)->status, 200);
    // The drop rule has no count, so it stays in force until it is deleted. Without this the next
    // request would be dropped too.
    ASSERT_EQ(client->Delete("/__control/failures")->status, 200);
    EXPECT_EQ(client->Get(currentPath())->status, 200);

    // Bad rules are refused.
    auto bad = client->Post("/__control/failures", R"({"status": 500})", "application/json");
    ASSERT_TRUE(bad);
    // The rule names no path, and the service refuses it instead of applying it to every path.
    EXPECT_EQ(bad->status, 400);
}

TEST_F(WeatherServiceHttpTest, AFailuresFileFailsTheFirstRequestsFromStartUp)
{
    // What a screen script's header hands over: a list of rules, one of them for a number of
    // requests, after which the service answers again.
    veldrin::test::TemporaryDirectory folder;
    std::string file = (folder.path() / "failures.json").string();
    {
        // The inner block closes the stream, which writes the buffered text out to the file before
        // the service is started and reads it.
        std::ofstream out(file);
        out << json::array({ { { "path", "/currentconditions/" }, { "status", 500 }, { "times", 2 } },
                               { { "path", "/alerts/" }, { "status", 503 } } })
                   .dump();
    }
    // Port 0 lets the system choose a free port, so parallel runs don't collide. The chosen port
    // is known only from the URL on the process's first line.
    veldrin::test::ServiceExecutable process({ "--port", "0", "--time", std::to_string(veldrin::test::serviceNow), "--failures", file });
    ASSERT_TRUE(process.firstLine.starts_with("http://127.0.0.1:")) << process.firstLine;
    httplib::Client own("127.0.0.1", std::atoi(process.firstLine.c_str() + std::strlen("http://127.0.0.1:")));
    own.set_read_timeout(20, 0);
    std::vector<int> statuses;
    // The rule counts two requests, so the first two get 500 and the third the normal answer.
    for (int i = 0; i < 3; ++i)
        statuses.push_back(own.Get(currentPath())->status);
    EXPECT_EQ(statuses, (std::vector<int> { 500, 500, 200 }));
    EXPECT_EQ(own.Get("/alerts/v1/" + boulder + "?apikey=" + veldrin::test::serviceKey)->status, 503) << "the rule without a count stays";
    // The process has ended once its status is known, so the file can be rewritten for the next
    // start. A run that served ends with 0, a refused list below with 2.
    EXPECT_EQ(process.finish(), 0);

    // One bad rule in the list: the service does not start, and says why.
    {
        std::ofstream out(file);
        out << R"([{"path": "/alerts/", "status": 500}, {"status": 500}])";
    }
    veldrin::test::ServiceExecutable refused({ "--port", "0", "--failures", file });
    // The message has to name the member that is missing, so that whoever wrote the list can find
    // the faulty rule.
    EXPECT_NE(refused.firstLine.find("\"path\""), std::string::npos) << refused.firstLine;
    EXPECT_EQ(refused.finish(), 2);

    // The control path takes the same list, all of it or nothing.
    auto bad = client->Post("/__control/failures", R"([{"path": "/currentconditions/", "status": 500}, {"status": 500}])", "application/json");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 400);
    // The first rule of the refused list was good and would have turned this answer into a 500.
    // Getting 200 shows that it was not kept.
    EXPECT_EQ(client->Get(currentPath())->status, 200);
    addFailure(json::array({ { { "path", "/currentconditions/" }, { "status", 502 }, { "times", 1 } } }));
    EXPECT_EQ(client->Get(currentPath())->status, 502);
    EXPECT_EQ(client->Get(currentPath())->status, 200);
}

TEST_F(WeatherServiceHttpTest, DelayIsAppliedByTheServerNotMeasuredHere)
{
    // The wait itself is the server's business; what a test can check is that the rule carries it.
    weather::FailureRule rule;
    rule.pathPrefix = "/forecasts/";
    rule.delayMilliseconds = 30000;
    rule.times = 1;
    service->addFailure(rule);
    // get() hands back the answer with its delay as a field, so the 30 seconds can be compared as
    // a number. The status stays 200 because a delay alone doesn't change the answer.
    auto delayed = get("/forecasts/v1/daily/5day/" + boulder, { { "metric", "true" } });
    EXPECT_EQ(delayed.delayMilliseconds, 30000);
    EXPECT_EQ(delayed.status, 200);
    // The rule's single count went to the request before, so this one carries no delay.
    EXPECT_EQ(get("/forecasts/v1/daily/5day/" + boulder, { { "metric", "true" } }).delayMilliseconds, 0);
}

// Wrong types keep the answer's shape (its root, a list's objects, every member's name) and give
// every member a value of another JSON type; a window of real time ends a rule as a count does.
TEST_F(WeatherServiceHttpTest, WrongTypesAndAWindowOfTime)
{
    const std::string dailyPath = "/forecasts/v1/daily/5day/" + boulder;
    // Both normal answers are taken before any rule is added, as the rules below would distort
    // them too.
    const json normalList = json::parse(get("/currentconditions/v1/" + boulder, { { "details", "true" } }).body);
    const json normalObject = json::parse(get(dailyPath, { { "details", "true" } }).body);
    // A minute is far longer than the two rounds below should take, so both fall inside the
    // window. The second round shows that a rule with a window isn't used up by its first request.
    addFailure(json::array({ { { "path", "/currentconditions/" }, { "body", "wrong-types" }, { "forMs", 60000 } },
        { { "path", "/forecasts/" }, { "body", "wrong-types" }, { "forMs", 60000 } } }));
    for (int request = 0; request < 2; ++request) {
        SCOPED_TRACE(request);
        auto list = json::parse(client->Get(currentPath())->body);
        auto object = json::parse(get(dailyPath, { { "details", "true" } }).body);
        ASSERT_TRUE(list.is_array());
        ASSERT_EQ(list.size(), normalList.size());
        ASSERT_TRUE(object.is_object());
        struct Pair {
            const json& normal;
            const json& mistyped;
        };
        // The list is represented by its first object. Pair holds references, so the four values
        // have to outlive the loop, which they do as variables of the test or of the current
        // round.
        for (auto [normal, mistyped] : { Pair { normalList[0], list[0] }, Pair { normalObject, object } }) {
            ASSERT_TRUE(mistyped.is_object());
            EXPECT_EQ(mistyped.size(), normal.size()) << "every member keeps its name";
            for (auto& [name, value] : normal.items()) {
                SCOPED_TRACE(name);
                // Equal sizes and every normal name being present together mean that the two sets
                // of names are the same. The check also guards the lookup below, as operator[] on
                // a const object requires the key to exist.
                ASSERT_TRUE(mistyped.contains(name));
                EXPECT_NE(mistyped[name].type(), value.type());
            }
        }
        EXPECT_TRUE(list[0]["Temperature"].is_string());
        EXPECT_TRUE(list[0]["WeatherText"].is_object());
        EXPECT_TRUE(object["DailyForecasts"].is_string());
    }
    EXPECT_EQ(json::parse(client->Get("/alerts/v1/" + boulder + "?apikey=" + veldrin::test::serviceKey)->body), json::parse(get("/alerts/v1/" + boulder).body))
        << "other paths answer as they do";

    // Once its window has passed, a rule fails nothing and is gone.
    ASSERT_EQ(client->Delete("/__control/failures")->status, 200);
    weather::FailureRule passed;
    passed.pathPrefix = "/currentconditions/";
    passed.status = 500;
    // Ends the window a millisecond ago, so nothing has to wait. The window runs on the steady
    // clock and not on the service's controlled time, so moving that time doesn't lengthen or
    // shorten it.
    passed.until = std::chrono::steady_clock::now() - std::chrono::milliseconds(1);
    service->addFailure(passed);
    EXPECT_EQ(client->Get(currentPath())->status, 200);
    EXPECT_EQ(json::parse(client->Get(currentPath())->body), normalList);

    auto refused = client->Post("/__control/failures", R"({"path": "/forecasts/", "body": "mistyped"})", "application/json");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400);
    // The refusal has to name the accepted spelling, not merely reject the wrong one.
    EXPECT_NE(refused->body.find("wrong-types"), std::string::npos) << refused->body;
}

TEST_F(WeatherServiceHttpTest, RecordsAnalyticsHitsAndServesTheOtherEndpoints)
{
    // Each line of the body is one hit, and the newline at the end adds none: two hits here and
    // one from the GET to /collect make the three expected below. The values are stored decoded,
    // with %20 turned into a space.
    auto posted = client->Post("/batch", "t=screenview&cd=Daily%20Details%20Overlay\nt=event&ec=Precipio&ea=tap\n", "text/plain");
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->status, 200);
    ASSERT_TRUE(client->Get("/collect?t=screenview&cd=Map%20Details"));
    auto hits = json::parse(client->Get("/__control/analytics")->body);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0]["parameters"]["cd"], "Daily Details Overlay");
    EXPECT_EQ(hits[1]["parameters"]["ea"], "tap");
    EXPECT_EQ(hits[2]["parameters"]["cd"], "Map Details");
    EXPECT_EQ(service->analyticsHits().size(), 3u);
    client->Delete("/__control/analytics");
    EXPECT_TRUE(service->analyticsHits().empty());

    // The house ad: a PNG at the bar's size, the same bytes for the same section; none when told so.
    auto ad = client->Get("/upsteed/wap/adrequest?partner=x&section=daily");
    ASSERT_TRUE(ad);
    EXPECT_EQ(ad->status, 200);
    EXPECT_EQ(ad->get_header_value("Content-Type"), "image/png");
    // The width and height are read from bytes 16 to 23, so the body must be longer than that
    // before it is indexed.
    ASSERT_GT(ad->body.size(), 24u);
    EXPECT_EQ(ad->body.substr(1, 3), "PNG");
    // PNG stores its numbers with the highest byte first. The casts keep bytes from 0x80 up from
    // becoming negative and spilling into the others: 00 00 02 80 gives 2 * 256 + 128 = 640. The
    // width follows the 8-byte signature and the length and type of the first chunk, hence offset
    // 16, with the height at 20.
    auto bigEndian = [&](std::size_t at) {
        return (unsigned char)ad->body[at] << 24 | (unsigned char)ad->body[at + 1] << 16 | (unsigned char)ad->body[at + 2] << 8 | (unsigned char)ad->body[at + 3];
    };
    EXPECT_EQ(bigEndian(16), 640u);
    EXPECT_EQ(bigEndian(20), 40u);
    EXPECT_EQ(client->Get("/upsteed/wap/adrequest?section=daily")->body, ad->body);
    ASSERT_TRUE(client->Post("/__control/ads", R"({"fill": false})", "application/json"));
    EXPECT_EQ(client->Get("/upsteed/wap/adrequest?section=daily")->status, 204);
    EXPECT_EQ(client->Post("/__control/ads", R"({"fill": 1})", "application/json")->status, 400);
    auto requests = json::parse(client->Get("/__control/ads")->body);
    // One request with a partner, one without, and the one answered with 204: a request is logged
    // even when no ad is served.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0]["parameters"]["partner"], "x");
    EXPECT_EQ(requests[2]["parameters"]["section"], "daily");
    client->Delete("/__control/ads");
    EXPECT_TRUE(service->adRequests().empty());
    auto logo = client->Get("/partners/751/logo.png");
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->get_header_value("Content-Type"), "image/png");
    for (const char* page : { "/en/terms/apple", "/en/privacy/apple" }) {
        auto result = client->Get(page);
        ASSERT_TRUE(result) << page;
        EXPECT_EQ(result->status, 200);
        EXPECT_TRUE(result->get_header_value("Content-Type").starts_with("text/html"));
    }
}

TEST_F(WeatherServiceHttpTest, ControlledClock)
{
    // 1767225600 is midnight UTC at the start of 2026. Boulder is seven hours behind in winter, so
    // the observation is dated 17:00 on the last day of 2025.
    auto moved = client->Post("/__control/time", R"({"now": 1767225600})", "application/json");
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->status, 200);
    auto list = json::parse(client->Get(currentPath())->body);
    EXPECT_EQ(list[0]["LocalObservationDateTime"], "2025-12-31T17:00:00-07:00");
}

TEST_F(WeatherServiceHttpTest, ConcurrentClientsGetTheSameAnswers)
{
    const std::string auth = "?apikey=" + veldrin::test::serviceKey + "&metric=true&details=true";
    const std::vector<std::string> paths {
        currentPath(),
        "/forecasts/v1/hourly/24hour/" + boulder + auth,
        "/forecasts/v1/daily/5day/" + keyOf("Mumbai") + auth,
        // Days no other test asks for: the clients meet over sun and moon computed on first need.
        "/forecasts/v1/daily/45day/" + keyOf("Wellington") + auth,
        "/forecasts/v1/minute/1minute" + auth + "&q=51.5074,-0.1278",
        "/alerts/v1/" + keyOf("Tromso") + auth,
        "/tiles/l2radar/0950/5/6_12.png",
    };
    // One list per client, created before the threads start. Each thread appends to its own list
    // alone, so no lock is needed.
    std::vector<std::vector<std::string>> bodies(4);
    std::vector<std::thread> clients;
    // The index is captured by value, as the loop changes it while threads are already running.
    // The rest is captured by reference and stays alive until the joins below.
    for (std::size_t c = 0; c < bodies.size(); ++c)
        clients.emplace_back([&, c] {
            httplib::Client own("127.0.0.1", service->port());
            // With 7 paths, client 2 starts at path 2 and ends at path (6 + 2) % 7 = 1, so
            // different paths are asked for at the same moment.
            for (std::size_t i = 0; i < paths.size(); ++i) {
                // Each client goes through the paths in its own order.
                auto result = own.Get(paths[(i + c) % paths.size()]);
                // A failed request still adds an entry, which keeps each position in the list tied
                // to its path for the comparison.
                bodies[c].push_back(result && result->status == 200 ? result->body : "failed");
            }
        });
    for (auto& client : clients)
        client.join();
    // Client 0 takes the paths in their listed order, so bodies[0][k] is the answer for path k.
    // Entry i of client c belongs to path (i + c) % 7 and is compared with that one.
    for (std::size_t c = 0; c < bodies.size(); ++c)
        for (std::size_t i = 0; i < paths.size(); ++i)
            EXPECT_EQ(bodies[c][i], bodies[0][(i + c) % paths.size()]) << paths[(i + c) % paths.size()];
    // Clients that all failed would agree with each other, so the comparison alone can't notice it
    // for this path.
    EXPECT_NE(bodies[0][0], "failed");
}

// Whoever starts the service finds it by its first line alone: a line that cannot be written
// (nobody reads the pipe any more) ends the service with a message and status 1, never a silent
// death by SIGPIPE that leaves its starter guessing.
TEST(WeatherServiceStartTest, AURLLineNobodyCanReadEndsTheServiceSayingSo)
{
    int out[2], err[2];
    ASSERT_EQ(pipe(out), 0);
    ASSERT_EQ(pipe(err), 0);
    // With the reading end closed before the start, the child's first write to its standard output
    // meets a broken pipe.
    close(out[0]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries these actions out in the order they were added: the pipe ends must first
    // be copied onto standard output and error, and only then may the originals be closed.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    posix_spawn_file_actions_addclose(&actions, err[1]);
    std::vector<std::string> arguments { VELDRIN_WEATHER_SERVICE_EXE, "--port", "0", "--time", std::to_string(veldrin::test::serviceNow) };
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    // argv must end with a null pointer. Its other entries point into the strings of arguments,
    // which therefore must not change or go away before the spawn.
    argv.push_back(nullptr);
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    // As long as the test itself held this writing end open, the error pipe would not reach its
    // end after the child exits, and the reading loop below would be left waiting.
    close(err[1]);
    // posix_spawn returns the error number itself, with 0 for success.
    ASSERT_EQ(spawned, 0);
    std::string said;
    for (std::string line; !(line = veldrin::test::readLine(err[0], 60000)).empty();)
        said += line + "\n";
    close(err[0]);
    int status = 0;
    // A signal arriving in the test process can interrupt the wait, which is then simply repeated.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    // A child killed by a signal has no exit status, so this has to hold before the status is
    // read.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "; said: " << said;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(said.find("weather-service: cannot print the URL it listens on"), std::string::npos) << said;
}
