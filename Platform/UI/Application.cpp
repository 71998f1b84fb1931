/*
 * Moves the app through its life-cycle states and reports each step twice: first to the delegate
 * by a direct call, then to observers through the default notification center. Every transition
 * checks the state it starts from, so a repeated or out-of-order call does nothing. The larger
 * steps are built from the smaller ones: launching and entering the foreground end in
 * `becomeActive`, entering the background begins with `resignActive`. The new state is set before
 * the delegate hears of it, except when terminating, where it changes last.
 */
#include "Platform/UI/Application.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/WorkerThread.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/FormSheetController.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"

#include <cstdio>
#include <functional>

namespace plat {

const char* contentSizeCategoryName(ContentSizeCategory category)
{
    switch (category) {
    case ContentSizeCategory::ExtraSmall: return "UICTContentSizeCategoryXS";
    case ContentSizeCategory::Small: return "UICTContentSizeCategoryS";
    case ContentSizeCategory::Medium: return "UICTContentSizeCategoryM";
    case ContentSizeCategory::Large: return "UICTContentSizeCategoryL";
    case ContentSizeCategory::ExtraLarge: return "UICTContentSizeCategoryXL";
    case ContentSizeCategory::ExtraExtraLarge: return "UICTContentSizeCategoryXXL";
    case ContentSizeCategory::ExtraExtraExtraLarge: return "UICTContentSizeCategoryXXXL";
    case ContentSizeCategory::AccessibilityMedium: return "UICTContentSizeCategoryAccessibilityM";
    case ContentSizeCategory::AccessibilityLarge: return "UICTContentSizeCategoryAccessibilityL";
    case ContentSizeCategory::AccessibilityExtraLarge: return "UICTContentSizeCategoryAccessibilityXL";
    case ContentSizeCategory::AccessibilityExtraExtraLarge: return "UICTContentSizeCategoryAccessibilityXXL";
    case ContentSizeCategory::AccessibilityExtraExtraExtraLarge: return "UICTContentSizeCategoryAccessibilityXXXL";
    }
    // Reached only by a value outside the enumerators, which is then named like Large, the size
    // the application starts with.
    return "UICTContentSizeCategoryL";
}

Application& Application::shared()
{
    // Built on the first call and destroyed only with the other statics, which is why `shutDown`
    // lets the delegate go earlier.
    static Application application;
    return application;
}

void Application::post(const char* name, std::map<std::string, std::string> info)
{
    UserInfo userInfo;
    for (auto& [key, value] : info)
        userInfo[key] = value;
    NotificationCenter::defaultCenter().post(name, this, std::move(userInfo));
}

void Application::launch()
{
    if (m_state != State::NotRunning)
        return;
    m_state = State::Inactive;
    // The local copy keeps the delegate alive through its own call, even if it calls `setDelegate`
    // meanwhile. The other steps do the same.
    auto delegate = m_delegate;
    if (delegate)
        delegate->didFinishLaunching(*this);
    post(DidFinishLaunchingNotification);
    // If the delegate or an observer has already made the app active, the state check there
    // returns and nothing is announced twice.
    becomeActive();
}

void Application::becomeActive()
{
    if (m_state != State::Inactive)
        return;
    m_state = State::Active;
    auto delegate = m_delegate;
    if (delegate)
        delegate->didBecomeActive(*this);
    post(DidBecomeActiveNotification);
}

void Application::resignActive()
{
    if (m_state != State::Active)
        return;
    m_state = State::Inactive;
    auto delegate = m_delegate;
    if (delegate)
        delegate->willResignActive(*this);
    post(WillResignActiveNotification);
}

void Application::enterBackground()
{
    // Steps an active app down to Inactive and does nothing in the other states. The check after
    // it then stops an app that is not running, is already in the background, or was made active
    // again by a callback.
    resignActive();
    if (m_state != State::Inactive)
        return;
    m_state = State::Background;
    auto delegate = m_delegate;
    if (delegate)
        delegate->didEnterBackground(*this);
    post(DidEnterBackgroundNotification);
}

void Application::enterForeground()
{
    if (m_state != State::Background)
        return;
    m_state = State::Inactive;
    auto delegate = m_delegate;
    if (delegate)
        delegate->willEnterForeground(*this);
    post(WillEnterForegroundNotification);
    becomeActive();
}

void Application::terminate()
{
    if (m_state == State::NotRunning)
        return;
    // An app in the background has already resigned, so it goes straight to the termination call.
    if (m_state == State::Active)
        resignActive();
    auto delegate = m_delegate;
    if (delegate)
        delegate->willTerminate(*this);
    post(WillTerminateNotification);
    // Set last, so the delegate and the observers still see the state the app ended from. After
    // this `launch` works again.
    m_state = State::NotRunning;
}

bool Application::shutDown()
{
    constexpr TimeInterval workerStopTimeout = 30;
    bool stopped = WorkerThread::stopAll(workerStopTimeout);
    // Flushed before the result is looked at, so the log is written out on the failure path too.
    log::flush();
    if (!stopped) {
        std::fprintf(stderr, "worker threads still running %g s after the app ended\n", workerStopTimeout);
        return false;
    }
    // Let go outside the member, so that whatever the graph does as it goes finds no delegate.
    auto delegate = std::move(m_delegate);
    m_delegate = nullptr;
    delegate.reset();
    return true;
}

bool Application::performEscape()
{
    const auto alerts = AlertView::visibleAlerts();
    if (!alerts.empty()) {
        // The last alert in the list counts as the topmost.
        const auto& alert = alerts.back();
        // Tests whether there is an index, not its value, so a cancel button at index 0 is pressed
        // too.
        if (auto cancel = alert->cancelButtonIndex())
            alert->pressButtonAtIndex(*cancel);
        return true;
    }
    if (auto sheet = FormSheetController::presentedFormSheet()) {
        if (sheet->dismissesOnBackgroundTap())
            sheet->dismiss(true);
        return true;
    }
    auto window = Window::keyWindow();
    if (auto root = window ? window->rootViewController() : nullptr) {
        if (auto top = root->presentedViewController()) {
            // Follows the chain to its end: if the root presents A and A presents B, B gets the
            // key. Its answer is ignored, whereas the root's own answer below decides whether the
            // delegate is asked.
            while (auto presented = top->presentedViewController())
                top = presented;
            top->accessibilityPerformEscape();
            return true;
        }
        if (root->accessibilityPerformEscape())
            return true;
    }
    auto delegate = m_delegate;
    return delegate && delegate->accessibilityPerformEscape(*this);
}

void Application::simulateMemoryWarning()
{
    auto delegate = m_delegate;
    if (delegate)
        delegate->didReceiveMemoryWarning(*this);
    post(DidReceiveMemoryWarningNotification);
}

bool Application::handleIncomingURL(const std::string& url, const std::string& sourceApplication)
{
    auto delegate = m_delegate;
    return delegate && delegate->openURL(*this, url, sourceApplication);
}

bool Application::canOpenURL(const std::string& url) const
{
    auto colon = url.find(':');
    // Needs text on both sides of the colon: "tel:1" passes (3 + 1 < 5), "tel:" (3 + 1 < 4 fails)
    // and ":1" do not. The `npos` test matters because `npos + 1` wraps to 0 and would pass the
    // last comparison.
    return colon != std::string::npos && colon > 0 && colon + 1 < url.size();
}

bool Application::openURL(const std::string& url)
{
    if (!canOpenURL(url))
        return false;
    m_openedURLs.push_back(url);
    return true;
}

void Application::setPreferredContentSizeCategory(ContentSizeCategory category)
{
    if (m_contentSize == category)
        return;
    // Stored before posting, so an observer that reads the size back gets the new one.
    m_contentSize = category;
    post(ContentSizeCategoryDidChangeNotification, { { ContentSizeCategoryNewValueKey, contentSizeCategoryName(category) } });
}

void Application::rotateToInterfaceOrientation(int orientation)
{
    // The range also bounds the shift below: orientation 3 tests the bit 1 << 3 = 8 of the
    // supported mask. Without a key window or root controller, no mask is consulted.
    if (orientation < 1 || orientation > 4 || orientation == m_orientation)
        return;
    // The key window's root screen decides which ways the interface may turn.
    if (auto key = Window::keyWindow(); key && key->rootViewController()
        && !(key->rootViewController()->supportedInterfaceOrientations() & (1u << orientation)))
        return;
    int from = m_orientation;
    constexpr double duration = 0.4;
    // Collected in full before anything is told, with owning pointers, so a controller dismissed
    // by one callback still lives to hear the rest. Parents come before their children, and those
    // before what the parent presents.
    std::vector<std::shared_ptr<ViewController>> controllers;
    std::function<void(const std::shared_ptr<ViewController>&)> collect = [&](const std::shared_ptr<ViewController>& controller) {
        if (!controller)
            return;
        controllers.push_back(controller);
        for (auto& child : controller->childViewControllers())
            collect(child);
        collect(controller->presentedViewController());
    };
    for (auto& window : Window::windows())
        collect(window->rootViewController());
    for (auto& controller : controllers)
        controller->willRotateToInterfaceOrientation(orientation, duration);
    // Changed between the rounds: during will-rotate `statusBarOrientation` still gives the old
    // value, from will-animate on the new one.
    m_orientation = orientation;
    for (auto& controller : controllers)
        controller->willAnimateRotationToInterfaceOrientation(orientation, duration);
    for (auto& controller : controllers)
        controller->didRotateFromInterfaceOrientation(from);
}

// Repeats the member initialisers of the header by hand, so a new member needs its line here too.
// Neither the delegate nor observers are told.
void Application::resetForTesting()
{
    Application& self = *this;
    self.m_delegate.reset();
    self.m_state = State::NotRunning;
    self.m_openedURLs.clear();
    self.m_badge = 0;
    self.m_networkActivity = false;
    self.m_contentSize = ContentSizeCategory::Large;
    self.m_statusBarHidden = false;
    self.m_statusBarStyle = 0;
    self.m_orientation = 1;
    self.m_audioCategory.clear();
}

}
