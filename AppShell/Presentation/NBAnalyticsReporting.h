#pragma once

namespace plat {
class ViewController;
}

/// What the app shell and its screens tell the app's usage analytics: screen views, the launch's
/// dimensions and the button presses that matter. The one tracker behind it lives above the shell;
/// the shell, the menu and the first-launch flow only ever hold this interface, and hold none in
/// tests that do not look at analytics. Main thread only.
class NBAnalyticsReporting {
public:
    virtual ~NBAnalyticsReporting() = default;

    /// One screen view, named after the view controller (some screens add their state to the name).
    virtual void captureScreenViewForViewController(const plat::ViewController& viewController) = 0;

    /// The dimensions that travel with every later hit of the process; called once at start-up,
    /// after the first-launch date is stored and the locations controller exists.
    virtual void setupDefaults() = 0;

    /// After the location bar has flipped the stored list visibility.
    virtual void locationListVisibilityChanged() = 0;
    /// The first-launch flow's tour finished at this page.
    virtual void skippedFirstLaunchTutorialAtPage(int page) = 0;
    virtual void affiliateBrandingTapped() = 0;
    virtual void contactSupportPressed() = 0;
    virtual void rateAppTapped() = 0;
    virtual void tourTapped() = 0;
    virtual void shareTapped() = 0;
};
