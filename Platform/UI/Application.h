#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace plat {

class Application;

/// The text size the user picked, smallest to largest.
enum class ContentSizeCategory {
    ExtraSmall,
    Small,
    Medium,
    Large,
    ExtraLarge,
    ExtraExtraLarge,
    ExtraExtraExtraLarge,
    AccessibilityMedium,
    AccessibilityLarge,
    AccessibilityExtraLarge,
    AccessibilityExtraExtraLarge,
    AccessibilityExtraExtraExtraLarge,
};

/// The phone's name of a category ("UICTContentSizeCategoryL").
const char* contentSizeCategoryName(ContentSizeCategory);

/// What the application tells the app: launch, life-cycle changes, incoming URLs, memory
/// pressure. Every method is optional.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool didFinishLaunching(Application&) { return true; }
    virtual void didBecomeActive(Application&) { }
    virtual void willResignActive(Application&) { }
    virtual void didEnterBackground(Application&) { }
    virtual void willEnterForeground(Application&) { }
    virtual void willTerminate(Application&) { }
    virtual void didReceiveMemoryWarning(Application&) { }
    /// The Escape key, when nothing the platform shows lies on top (`Application::performEscape`):
    /// closes the topmost of the app's own layers, one a call, and answers whether one was open,
    /// even one that stays because only its own choice closes it.
    virtual bool accessibilityPerformEscape(Application&) { return false; }
    /// An incoming URL; answers whether it was handled.
    virtual bool openURL(Application&, const std::string& url, const std::string& sourceApplication)
    {
        (void)url;
        (void)sourceApplication;
        return false;
    }
};

/// The running app: its life-cycle state, which the presenters and scripts drive (`background`,
/// `foreground`), with the delegate call and the notification for each step, in the phone's order;
/// incoming and outgoing URLs; the badge, the network-activity flag and the text size.
///
/// Notifications go to the default notification center with the application as the object.
/// Main thread only.
class Application {
public:
    enum class State { NotRunning, Active, Inactive, Background };

    static constexpr const char* DidFinishLaunchingNotification = "UIApplicationDidFinishLaunchingNotification";
    static constexpr const char* DidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
    static constexpr const char* WillResignActiveNotification = "UIApplicationWillResignActiveNotification";
    static constexpr const char* DidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
    static constexpr const char* WillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
    static constexpr const char* WillTerminateNotification = "UIApplicationWillTerminateNotification";
    static constexpr const char* DidReceiveMemoryWarningNotification = "UIApplicationDidReceiveMemoryWarningNotification";
    /// User info: "UIContentSizeCategoryNewValueKey" (std::string, the category's name).
    static constexpr const char* ContentSizeCategoryDidChangeNotification = "UIContentSizeCategoryDidChangeNotification";
    static constexpr const char* ContentSizeCategoryNewValueKey = "UIContentSizeCategoryNewValueKey";

    static Application& shared();

    const std::shared_ptr<ApplicationDelegate>& delegate() const { return m_delegate; }
    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { m_delegate = std::move(delegate); }
    State state() const { return m_state; }

    // Life cycle, driven by the presenters and scripts.
    /// Finishes launching and becomes active.
    void launch();
    /// Resigns active, then enters the background.
    void enterBackground();
    /// Enters the foreground, then becomes active.
    void enterForeground();
    void resignActive();
    void becomeActive();
    void terminate();
    void simulateMemoryWarning();
    /// The Escape key: closes the topmost layer open over the app, one a call, as a tap outside it
    /// or its own close or cancel would, and answers false when nothing was open (the window's
    /// Escape then quits). From the top: the newest alert, by its cancel button (one without waits
    /// for its choice); the form sheet, when a tap on its background dismisses it; the controller
    /// presented over the key window's root, the topmost (`ViewController::accessibilityPerformEscape`);
    /// the root itself (an open drawer); then the delegate's own layers. Whatever lies on top
    /// takes the key even when it stays, so nothing beneath closes instead.
    bool performEscape();
    /// Ends the app before its process exits, in a defined order, while every static object the
    /// app and the platform use is still there: first every platform worker thread is stopped
    /// (`WorkerThread::stopAll`: the pool runs what was queued, transfers in flight end as
    /// cancelled, caches write out what is queued, the log drains), so that no thread is left to
    /// read what goes next; then the delegate, and with it the app's object graph, is let go on
    /// this thread. For the end of an executable's main(), after its run: no worker thread starts
    /// again. Answers false, after saying so on stderr, when some worker thread did not end; the
    /// app is then left as it is, since that thread may still use it.
    bool shutDown();

    /// An incoming URL for the delegate (the `--open-url` option, the `open-url` command, a
    /// widget); answers what the delegate answered.
    bool handleIncomingURL(const std::string& url, const std::string& sourceApplication = {});
    /// Opens a URL outside the app: recorded (`openedURLs`), answered true for well-formed URLs.
    bool openURL(const std::string& url);
    bool canOpenURL(const std::string& url) const;
    const std::vector<std::string>& openedURLs() const { return m_openedURLs; }

    long applicationIconBadgeNumber() const { return m_badge; }
    void setApplicationIconBadgeNumber(long badge) { m_badge = badge; }
    bool isNetworkActivityIndicatorVisible() const { return m_networkActivity; }
    void setNetworkActivityIndicatorVisible(bool visible) { m_networkActivity = visible; }

    ContentSizeCategory preferredContentSizeCategory() const { return m_contentSize; }
    /// Changes the text size and posts the change notification when it differs.
    void setPreferredContentSizeCategory(ContentSizeCategory);

    bool isStatusBarHidden() const { return m_statusBarHidden; }
    void setStatusBarHidden(bool hidden) { m_statusBarHidden = hidden; }
    int statusBarStyle() const { return m_statusBarStyle; }
    void setStatusBarStyle(int style) { m_statusBarStyle = style; }
    /// Interface orientation 1–4 (1 portrait, 2 upside down, 3 landscape right, 4 landscape left:
    /// the home button on the right, or on the left).
    int statusBarOrientation() const { return m_orientation; }
    void setStatusBarOrientation(int orientation) { m_orientation = orientation; }
    static constexpr double statusBarHeight = 20;
    /// Turns the interface (a tablet turned by the user): the root controllers of the visible
    /// windows, their children and what they present hear will-rotate, will-animate-rotation
    /// (0.4 s) and did-rotate, in that order. Nothing happens when the orientation is the same,
    /// or when the key window's root controller does not support it.
    void rotateToInterfaceOrientation(int orientation);

    /// The audio session category the app asked for ("ambient"); recorded only.
    const std::string& audioSessionCategory() const { return m_audioCategory; }
    void setAudioSessionCategory(std::string category) { m_audioCategory = std::move(category); }

    /// Back to a fresh, not-running application (for tests).
    void resetForTesting();

private:
    Application() = default;
    void post(const char* name, std::map<std::string, std::string> info = {});

    std::shared_ptr<ApplicationDelegate> m_delegate;
    State m_state { State::NotRunning };
    std::vector<std::string> m_openedURLs;
    long m_badge { 0 };
    bool m_networkActivity { false };
    ContentSizeCategory m_contentSize { ContentSizeCategory::Large };
    bool m_statusBarHidden { false };
    int m_statusBarStyle { 0 };
    int m_orientation { 1 };
    std::string m_audioCategory;
};

}
