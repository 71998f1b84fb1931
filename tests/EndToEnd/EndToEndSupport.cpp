/*
 * Runs the end-to-end tests against one weather-service child process and points the data layer at
 * it. The first call of shared() spawns the child with a pipe on its stdout and takes the address
 * from the first line it prints; connectToWeatherService makes that address the base URL. The
 * process outlives each test, so failure rules set by one test must not reach the next, and both
 * SetUp and TearDown clear them.
 */
#include "tests/EndToEnd/EndToEndSupport.h"

#include "Platform/Net/HTTPTransport.h"

#include <httplib.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace veldrin::test {

namespace {

std::string& failureText()
{
    static std::string text;
    return text;
}

/// Reads one line from `fd`, waiting at most `timeoutMs` in all (the gazetteer takes a moment to
/// load); empty on timeout or end of file.
std::string readLine(int fd, int timeoutMs)
{
    // Bytes are read one at a time so that nothing after the newline is taken from the pipe. A
    // line cut off by end of file is dropped, so the caller gets a whole line or an empty one.
    std::string line;
    while (true) {
        pollfd p { fd, POLLIN, 0 };
        int ready = poll(&p, 1, timeoutMs);
        if (ready <= 0)
            return {};
        char c = 0;
        ssize_t n = read(fd, &c, 1);
        if (n <= 0)
            return {};
        if (c == '\n')
            return line;
        line += c;
    }
}

}

WeatherServiceProcess* WeatherServiceProcess::shared()
{
    // The static's initialiser runs once, so a failed start is remembered as null and is not tried
    // again by later tests.
    static std::unique_ptr<WeatherServiceProcess> process = []() -> std::unique_ptr<WeatherServiceProcess> {
        int fds[2];
        if (pipe(fds) != 0) {
            failureText() = "pipe failed";
            return nullptr;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        std::string exe = VELDRIN_WEATHER_SERVICE_EXE;
        std::string seed = std::to_string(Seed);
        std::string now = std::to_string(Now);
        const char* argv[] = { exe.c_str(), "--port", "0", "--seed", seed.c_str(), "--time", now.c_str(), nullptr };
        pid_t pid = -1;
        int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent must give up its copy of the write end, or readLine would see no end of file
        // when the child exits before printing.
        close(fds[1]);
        if (spawned != 0) {
            close(fds[0]);
            failureText() = "cannot start " + exe;
            return nullptr;
        }
        auto result = std::unique_ptr<WeatherServiceProcess>(new WeatherServiceProcess());
        result->m_pid = pid;
        std::string line = readLine(fds[0], 60000);
        close(fds[0]);
        const std::string prefix = "http://127.0.0.1:";
        if (!line.starts_with(prefix)) {
            failureText() = exe + " printed no address (\"" + line + "\")";
            return nullptr; // the destructor stops the process
        }
        result->m_url = line;
        result->m_port = std::atoi(line.c_str() + prefix.size());
        return result;
    }();
    return process.get();
}

const std::string& WeatherServiceProcess::failure() { return failureText(); }

WeatherServiceProcess::~WeatherServiceProcess()
{
    // kill() takes 0 or a negative number as a whole group of processes, so an object that never
    // got a child must stop here.
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    int status = 0;
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) { }
}

bool WeatherServiceProcess::injectFailure(const std::string& ruleJSON)
{
    httplib::Client client("127.0.0.1", m_port);
    auto answer = client.Post("/__control/failures", ruleJSON, "application/json");
    return answer && answer->status == 200;
}

bool WeatherServiceProcess::clearFailures()
{
    httplib::Client client("127.0.0.1", m_port);
    auto answer = client.Delete("/__control/failures");
    return answer && answer->status == 200;
}

void connectToWeatherService(std::shared_ptr<plat::ManualClock>& clock)
{
    clock = plat::ManualClock::create(plat::Date::fromTimeIntervalSince1970(WeatherServiceProcess::Now));
    plat::RunLoop::main().setClock(clock);
    auto* process = WeatherServiceProcess::shared();
    if (!process)
        GTEST_FAIL() << "weather-service did not start: " << WeatherServiceProcess::failure();
    ASSERT_TRUE(process->clearFailures());
    NBServiceSettings::setBaseURL(process->url());
    NBServiceSettings::setAPIKey(std::nullopt);
}

void EndToEndTest::SetUp()
{
    ResultCacheTest::SetUp();
    connectToWeatherService(clock);
}

void EndToEndTest::TearDown()
{
    // GoogleTest runs TearDown even after a fatal failure in SetUp, so the process can be null
    // here.
    if (auto* process = WeatherServiceProcess::shared()) {
        EXPECT_TRUE(process->clearFailures());
    }
    // The manager has to be idle before the transport and base URL are reset below, or a request
    // still running would lose them midway.
    EXPECT_TRUE(runUntil([&] { return manager()->numberOfExecutingRequests() == 0 && manager()->numberOfConnectionIDs() == 0; }, 30.0))
        << "executing " << manager()->numberOfExecutingRequests();
    plat::HTTPTransport::setShared(nullptr);
    NBServiceSettings::setBaseURL(std::nullopt);
    NBServiceSettings::setAPIKey(std::nullopt);
    ResultCacheTest::TearDown();
}

}
