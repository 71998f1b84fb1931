#pragma once

namespace plat {
class ViewController;
}

/// What the daily details tell the app's analytics: the screen view of the pager when it is
/// shown ("Daily Details Overlay") and of a page when the user settles on another day ("Daily
/// Details Overlay Day", with the page's selected item). The composition root hands one in;
/// without one nothing is sent. Main thread only.
class NBDailyDetailsAnalytics {
public:
    virtual ~NBDailyDetailsAnalytics() = default;
    virtual void captureScreenViewForViewController(const plat::ViewController& viewController) = 0;
};
