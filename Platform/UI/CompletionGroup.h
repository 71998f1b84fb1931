#pragma once

#include <functional>
#include <memory>

namespace plat {

/// Joins the animations started together (one animation block, one transaction) into one
/// completion: called exactly once, after the group is sealed and every member has stopped, with
/// `finished` false when any member was removed before its end. A sealed group with no members
/// completes on the next run-loop pass.
class CompletionGroup : public std::enable_shared_from_this<CompletionGroup> {
public:
    static std::shared_ptr<CompletionGroup> create(std::function<void(bool finished)> completion);

    /// Counts one more member; call the answer exactly once when that member stops.
    std::function<void(bool finished)> join();
    /// No more members will join.
    void seal();
    bool hasCompleted() const { return m_completed; }

private:
    explicit CompletionGroup(std::function<void(bool)> completion)
        : m_completion(std::move(completion))
    {
    }
    void memberStopped(bool finished);
    void completeIfDone();

    std::function<void(bool)> m_completion;
    int m_pending { 0 };
    bool m_allFinished { true };
    bool m_sealed { false };
    bool m_completed { false };
};

}
