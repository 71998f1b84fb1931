/*
 * Passes a strip's scroll events to a fixed list of listeners, checking each listener's call bits
 * first and skipping null entries. The scroll direction is dropped on the way.
 */
#include "AppShell/Strips/NBScrollListenerController.h"

std::shared_ptr<NBScrollListenerController> NBScrollListenerController::create(Listeners scrollListenerDelegates)
{
    return std::make_shared<NBScrollListenerController>(std::move(scrollListenerDelegates));
}

NBScrollListenerController::NBScrollListenerController(Listeners scrollListenerDelegates)
    : m_scrollListeners(std::move(scrollListenerDelegates))
{
}

void NBScrollListenerController::didScrollToContentOffset(NBStripViewController& strip, plat::Point offset, NBStripScrollDirection)
{
    // The loop runs over a copy, so the list and its strong references last for the whole pass,
    // whatever a listener does.
    for (auto& listener : Listeners(m_scrollListeners)) {
        if (listener && (listener->implementedCalls() & NBScrollListenerControllerDelegate::DragTo))
            listener->heardStripViewControllerDragTo(*this, strip, offset);
    }
}

void NBScrollListenerController::didEndDraggingAt(NBStripViewController& strip, plat::Point offset, bool willDecelerate)
{
    // A drag released with speed left ends here silently; listeners hear only the later call that
    // has willDecelerate false.
    if (willDecelerate)
        return;
    for (auto& listener : Listeners(m_scrollListeners)) {
        if (listener && (listener->implementedCalls() & NBScrollListenerControllerDelegate::EndDraggingAt))
            listener->heardStripViewControllerEndDraggingAt(*this, strip, offset);
    }
}
