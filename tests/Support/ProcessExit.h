#pragma once

#include "Platform/Foundation/Date.h"

namespace veldrin::test {

/// The end of a test process, shared by every test binary's main(): stops the platform's worker
/// threads (the pool finishes what it was given, transfers in flight end, caches write out what is
/// queued, the log is written), then runs the leak check, so the check never meets a thread that
/// is starting, busy or exiting (it once deadlocked against one). Returns `status`, or 1 after
/// saying so when a worker thread did not end within `workerStopTimeout` seconds (the leak check
/// is then skipped rather than risked). A leak found ends the process with the sanitizer's status.
int finishTestProcess(int status, plat::TimeInterval workerStopTimeout = 60);

}
