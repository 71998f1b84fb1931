#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

namespace veldrin::test {

/// An X server of its own (Debian's Xvfb) for the windowed runs, named in DISPLAY while it lives;
/// its screen is 640 × 1200, room for a phone's window.
class VirtualDisplay {
public:
    static constexpr const char* Server = "/usr/bin/Xvfb";

    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool isRunning() const { return m_running; }

private:
    pid_t m_pid { -1 };
    bool m_running { false };
    std::optional<std::string> m_displayBefore;
};

}
