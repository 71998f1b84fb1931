#pragma once

namespace plat {
class ViewController;
}

/// What the minute overlay tells the app's analytics: a touch on the wheel and the screen view of
/// the page in view. The composition root hands one in; without one nothing is sent. Main thread only.
class NBPrecipioAnalytics {
public:
    virtual ~NBPrecipioAnalytics() = default;
    virtual void precipioCircleTapped() = 0;
    virtual void captureScreenViewForViewController(const plat::ViewController& viewController) = 0;
};
