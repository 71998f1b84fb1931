#include "Platform/Foundation/StartupTrace.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>
#include <time.h>
#include <unistd.h>

namespace plat {

namespace {

// Seconds since boot, counting suspend: the clock the kernel dates a process's start on.
double secondsSinceBoot()
{
    timespec now {};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// When this process started, in seconds since boot: the 22nd field of /proc/self/stat, in clock
// ticks. None when it can't be read or makes no sense.
std::optional<double> processStartSinceBoot(double now)
{
    std::ifstream file("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(file)), {});
    // The command name may hold spaces and parentheses: the fields start after the last ')'.
    auto close = text.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    // The first field after the name is the 3rd; the start time is the 22nd.
    for (int index = 3; index <= 22; ++index) {
        if (!(fields >> field))
            return std::nullopt;
    }
    char* end = nullptr;
    unsigned long long ticks = std::strtoull(field.c_str(), &end, 10);
    long perSecond = ::sysconf(_SC_CLK_TCK);
    if (end == field.c_str() || *end || perSecond <= 0)
        return std::nullopt;
    double start = double(ticks) / double(perSecond);
    // A start in the future, or minutes ago, is not this process's start as we know it.
    if (start > now || now - start > 60)
        return std::nullopt;
    return start;
}

double traceOrigin = 0;
bool traceFinished = false;
std::vector<std::string> tracedSteps;
std::mutex traceMutex;

}

void StartupTrace::enable()
{
    if (isEnabled())
        return;
    double now = secondsSinceBoot();
    traceOrigin = processStartSinceBoot(now).value_or(now);
    s_enabled.store(true, std::memory_order_release);
}

void StartupTrace::record(const char* step, bool last)
{
    // Both clocks are read under the lock, so lines from several threads come in the order of
    // their times.
    std::lock_guard lock(traceMutex);
    double milliseconds = (secondsSinceBoot() - traceOrigin) * 1000;
    // The CPU the process has used since exec, all threads: unlike real time, it holds still when
    // other programs load the machine, so a step's cost can be read on a busy one.
    timespec cpu {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    double cpuMilliseconds = double(cpu.tv_sec) * 1e3 + double(cpu.tv_nsec) * 1e-6;
    if (traceFinished || std::find(tracedSteps.begin(), tracedSteps.end(), step) != tracedSteps.end())
        return;
    tracedSteps.emplace_back(step);
    traceFinished = last;
    std::fprintf(stderr, "startup: %5.0f ms (CPU %4.0f ms) %s\n", milliseconds, cpuMilliseconds, step);
}

}
