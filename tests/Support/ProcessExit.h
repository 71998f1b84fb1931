#pragma once

#include "Platform/Foundation/Date.h"

#include <functional>

namespace veldrin::test {

/// The end of a test process, shared by every test binary's main(): stops the platform's worker
/// threads (the pool finishes what it was given, transfers in flight end, caches write out what is
/// queued, the log is written), then runs the leak check, so the check never meets a thread that
/// is starting, busy or exiting (it once deadlocked against one). Returns `status`, or 1 after
/// saying so when a worker thread did not end within `workerStopTimeout` seconds (the leak check
/// is then skipped rather than risked). A leak found ends the process with the sanitizer's status.
/// `workersStopped`, when given, runs once the workers are stopped (or given up on) and before the
/// leak check, which may end the process: where the process's scratch folder goes, so no writer
/// brings it back and a leak does not keep it.
int finishTestProcess(int status, plat::TimeInterval workerStopTimeout = 60, const std::function<void()>& workersStopped = {});

}
