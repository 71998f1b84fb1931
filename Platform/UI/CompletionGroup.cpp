/*
 * Counts running members down and calls the completion once the group is sealed and the count is
 * zero. Sealing matters because an early member may stop before later ones have joined.
 */
#include "Platform/UI/CompletionGroup.h"

#include "Platform/Foundation/RunLoop.h"

namespace plat {

std::shared_ptr<CompletionGroup> CompletionGroup::create(std::function<void(bool)> completion)
{
    return std::shared_ptr<CompletionGroup>(new CompletionGroup(std::move(completion)));
}

std::function<void(bool)> CompletionGroup::join()
{
    ++m_pending;
    auto self = shared_from_this();
    // Copies of the returned function share this flag, so a repeated call cannot lower the count
    // twice.
    auto called = std::make_shared<bool>(false);
    return [self, called](bool finished) {
        if (*called)
            return;
        *called = true;
        self->memberStopped(finished);
    };
}

void CompletionGroup::seal()
{
    if (m_sealed)
        return;
    m_sealed = true;
    if (m_pending == 0) {
        // Nothing animated: still answer asynchronously, as callers expect of a completion.
        RunLoop::main().post([self = shared_from_this()] { self->completeIfDone(); });
    }
}

void CompletionGroup::memberStopped(bool finished)
{
    --m_pending;
    if (!finished)
        m_allFinished = false;
    completeIfDone();
}

void CompletionGroup::completeIfDone()
{
    if (m_completed || !m_sealed || m_pending > 0)
        return;
    // Set before the call, so a completion that re-enters the group cannot be run again.
    m_completed = true;
    if (auto completion = std::move(m_completion))
        completion(m_allFinished);
}

}
