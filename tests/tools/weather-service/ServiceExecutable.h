#pragma once

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace veldrin::test {

/// Reads the first line the process writes, waiting at most `timeoutMs`; empty on timeout or end.
inline std::string readLine(int fd, int timeoutMs)
{
    std::string line;
    while (true) {
        pollfd p { fd, POLLIN, 0 };
        if (poll(&p, 1, timeoutMs) <= 0)
            return line;
        char c = 0;
        if (read(fd, &c, 1) <= 0 || c == '\n')
            return line;
        line += c;
    }
}

/// The weather-service executable with the given arguments: its first line of output (the address
/// it listens on, or the reason it stopped) and its exit status once it ends or is stopped.
struct ServiceExecutable {
    pid_t pid { -1 };
    std::string firstLine;

    explicit ServiceExecutable(std::vector<std::string> arguments)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        arguments.insert(arguments.begin(), VELDRIN_WEATHER_SERVICE_EXE);
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        firstLine = readLine(fds[0], 60000);
        close(fds[0]);
    }

    /// Stops the process when it still runs; its exit status.
    int finish()
    {
        if (pid <= 0)
            return -1;
        kill(pid, SIGTERM);
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    ~ServiceExecutable() { finish(); }
};

}
