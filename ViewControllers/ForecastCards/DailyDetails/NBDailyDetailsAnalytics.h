#pragma once

namespace plat {
class ViewController;
}

/// What the daily-details pages tell the app's analytics: a page's screen view when the user
/// settles on another day ("Daily Details Overlay Day", with the page's selected item). The pager's
/// own screen view ("Daily Details Overlay") is the presenter's listener's, as every overlay's is.
/// The composition root hands one in; without one nothing is sent. Main thread only.
class NBDailyDetailsAnalytics {
public:
    virtual ~NBDailyDetailsAnalytics() = default;
    virtual void captureScreenViewForViewController(const plat::ViewController& viewController) = 0;
};
