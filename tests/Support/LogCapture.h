#pragma once

#include "Platform/Foundation/Log.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrin::test {

/// Keeps what the process log writes while it lives, for a test to read back.
///
/// The log hands warnings, info and debug lines to its listener on its writer thread, some time
/// after the call, and errors on whichever thread logged them. So the lines are kept under a lock,
/// and every read first waits for the log to write out what is queued: a line logged before the
/// read is always there. Lines queued before the capture began are written out first and not
/// kept. On destruction it waits for the queue again, removes its listener and puts the previous
/// threshold back; a late call on another thread finds the kept lines still alive.
///
/// The log has one listener: one capture at a time.
class LogCapture {
public:
    /// Lowers (or raises) the log's threshold to `threshold` while the capture lives, when given.
    explicit LogCapture(std::optional<plat::log::Level> threshold = std::nullopt);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// The texts written at `atLeast` or above since the capture began or was last cleared, in
    /// the order they were written.
    std::vector<std::string> lines(plat::log::Level atLeast = plat::log::Level::Debug) const;
    /// How many of those hold `part`.
    std::size_t count(std::string_view part, plat::log::Level atLeast = plat::log::Level::Debug) const;
    /// Forgets what was kept so far (after the queue is written out).
    void clear();

private:
    struct Kept;
    std::shared_ptr<Kept> m_kept;
    plat::log::Level m_previousThreshold;
};

}
