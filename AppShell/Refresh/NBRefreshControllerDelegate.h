#pragma once

#include "AppShell/Refresh/NBRefreshable.h"

#include <optional>
#include <string>

class NBRefreshController;

/// What the user sees of refreshing, decided for the refresh coordinator: which refreshables are
/// on screen, when the pull-to-refresh control shows, and what a finished refresh means (paging
/// unlocked, the cached-data warning). The coordinator holds it weakly; main thread only.
class NBRefreshControllerDelegate {
public:
    virtual ~NBRefreshControllerDelegate() = default;

    /// Every refreshable on screen, asked at every start.
    virtual NBRefreshableList refreshablesForRefreshController(NBRefreshController& controller) = 0;
    /// A refresh of one key has started (and, for an animated reload of everything, the active
    /// location's key).
    virtual void refreshControllerDidInitiateRefreshForRefreshKey(NBRefreshController& controller, const std::string& refreshKey) = 0;
    /// No refreshable of the key is outstanding any more; `success` when none reported a failure.
    virtual void refreshControllerDidFinishRefreshForRefreshKey(NBRefreshController& controller, const std::string& refreshKey, bool success) = 0;
    /// True when the delegate reveals the control, whose reveal then starts the refresh itself.
    virtual bool refreshControllerDidRequestRevealingRefreshControlWithRefreshKey(NBRefreshController& controller,
        const std::optional<std::string>& refreshKey)
        = 0;
};
