#pragma once

#include <memory>

class NBStripViewController;
namespace plat {
class ViewController;
}

/// The ad scheduler as the shell sees it: a new banner ad for the moment's minute-precipitation
/// revenue-share type and the screen on display (none: no screen). The scheduler's throttle
/// decides whether a request goes out. The scheduler lives above the shell. Main thread only.
class NBAdRequesting {
public:
    /// Revenue-share types.
    static constexpr int NoPrecipioCallToAction = 1;
    static constexpr int PrecipioDryCallToAction = 2;
    static constexpr int PrecipioWetCallToAction = 3;
    static constexpr int PrecipioOverlayShown = 6;

    virtual ~NBAdRequesting() = default;
    virtual void getNewAdWithPrecipioRevenueShareType(int type, const std::shared_ptr<plat::ViewController>& onScreenViewController) = 0;
};

/// The revenue-share type of a location page, from the strip of its cards (1, 2 or 3).
class NBPrecipioRevenueSharing {
public:
    virtual ~NBPrecipioRevenueSharing() = default;
    virtual int determinePrecipioRevenueSharingType(NBStripViewController& cardStrip) = 0;
};
