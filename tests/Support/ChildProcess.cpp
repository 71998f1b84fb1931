/*
 * Runs a program with its output captured through a pipe, bounded by a deadline. The parent reads
 * until end of output or the deadline, then reaps the child and turns its wait status into the
 * result. Reading comes before reaping, so a child that writes more than the pipe holds doesn't
 * block forever.
 */
#include "tests/Support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

extern char** environ;

namespace veldrin::test {

ChildResult runChild(const std::vector<std::string>& arguments, double timeoutSeconds)
{
    using Clock = std::chrono::steady_clock;
    ChildResult result;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both descriptors share one pipe, which keeps the output interleaved. The duplicates lack the
    // close-on-exec flag, so they survive into the program while the original ends close.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    auto started = Clock::now();
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        result.output = "could not start " + arguments.front();
        return result;
    }

    auto deadline = started + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeoutSeconds));
    char buffer[4096];
    for (;;) {
        // Truncated to whole milliseconds: with 0.4 ms left this is 0 and counts as expired.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            result.timedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        pollfd pending { .fd = fds[0], .events = POLLIN };
        // A poll timeout or an interrupting signal goes back to the deadline check, which alone
        // decides on the kill.
        if (::poll(&pending, 1, static_cast<int>(left)) <= 0)
            continue;
        auto count = ::read(fds[0], buffer, sizeof buffer);
        if (count <= 0)
            break; // end of output: the program (and whatever inherited the pipe) is done
        result.output.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    // A child killed at the deadline normally lands in the signal branch, leaving `exitStatus` at
    // -1.
    if (WIFEXITED(status))
        result.exitStatus = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    return result;
}

}
