#pragma once

/// The debug controller as the side menu sees it: whether its hidden debug section may show, and
/// the developer actions behind that section's rows. Main thread only.
class NBDebugEnabling {
public:
    virtual ~NBDebugEnabling() = default;
    virtual bool isEnabled() const = 0;

    virtual void toggleCycleThroughAnimationMode() = 0;
    virtual void deleteCachedData() = 0;
    virtual void invalidateCachedData() = 0;
    virtual void viewFirstLaunchOnNextLaunch() = 0;
    virtual void changeCurrentGeoLocation() = 0;
    virtual void createSamplingOfLocations() = 0;
    virtual void changeAutoRefreshInterval() = 0;
    virtual void refreshLocations() = 0;
};
