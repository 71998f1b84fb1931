// The weather-service executable against clients that don't play fair: slow heads, oversized
// bodies, a flood of distinct answers. Loopback only; each case ends within seconds.

#include "tests/tools/weather-service/ServiceExecutable.h"
#include "tests/tools/weather-service/ServiceTestSupport.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

namespace {

using veldrin::test::ServiceExecutable;

int portOf(const ServiceExecutable& process)
{
    const std::string prefix = "http://127.0.0.1:";
    return process.firstLine.starts_with(prefix) ? std::atoi(process.firstLine.c_str() + prefix.size()) : -1;
}

/// A blocking loopback connection to the port; -1 when refused.
int connectTo(int port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool sendAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        ssize_t sent = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

/// What the peer sends until it closes or `timeoutMs` passes without a byte.
std::string receiveUntilClosed(int fd, int timeoutMs)
{
    std::string received;
    char chunk[4096];
    for (;;) {
        pollfd p { fd, POLLIN, 0 };
        if (poll(&p, 1, timeoutMs) <= 0)
            return received;
        ssize_t got = recv(fd, chunk, sizeof chunk, 0);
        if (got <= 0)
            return received;
        received.append(chunk, static_cast<std::size_t>(got));
    }
}

/// The resident memory of a process, in MB, from /proc/PID/status.
long residentMB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmRSS:"))
            return std::atol(line.c_str() + 6) / 1024;
    return -1;
}

class WeatherServiceHostileTest : public veldrin::test::WeatherServiceTest {
protected:
    static std::unique_ptr<ServiceExecutable> startExecutable()
    {
        // Freed memory sits in the address sanitizer's quarantine (256 MB by default) before it
        // is reused; a small one lets resident memory show what the service really holds.
        std::string options = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
        std::string small = options + (options.empty() ? "" : ":") + "quarantine_size_mb=8";
        setenv("ASAN_OPTIONS", small.c_str(), 1);
        auto process = std::make_unique<ServiceExecutable>(
            std::vector<std::string> { "--port", "0", "--time", std::to_string(veldrin::test::serviceNow) });
        if (options.empty())
            unsetenv("ASAN_OPTIONS");
        else
            setenv("ASAN_OPTIONS", options.c_str(), 1);
        return process;
    }

    std::string auth() const { return "apikey=" + veldrin::test::serviceKey; }
};

}

TEST_F(WeatherServiceHostileTest, SlowHeadsNeitherStopOthersNorStayForever)
{
    auto process = startExecutable();
    int port = portOf(*process);
    ASSERT_GT(port, 0) << process->firstLine;
    const std::string boulder = keyOf("Boulder");
    const std::string current = "/currentconditions/v1/" + boulder + "?" + auth();

    // The first answer computes what later ones share; it may take longer than a second.
    {
        httplib::Client warm("127.0.0.1", port);
        warm.set_read_timeout(30, 0);
        auto result = warm.Get(current);
        ASSERT_TRUE(result);
    }
    std::vector<int> slow;
    for (int i = 0; i < 300; ++i) {
        int fd = connectTo(port);
        ASSERT_GE(fd, 0);
        sendAll(fd, "GET " + current + " HTTP/1.1\r\nHost: 127.0.0.1\r\n");
        slow.push_back(fd);
    }
    // One header line a second from each slow client; meanwhile a normal request is answered
    // within a second. (The first second goes to accepting them: a thread each, slow to start
    // under the sanitizers.)
    for (int second = 0; second < 3; ++second) {
        for (int fd : slow)
            sendAll(fd, "X-Trickle: " + std::to_string(second) + "\r\n");
        std::this_thread::sleep_for(std::chrono::seconds(1));
        if (second == 0)
            continue;
        httplib::Client normal("127.0.0.1", port);
        normal.set_connection_timeout(1, 0);
        normal.set_read_timeout(1, 0);
        normal.set_write_timeout(1, 0);
        auto result = normal.Get(current);
        ASSERT_TRUE(result) << "second " << second << ": " << httplib::to_string(result.error());
        EXPECT_EQ(result->status, 200);
    }
    // The head has a few seconds in all: by now every slow client was told so and closed.
    int closed = 0;
    for (int fd : slow) {
        std::string answer = receiveUntilClosed(fd, 3000);
        closed += answer.empty() || answer.starts_with("HTTP/1.1 408");
        close(fd);
    }
    EXPECT_EQ(closed, 300);
}

TEST_F(WeatherServiceHostileTest, OversizedBodiesAreRefusedUnread)
{
    auto process = startExecutable();
    int port = portOf(*process);
    ASSERT_GT(port, 0) << process->firstLine;
    for (std::string path : { "/batch", "/__control/scenario", "/collect" }) {
        SCOPED_TRACE(path);
        int fd = connectTo(port);
        ASSERT_GE(fd, 0);
        sendAll(fd, "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 52428800\r\n\r\n" + std::string(65536, 'a'));
        std::string answer = receiveUntilClosed(fd, 5000);
        close(fd);
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 413")) << answer.substr(0, 80);
    }
    // A batch of the size the app sends (20 hits of a few hundred bytes) is well inside the cap.
    httplib::Client client("127.0.0.1", port);
    std::string batch;
    for (int i = 0; i < 20; ++i)
        batch += "v=1&t=event&ec=Navigation&ea=tap&el=" + std::string(300, 'x') + "\n";
    auto posted = client.Post("/batch", batch, "text/plain");
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->status, 200);
}

TEST_F(WeatherServiceHostileTest, ResidentMemoryStaysBounded)
{
    auto process = startExecutable();
    int port = portOf(*process);
    ASSERT_GT(port, 0) << process->firstLine;
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(30, 0);
    const std::string boulder = keyOf("Boulder");
    const std::string hourly = "/forecasts/v1/hourly/240hour/" + boulder + "?" + auth() + "&details=true&metric=true";
    auto first = client.Get(hourly);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->status, 200);
    const long baseline = residentMB(process->pid);
    ASSERT_GT(baseline, 0);

    // Analytics batches just under the body cap, each of many small hits: kept, within a cap.
    std::string lines;
    while (lines.size() < 1000 * 1000)
        lines += "t=event&ea=" + std::to_string(lines.size()) + "\n";
    for (int i = 0; i < 10; ++i) {
        auto posted = client.Post("/batch", lines, "text/plain");
        ASSERT_TRUE(posted);
        ASSERT_EQ(posted->status, 200);
    }
    // Distinct large answers (about 300 kB each): each is cached, within a cap of bytes.
    std::size_t answered = 0;
    for (int i = 0; answered < 240u * 1024 * 1024; ++i) {
        auto result = client.Get(hourly + "&variant=" + std::to_string(i));
        ASSERT_TRUE(result);
        ASSERT_EQ(result->status, 200);
        answered += result->body.size();
    }
    const long grown = residentMB(process->pid) - baseline;
    EXPECT_LT(grown, 150) << "resident memory grew from " << baseline << " MB by " << grown << " MB";
    EXPECT_EQ(process->finish(), 0);
}
