#pragma once

#include <string>
#include <vector>

namespace veldrin::test {

/// How a program run by `runChild` ended.
struct ChildResult {
    bool timedOut { false }; // killed at the deadline
    int exitStatus { -1 }; // -1 when it didn't exit normally
    int signal { 0 }; // the signal that ended it, if one did
    std::string output; // standard output and standard error, interleaved
    double seconds { 0 }; // wall time until it ended
};

/// Runs a program (the first argument is its path) to its end, at most `timeoutSeconds` of wall
/// time, after which it is killed.
ChildResult runChild(const std::vector<std::string>& arguments, double timeoutSeconds);

}
