#pragma once

/// The refresh coordinator as the cloud-sync controller sees it: asked to redraw every screen
/// from its stored data after new unit settings arrived. The refresh coordinator implements it.
class NBRefreshReloading {
public:
    virtual ~NBRefreshReloading() = default;
    virtual void initiateReloadFromCacheForAllRefreshablesWithAnimation(bool animated) = 0;
};
