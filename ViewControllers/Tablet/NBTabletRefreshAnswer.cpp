/*
 * Turns the end of a fetch into one message to the refresh delegate, either a failure or a finish
 * with its status, and settles the pending ask on the way.
 */
#include "ViewControllers/Tablet/NBTabletRefreshAnswer.h"

#include "NBKit/Refresh/NBRefreshableHelper.h"

void NBTabletRefreshAnswer::answer(NBRefreshable& screen, const NBServiceList& services, const std::optional<plat::Error>& error)
{
    // Cleared before the delegate is called, so a new ask made during that call stays owed.
    m_owed = false;
    auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    const auto status = NBRefreshableHelper::statusForServices(services, error);
    if (status == NBRefreshStatus::Failed)
        delegate->refreshableDidFailRefreshing(screen, NBRefreshableHelper::failureForServices(services, error));
    else
        delegate->refreshableDidFinishRefreshing(screen, static_cast<int>(status));
}

void NBTabletRefreshAnswer::answerNothingNew(NBRefreshable& screen)
{
    if (m_owed)
        answer(screen, {});
}
