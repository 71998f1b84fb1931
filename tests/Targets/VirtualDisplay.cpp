/*
 * Runs an X server as a child process and points DISPLAY at it. The constructor blocks until the
 * server writes its display number into a pipe or the pipe closes, and sets DISPLAY only once it
 * has a number. The destructor stops the child and reaps it.
 */
#include "tests/Targets/VirtualDisplay.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

extern char** environ;

namespace veldrin::test {

VirtualDisplay::VirtualDisplay()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both pipe ends are close-on-exec; the copy at 3 is the one the server keeps.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string screen = "640x1200x24";
    const char* argv[] = { Server, "-displayfd", "3", "-screen", "0", screen.c_str(), "-nolisten", "tcp", nullptr };
    if (posix_spawn(&m_pid, Server, &actions, nullptr, const_cast<char**>(argv), environ) != 0)
        m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string number;
    char c;
    // Our write end is closed by now, so a server that exits early gives end of file, not an
    // endless wait.
    while (m_pid > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(fds[0]);
    if (number.empty())
        return;
    if (const char* before = std::getenv("DISPLAY"))
        m_displayBefore = before;
    ::setenv("DISPLAY", (":" + number).c_str(), 1);
    m_running = true;
}

VirtualDisplay::~VirtualDisplay()
{
    if (m_displayBefore)
        ::setenv("DISPLAY", m_displayBefore->c_str(), 1);
    else
        ::unsetenv("DISPLAY");
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
}

}
