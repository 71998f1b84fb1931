#pragma once

#include <atomic>

namespace plat {

/// The steps of a start-up, as they happen: when the trace is on (`veldrin --trace-startup`), each
/// mark prints one line on stderr, "startup: <ms> ms (CPU <ms> ms) <step>": the milliseconds
/// counted from the process's start as the kernel tells it (/proc/self/stat, in its 10 ms ticks,
/// so a step may look up to 10 ms later than it was), or from the moment the trace was switched on
/// when that can't be read; and the CPU time all the process's threads have used so far. A step
/// prints once, the first time it is marked, so a mark may sit on a path that runs again (every
/// page, every frame); the trace ends with `finish`, the first frame on screen, and marks after it
/// print nothing.
///
/// Off (the default) a mark costs one load of a flag: it may sit on any path. The times are real
/// time, never the run loop's clock: a start-up on a manual clock still takes real milliseconds.
/// Marks may come from any thread; a line is printed whole.
class StartupTrace {
public:
    /// Switches the trace on and takes its origin; the first call counts.
    static void enable();
    static bool isEnabled() { return s_enabled.load(std::memory_order_relaxed); }

    /// A step done. `step` says what is ready ("container opened"), in a few words; the same words
    /// a second time print nothing.
    static void mark(const char* step)
    {
        if (isEnabled())
            record(step, false);
    }
    /// The last step, the first frame drawn: it is printed and the trace ends.
    static void finish(const char* step)
    {
        if (isEnabled())
            record(step, true);
    }

private:
    static void record(const char* step, bool last);

    static inline std::atomic<bool> s_enabled { false };
};

}
