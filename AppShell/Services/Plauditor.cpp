/*
 * Counts launches and significant events for one build of the app in the user defaults, and asks
 * for a rating once dates, counts, stored answers and network allow it. A count passes through
 * countAndRate, which updates the counters, tests the conditions and hands the alert to the main
 * queue. The button pressed comes back through didDismissWithButtonIndex, which records the
 * answer, opens the store page or starts a mail. The settings are process-wide and read afresh at
 * the time of the test, so they should be set before the first launch is counted. A changed build
 * number clears the counts and the answers.
 */
#include "AppShell/Services/Plauditor.h"

#include "AppShell/Launch/NBClientSettings.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/LocalizedFormat.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Net/Reachability.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Device.h"
#include "Platform/UI/MailComposeViewController.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"
#include "UIToolkit/NBBundleAdditions.h"
#include "UIToolkit/NBMailComposeUtilities.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <set>

namespace {

constexpr double PlauditorSecondsPerDay = 86400;

// Guards the settings and the process-wide delegate. sharedInstance takes it while already holding
// the instance mutex, so code holding this one must not go on to take the instance mutex: the two
// orders together could deadlock.
std::mutex s_plauditorSettingsMutex;
Plauditor::Settings s_plauditorSettings;
std::weak_ptr<PlauditorDelegate> s_plauditorDelegate;
std::mutex s_plauditorInstanceMutex;
std::shared_ptr<Plauditor> s_plauditorInstance;
// Counting reads a counter and writes it back: one count at a time, whatever the queue.
std::mutex s_plauditorCountMutex;
std::mutex s_plauditorWarnedMutex;
std::set<std::string> s_plauditorWarnedKeys;

enum class CounterKind { Text, Real, Integer, Boolean };

// Keys not named here count as Boolean, so a new counter of another type must be added, or
// hasExpectedKind will reset its stored value to false.
CounterKind kindOfCounter(std::string_view key)
{
    if (key == Plauditor::CurrentVersionKey)
        return CounterKind::Text;
    if (key == Plauditor::FirstUseDateKey || key == Plauditor::ReminderRequestDateKey)
        return CounterKind::Real;
    if (key == Plauditor::UseCountKey || key == Plauditor::SignificantEventCountKey)
        return CounterKind::Integer;
    return CounterKind::Boolean;
}

/// A counter stored under the wrong type (by hand, or by another program) is read as its default,
/// rewritten so, and named once in the log: the prompt keeps working from a fresh count.
bool hasExpectedKind(plat::UserDefaults& defaults, const std::string& key)
{
    // A missing value is no error: nothing is logged or written, and the caller falls back to its
    // own default.
    auto value = defaults.objectForKey(key);
    if (!value)
        return false;
    bool expected = false;
    switch (kindOfCounter(key)) {
    case CounterKind::Text:
        expected = value->isString();
        break;
    // Both numeric kinds accept any number, so a whole number stored under a date key is kept.
    case CounterKind::Real:
    case CounterKind::Integer:
        expected = value->isNumber();
        break;
    case CounterKind::Boolean:
        // An integer passes too, so a flag stored as 0 or 1 is not thrown away.
        expected = value->isBool() || value->isInteger();
        break;
    }
    if (expected)
        return true;
    {
        // insert reports true only for a key not yet in the set, which limits the warning to once
        // per key. The lock ends with this block, before the defaults are touched.
        std::lock_guard lock(s_plauditorWarnedMutex);
        if (s_plauditorWarnedKeys.insert(key).second)
            plat::log::warning("rating prompt: " + key + " holds a value of the wrong type; it starts again from its default");
    }
    defaults.removeObjectForKey(key);
    // Text gets no replacement here: the version stays absent, and incrementCounter then stores
    // the current one and carries on with the existing counts.
    switch (kindOfCounter(key)) {
    case CounterKind::Text:
        break;
    case CounterKind::Real:
        defaults.setDouble(key, 0);
        break;
    case CounterKind::Integer:
        defaults.setInteger(key, 0);
        break;
    case CounterKind::Boolean:
        defaults.setBool(key, false);
        break;
    }
    defaults.synchronize();
    // False even though the store now holds a valid default: the reader functions return that same
    // default themselves.
    return false;
}

std::int64_t integerCounter(plat::UserDefaults& defaults, const std::string& key)
{
    return hasExpectedKind(defaults, key) ? defaults.integerForKey(key) : 0;
}

double realCounter(plat::UserDefaults& defaults, const std::string& key)
{
    return hasExpectedKind(defaults, key) ? defaults.doubleForKey(key) : 0;
}

bool booleanCounter(plat::UserDefaults& defaults, const std::string& key)
{
    return hasExpectedKind(defaults, key) && defaults.boolForKey(key);
}

std::optional<std::string> textCounter(plat::UserDefaults& defaults, const std::string& key)
{
    return hasExpectedKind(defaults, key) ? defaults.stringForKey(key) : std::nullopt;
}

// Stores true at once in the defaults that are standard at the time of the call. The way back to
// false is incrementCounter meeting a new build.
void setFlag(const char* key)
{
    auto defaults = plat::UserDefaults::standard();
    defaults->setBool(key, true);
    defaults->synchronize();
}

// Empty text fails, so an app id that was never set is refused. The cast matters because
// std::isdigit is undefined for negative char values.
bool isDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// Letters, digits, dots and hyphens only: a colon, slash or space fails, so a host with a port or
// path attached is refused before it can reach the store URL.
bool isHostName(std::string_view text)
{
    return !text.empty() && text.front() != '.' && text.front() != '-'
        && std::all_of(text.begin(), text.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-'; });
}

std::string bundleVersion() { return plat::resources::infoString("CFBundleVersion").value_or(""); }

}

std::shared_ptr<Plauditor> Plauditor::sharedInstance()
{
    // Held through construction, so threads racing for the first use get the same instance.
    std::lock_guard lock(s_plauditorInstanceMutex);
    if (!s_plauditorInstance) {
        s_plauditorInstance = std::make_shared<Plauditor>();
        {
            // Picks up a delegate that was set before the instance existed; setDelegate handles
            // the opposite order.
            std::lock_guard settingsLock(s_plauditorSettingsMutex);
            s_plauditorInstance->m_delegate = s_plauditorDelegate;
        }
        // The handler captures nothing and goes through the static method, so the observation does
        // not keep the instance alive.
        s_plauditorInstance->m_resignActiveObserver = plat::NotificationCenter::defaultCenter().addObserver(
            plat::Application::WillResignActiveNotification, [](const plat::Notification&) { Plauditor::appWillResignActive(); });
    }
    return s_plauditorInstance;
}

Plauditor::Plauditor()
    : m_openInAppStore(plat::Device::current().systemVersionNumber() >= 7.0)
{
}

// Hands out a copy, so a caller works on one consistent snapshot without holding the lock.
Plauditor::Settings Plauditor::settings()
{
    std::lock_guard lock(s_plauditorSettingsMutex);
    return s_plauditorSettings;
}

void Plauditor::setAppId(std::string appId)
{
    std::lock_guard lock(s_plauditorSettingsMutex);
    s_plauditorSettings.appId = std::move(appId);
}

void Plauditor::setDaysUntilPrompt(double days)
{
    std::lock_guard lock(s_plauditorSettingsMutex);
    s_plauditorSettings.daysUntilPrompt = days;
}

void Plauditor::setUsesUntilPrompt(std::int64_t uses)
{
    std::lock_guard lock(s_plauditorSettingsMutex);
    s_plauditorSettings.usesUntilPrompt = uses;
}

void Plauditor::setSignificantEventsUntilPrompt(std::int64_t events)
{
    std::lock_guard lock(s_plauditorSettingsMutex);
    s_plauditorSettings.significantEventsUntilPrompt = events;
}

void Plauditor::setTimeBeforeReminding(double days)
{
    std::lock_guard lock(s_plauditorSettingsMutex);
    s_plauditorSettings.timeBeforeReminding = days;
}

void Plauditor::setUsesAnimation(bool usesAnimation)
{
    std::lock_guard lock(s_plauditorSettingsMutex);
    s_plauditorSettings.usesAnimation = usesAnimation;
}

void Plauditor::setDebug(bool debug)
{
    std::lock_guard lock(s_plauditorSettingsMutex);
    s_plauditorSettings.debug = debug;
}

void Plauditor::setDelegate(std::weak_ptr<PlauditorDelegate> delegate)
{
    {
        // Remembered for an instance made later. This lock must be released before the instance
        // mutex is taken below, because sharedInstance nests the two the other way round.
        std::lock_guard lock(s_plauditorSettingsMutex);
        s_plauditorDelegate = delegate;
    }
    std::lock_guard lock(s_plauditorInstanceMutex);
    if (s_plauditorInstance)
        s_plauditorInstance->m_delegate = std::move(delegate);
}

// Takes the three mutexes one after another, never nested. The counters and answers in the user
// defaults stay as they are.
void Plauditor::resetForTesting()
{
    {
        std::lock_guard lock(s_plauditorSettingsMutex);
        s_plauditorSettings = {};
        s_plauditorDelegate.reset();
    }
    {
        std::lock_guard lock(s_plauditorWarnedMutex);
        s_plauditorWarnedKeys.clear();
    }
    std::lock_guard lock(s_plauditorInstanceMutex);
    s_plauditorInstance.reset();
}

void Plauditor::appLaunched(bool canPromptForRating)
{
    // The launch belongs to the container in use now, whenever the queue gets to it.
    plat::DispatchQueue::global(plat::DispatchQueue::Priority::Background)->async([canPromptForRating, defaults = plat::UserDefaults::standard()] {
        sharedInstance()->countAndRate(*defaults, UseCountKey, canPromptForRating);
    });
}

// A return to the foreground adds to the same use counter as a launch, so both move the user
// towards the prompt.
void Plauditor::appEnteredForeground(bool canPromptForRating) { appLaunched(canPromptForRating); }

void Plauditor::userDidSignificantEvent(bool canPromptForRating)
{
    plat::DispatchQueue::global(plat::DispatchQueue::Priority::Background)->async([canPromptForRating, defaults = plat::UserDefaults::standard()] {
        sharedInstance()->countAndRate(*defaults, SignificantEventCountKey, canPromptForRating);
    });
}

// Ignores days, counts and the debug setting; only the network and the two stored answers can hold
// the alert back.
void Plauditor::showPrompt()
{
    auto instance = sharedInstance();
    if (instance->connectedToNetwork() && !instance->userHasDeclinedToRate() && !instance->userHasRatedCurrentVersion())
        instance->showRatingAlert();
}

void Plauditor::forceShowPrompt() { sharedInstance()->showRatingAlert(); }

// Unlike appLaunched, counts on the calling thread and in the defaults current at the call; a
// resulting alert still goes through the main queue.
void Plauditor::incrementAndRate(bool canPromptForRating) { countAndRate(*plat::UserDefaults::standard(), UseCountKey, canPromptForRating); }

void Plauditor::incrementSignificantEventAndRate(bool canPromptForRating)
{
    countAndRate(*plat::UserDefaults::standard(), SignificantEventCountKey, canPromptForRating);
}

void Plauditor::incrementUseCount() { incrementCounter(*plat::UserDefaults::standard(), UseCountKey); }

void Plauditor::incrementSignificantEventCount() { incrementCounter(*plat::UserDefaults::standard(), SignificantEventCountKey); }

// Counting comes first, so the launch being handled is included in the test, and it happens even
// when prompting is not permitted. The network is queried last, only when everything else already
// holds.
void Plauditor::countAndRate(plat::UserDefaults& defaults, const char* counterKey, bool canPromptForRating)
{
    incrementCounter(defaults, counterKey);
    if (canPromptForRating && conditionsMet(defaults) && connectedToNetwork()) {
        // The strong capture keeps the instance alive until the main queue runs the block.
        plat::dispatchAsyncMain([self = shared_from_this()] { self->showRatingAlert(); });
    }
}

void Plauditor::incrementCounter(plat::UserDefaults& store, const char* counterKey)
{
    // Covers the whole read, change and write, including the reset for a new build. Without it two
    // launches could both read 5 and both store 6.
    std::lock_guard lock(s_plauditorCountMutex);
    plat::UserDefaults* defaults = &store;
    const bool debug = settings().debug;
    const std::string version = bundleVersion();
    auto tracking = textCounter(*defaults, CurrentVersionKey);
    // On the very first count the version is stored and taken as tracked, so the code continues in
    // the same-build branch instead of the reset.
    if (!tracking) {
        defaults->setString(CurrentVersionKey, version);
        tracking = version;
    }
    if (debug)
        plat::log::info("PLAUDITOR Tracking version: " + *tracking);
    const bool countsUses = std::string_view(counterKey) == UseCountKey;
    if (*tracking == version) {
        // Zero stands for no date yet. Only a use starts the clock; a significant event leaves the
        // date alone.
        if (countsUses && realCounter(*defaults, FirstUseDateKey) == 0)
            defaults->setDouble(FirstUseDateKey, plat::Date::now().timeIntervalSince1970());
        // An absent or mistyped counter reads as 0, so the first count stored is 1.
        const std::int64_t count = integerCounter(*defaults, counterKey) + 1;
        defaults->setInteger(counterKey, count);
        if (debug)
            plat::log::info(std::string(countsUses ? "PLAUDITOR Use count: " : "PLAUDITOR Significant event count: ") + std::to_string(count));
    } else {
        // A new build of the app: every answer and count starts again.
        defaults->setString(CurrentVersionKey, version);
        // The event that reveals the new build is itself counted: a launch leaves uses at 1 and
        // significant events at 0, a significant event the reverse, with the first-use date left
        // at 0 until the next use.
        defaults->setDouble(FirstUseDateKey, countsUses ? plat::Date::now().timeIntervalSince1970() : 0);
        defaults->setInteger(UseCountKey, countsUses ? 1 : 0);
        defaults->setInteger(SignificantEventCountKey, countsUses ? 0 : 1);
        defaults->setBool(RatedCurrentVersionKey, false);
        defaults->setBool(DeclinedToRateKey, false);
        defaults->setDouble(ReminderRequestDateKey, 0);
    }
    defaults->synchronize();
}

bool Plauditor::ratingConditionsHaveBeenMet() const { return conditionsMet(*plat::UserDefaults::standard()); }

// Each test can only veto. Debug mode returns true ahead of them all, the declined and rated
// answers included, though countAndRate still requires the network.
bool Plauditor::conditionsMet(plat::UserDefaults& store) const
{
    const Settings current = settings();
    if (current.debug)
        return true;
    plat::UserDefaults* defaults = &store;
    const double now = plat::Date::now().timeIntervalSince1970();
    // With the default of 30 days the first use must lie at least 30 * 86400 = 2,592,000 seconds
    // back.
    if (now - realCounter(*defaults, FirstUseDateKey) < current.daysUntilPrompt * PlauditorSecondsPerDay)
        return false;
    // The count must exceed the setting: with the default of 20, the 20th use still fails and the
    // 21st passes.
    if (integerCounter(*defaults, UseCountKey) <= current.usesUntilPrompt)
        return false;
    // The default of -1 switches this test off, since a count of 0 is already greater. A setting
    // of 0 would demand at least one event.
    if (integerCounter(*defaults, SignificantEventCountKey) <= current.significantEventsUntilPrompt)
        return false;
    if (booleanCounter(*defaults, DeclinedToRateKey))
        return false;
    if (booleanCounter(*defaults, RatedCurrentVersionKey))
        return false;
    // A stored 0 means no reminder was requested: the difference is then the whole time since
    // 1970, which passes.
    if (now - realCounter(*defaults, ReminderRequestDateKey) < current.timeBeforeReminding * PlauditorSecondsPerDay)
        return false;
    return true;
}

bool Plauditor::connectedToNetwork() const
{
    auto flags = plat::Reachability::flagsForZeroAddress();
    if (!flags) {
        plat::log::warning("Error. Could not recover network reachability flags");
        return false;
    }
    // A reachable network counts only if no connection has to be set up first; a transient
    // connection is enough on its own. Unreadable flags were already treated as offline above.
    return (flags->reachable && !flags->connectionRequired) || flags->transientConnection;
}

bool Plauditor::userHasDeclinedToRate() const { return booleanCounter(*plat::UserDefaults::standard(), DeclinedToRateKey); }

bool Plauditor::userHasRatedCurrentVersion() const { return booleanCounter(*plat::UserDefaults::standard(), RatedCurrentVersionKey); }

void Plauditor::showRatingAlert()
{
    using plat::resources::localizedString;
    // The button titles must stay in the order of ButtonIndex, 0 to 2, because
    // didDismissWithButtonIndex tells the answers apart by index alone. The alert receives a weak
    // reference, so it and this instance do not own each other.
    auto alert = plat::AlertView::create(plat::localizedFormat(localizedString("Enjoying %@?"), { localizedString("Nimbrix") }),
        localizedString("Thanks for using our app!"), std::weak_ptr<plat::AlertViewDelegate>(shared_from_this()),
        localizedString("Back to the app!"), { localizedString("Yes, rate it now!"), localizedString("No, send feedback") });
    m_ratingAlert = alert;
    alert->show();
    if (auto delegate = m_delegate.lock())
        delegate->plauditorDidDisplayAlert(*this);
}

void Plauditor::hideRatingAlert()
{
    // The pointer is not cleared after a dismissal, so visibility has to be checked as well.
    if (m_ratingAlert && m_ratingAlert->isVisible()) {
        if (settings().debug)
            plat::log::info("PLAUDITOR Hiding Alert");
        // -1 matches no ButtonIndex, so if this dismissal is reported back it lands in the default
        // case and records no answer.
        m_ratingAlert->dismissWithClickedButtonIndex(-1, false);
    }
}

void Plauditor::appWillResignActive()
{
    if (settings().debug)
        plat::log::info("PLAUDITOR appWillResignActive");
    sharedInstance()->hideRatingAlert();
}

void Plauditor::didDismissWithButtonIndex(plat::AlertView&, long index)
{
    // Keeps the instance alive to the end of the method, even if a delegate callback drops the
    // last other reference.
    auto protector = shared_from_this();
    auto delegate = m_delegate.lock();
    switch (index) {
    case BackToTheAppButton:
        // Recorded before the delegate is told, so a callback that asks userHasDeclinedToRate
        // already sees the answer.
        setFlag(DeclinedToRateKey);
        if (delegate)
            delegate->plauditorDidDeclineToRate(*this);
        break;
    case RateNowButton:
        rateApp();
        if (delegate)
            delegate->plauditorDidOptToRate(*this);
        break;
    case SendFeedbackButton:
        sendFeedback();
        if (delegate)
            delegate->plauditorDidOptToSendFeedback(*this);
        break;
    default:
        // Dismissed by code (the app left the screen): no answer to record.
        break;
    }
}

// Both parts are joined into the URL unescaped, which is why they are checked first. The system
// version is asked for here again, not taken from m_openInAppStore.
std::optional<std::string> Plauditor::storeURL()
{
    const auto appId = settings().appId.value_or("");
    const std::string host = NBClientSettings::storeHost();
    if (!isDigits(appId) || !isHostName(host))
        return std::nullopt;
    // The store app's own page from 7.0 on; before, its review page.
    if (plat::Device::current().systemVersionNumber() >= 7.0)
        return "itms-apps://" + host + "/app/id" + appId;
    return "itms-apps://" + host + "/WebObjects/MZStore.woa/wa/viewContentsUserReviews?type=Purple+Software&id=" + appId;
}

void Plauditor::rateApp()
{
    // Set before the URL is built, so the version counts as rated whether or not a store page can
    // be opened.
    setFlag(RatedCurrentVersionKey);
    auto url = storeURL();
    if (!url) {
        plat::log::warning("rating prompt: the store app id or store host setting is not usable; no store page opened");
        return;
    }
    plat::log::info("rating prompt: opening the store page " + *url);
    plat::Application::shared().openURL(*url);
}

void Plauditor::sendFeedback()
{
    using plat::resources::localizedString;
    // The placeholders are filled in order, the app's name and then its version; an unknown
    // version leaves its place empty.
    const std::string subject = plat::localizedFormat(localizedString("Question Regarding %@ %@ For iPhone Application"),
        { localizedString("Nimbrix"), nb_appVersion().value_or("") });
    // The version counts as answered only once a mail really went out (or was kept as a draft):
    // a cancelled or failed mail, or a device without a mail account, leaves the prompt to come back.
    NBMailComposeUtilities::presentMailComposeOnViewController(getRootViewController(), NBClientSettings::supportMailAddress(), subject,
        [](plat::MailComposeResult result, const std::optional<plat::Error>&) {
            if (result == plat::MailComposeResult::Sent || result == plat::MailComposeResult::Saved)
                setFlag(RatedCurrentVersionKey);
        });
}

std::shared_ptr<plat::ViewController> Plauditor::getRootViewController()
{
    auto window = plat::Window::keyWindow();
    // The key window may be one floating above the app, such as an alert's. Level 0 is the normal
    // level, so the first window there is used instead; if there is none, the result is null.
    if (window && window->windowLevel() != 0) {
        window = nullptr;
        for (const auto& candidate : plat::Window::windows()) {
            if (candidate->windowLevel() == 0) {
                window = candidate;
                break;
            }
        }
    }
    if (!window || !window->rootViewController())
        return nullptr;
    return topMostViewController(window->rootViewController());
}

std::shared_ptr<plat::ViewController> Plauditor::topMostViewController(std::shared_ptr<plat::ViewController> controller)
{
    // If the root presents a settings screen and that presents a mail screen, the mail screen is
    // returned. A null start gives null.
    while (controller && controller->presentedViewController())
        controller = controller->presentedViewController();
    return controller;
}
