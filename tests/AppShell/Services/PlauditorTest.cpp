/*
 * Checks the prompt that asks users to rate the app: when it appears, what each button does and
 * what is remembered. Counters, dates and answers live in the user defaults, while thresholds, app
 * id and delegate are static settings, so they are reset around each test. A launch raises the use
 * count, the conditions are evaluated, and an alert may then reach the screen through the main
 * loop, where its buttons lead to the store page, a feedback mail or nothing. Most tests therefore
 * prepare the defaults, launch, and read back the alert, the recorder and the defaults.
 */
#include "AppShell/Services/Plauditor.h"

#include "AppShell/Launch/NBStartupController.h"
#include "AppShell/Navigation/NBTapDetectingWindow.h"
#include "Platform/Foundation/Container.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Net/Reachability.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Device.h"
#include "Platform/UI/MailComposeViewController.h"
#include "Platform/UI/ScreenRenderer.h"
#include "Platform/UI/Window.h"
#include "tests/AppShell/AppShellTest.h"
#include "tests/Support/TemporaryDirectory.h"
#include "tests/Support/TestOutput.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

using namespace veldrin::test;

namespace {

// Seconds in a day, the unit of the stored dates, whereas the thresholds are given in days.
constexpr double PlauditorTestDay = 86400;

/// Records which of its messages the prompt sent.
struct PlauditorRecorder : PlauditorDelegate {
    // Messages in the order they arrived, so a comparison covers order and repeats as well.
    std::vector<std::string> heard;
    void plauditorDidDisplayAlert(Plauditor&) override { heard.push_back("display"); }
    void plauditorDidDeclineToRate(Plauditor&) override { heard.push_back("decline"); }
    void plauditorDidOptToRate(Plauditor&) override { heard.push_back("rate"); }
    void plauditorDidOptToSendFeedback(Plauditor&) override { heard.push_back("feedback"); }
};

}

/// The prompt configured as the start-up sequence configures it, over a window with a root screen,
/// a device with a mail account and the network reported reachable.
class PlauditorTest : public AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        // The settings are static and would carry over from another test, so they are cleared
        // before the ones below are made.
        Plauditor::resetForTesting();
        Plauditor::setAppId("918272645");
        Plauditor::setDaysUntilPrompt(0);
        // The count must exceed the threshold: with 8, the ninth use is the first that can prompt.
        Plauditor::setUsesUntilPrompt(8);
        // Events must exceed their threshold too, so -1 lets a count of 0 pass and takes this
        // condition out of play.
        Plauditor::setSignificantEventsUntilPrompt(-1);
        Plauditor::setTimeBeforeReminding(0);
        Plauditor::setDelegate(recorder);
        useDevice("8.1", true);
        // Fixes the network state, so the results do not depend on the machine the tests run on.
        plat::Reachability::setMode(plat::Reachability::Mode::Reachable);
        // Mail composers are presented from this controller, and tests look for them there.
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        defaults = plat::UserDefaults::standard();
    }
    void TearDown() override
    {
        // Closes alerts a test left open. Index -1 is none of the buttons, so closing them does
        // not count as an answer.
        for (const auto& alert : plat::AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(-1, false);
        // The main screen test gives up the fixture's window, so it may be null here.
        if (window)
            window->setRootViewController(nullptr);
        Plauditor::resetForTesting();
        plat::Reachability::setMode(plat::Reachability::Mode::Automatic);
        plat::Device::configure(plat::Device::Configuration::phone());
        // Drops the folder with the made-up Info.plist from the search before the fixture deletes
        // it.
        plat::resources::setSearchFolders({});
        AppShellTest::TearDown();
    }

    // Starts from the standard phone each time, so just these two properties differ and nothing is
    // left of an earlier call.
    static void useDevice(std::string systemVersion, bool mailAccount)
    {
        auto device = plat::Device::Configuration::phone();
        device.systemVersion = std::move(systemVersion);
        device.hasMailAccount = mailAccount;
        plat::Device::configure(device);
    }

    /// Counts one launch as the background queue would, and lets a prompt reach the screen.
    void launch()
    {
        // Called directly, so the count is final when it returns. The alert itself needs a turn of
        // the main loop, which advance(0) gives it.
        Plauditor::sharedInstance()->incrementAndRate(true);
        advance(0);
    }

    /// Makes the app's build `version`: its info dictionary comes first, the string table after.
    void useBundleVersion(const std::string& version)
    {
        auto folders = plat::resources::searchFolders();
        // The stream is a temporary, so the file is closed and complete at the end of this
        // statement, before the folders are set below. Just the build number varies; the short
        // version stays 2.0.
        std::ofstream(info.path() / "Info.plist") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                                     "<key>CFBundleShortVersionString</key><string>2.0</string><key>CFBundleVersion</key><string>"
                                                  << version << "</string></dict></plist>\n";
        // The folder is put in front once. Later calls rewrite the file in it and do not lengthen
        // the list.
        if (folders.empty() || folders.front() != info.path())
            folders.insert(folders.begin(), info.path());
        plat::resources::setSearchFolders(folders);
    }

    // Gives null for an alert that is kept but no longer on screen as well as for none at all, so
    // tests need a single comparison.
    std::shared_ptr<plat::AlertView> visibleRatingAlert() const
    {
        auto alert = Plauditor::sharedInstance()->ratingAlert();
        return alert && alert->isVisible() ? alert : nullptr;
    }

    std::shared_ptr<PlauditorRecorder> recorder = std::make_shared<PlauditorRecorder>();
    std::shared_ptr<plat::Window> window = plat::Window::create({ 0, 0, 320, 568 });
    std::shared_ptr<plat::ViewController> root = plat::ViewController::create();
    std::shared_ptr<plat::UserDefaults> defaults;
    // Holds the Info.plist and lives as long as the fixture, so the search folder stays valid
    // during the whole test.
    TemporaryDirectory info;
};

// Evaluates the conditions directly, without counting a launch, showing an alert or asking for a
// network.
TEST_F(PlauditorTest, TheSixConditions)
{
    // store writes the user defaults and configure changes the thresholds, both from the clean
    // state the loop sets up; met is the expected verdict.
    struct Case {
        const char* name;
        std::function<void(plat::UserDefaults&)> store;
        std::function<void()> configure;
        bool met;
    };
    // Taken once, so all rows measure from the same moment. The rows keep a day's or half a day's
    // distance from their limits, so the time the test takes does not matter.
    const double now = plat::Date::now().timeIntervalSince1970();
    // The returned function holds its own copy of count, since it runs long after this call has
    // ended.
    auto uses = [](std::int64_t count) { return [count](plat::UserDefaults& d) { d.setInteger(Plauditor::UseCountKey, count); }; };
    auto none = [] {};
    // Uses and events are compared strictly: 8 uses against 8 fail and 9 pass, 2 events against 2
    // fail and 3 pass. A stored first use of 0 lies decades back and so meets the 30 days. The use
    // threshold of 8 from SetUp holds for all rows.
    const Case cases[] = {
        { "eight uses are not enough", uses(8), none, false },
        { "the ninth use prompts", uses(9), none, true },
        { "a first use of 0 counts as 1970",
            [&](plat::UserDefaults& d) { d.setInteger(Plauditor::UseCountKey, 21), d.setDouble(Plauditor::FirstUseDateKey, 0); },
            [] { Plauditor::setDaysUntilPrompt(30); }, true },
        { "29 days of 30 are too few",
            [&](plat::UserDefaults& d) { d.setInteger(Plauditor::UseCountKey, 21), d.setDouble(Plauditor::FirstUseDateKey, now - 29 * PlauditorTestDay); },
            [] { Plauditor::setDaysUntilPrompt(30); }, false },
        { "31 days of 30 are enough",
            [&](plat::UserDefaults& d) { d.setInteger(Plauditor::UseCountKey, 21), d.setDouble(Plauditor::FirstUseDateKey, now - 31 * PlauditorTestDay); },
            [] { Plauditor::setDaysUntilPrompt(30); }, true },
        { "two events of more than two",
            [](plat::UserDefaults& d) { d.setInteger(Plauditor::UseCountKey, 9), d.setInteger(Plauditor::SignificantEventCountKey, 2); },
            [] { Plauditor::setSignificantEventsUntilPrompt(2); }, false },
        { "three events of more than two",
            [](plat::UserDefaults& d) { d.setInteger(Plauditor::UseCountKey, 9), d.setInteger(Plauditor::SignificantEventCountKey, 3); },
            [] { Plauditor::setSignificantEventsUntilPrompt(2); }, true },
        { "declined", [](plat::UserDefaults& d) { d.setInteger(Plauditor::UseCountKey, 9), d.setBool(Plauditor::DeclinedToRateKey, true); }, none, false },
        { "rated", [](plat::UserDefaults& d) { d.setInteger(Plauditor::UseCountKey, 9), d.setBool(Plauditor::RatedCurrentVersionKey, true); }, none, false },
        { "reminded half a day ago of one",
            [&](plat::UserDefaults& d) { d.setInteger(Plauditor::UseCountKey, 9), d.setDouble(Plauditor::ReminderRequestDateKey, now - PlauditorTestDay / 2); },
            [] { Plauditor::setTimeBeforeReminding(1); }, false },
        { "the debug switch skips every test",
            [](plat::UserDefaults& d) { d.setInteger(Plauditor::UseCountKey, 1), d.setBool(Plauditor::DeclinedToRateKey, true); },
            [] { Plauditor::setDebug(true); }, true },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        // The keys are removed rather than set to zero, because a stored date of 0 has a meaning
        // of its own in one of the rows.
        for (const char* key : { Plauditor::UseCountKey, Plauditor::FirstUseDateKey, Plauditor::SignificantEventCountKey, Plauditor::DeclinedToRateKey,
                 Plauditor::RatedCurrentVersionKey, Plauditor::ReminderRequestDateKey })
            defaults->removeObjectForKey(key);
        // Thresholds go back to the neutral values of SetUp before the row's own configure runs;
        // the other way round they would undo it.
        Plauditor::setDaysUntilPrompt(0);
        Plauditor::setSignificantEventsUntilPrompt(-1);
        Plauditor::setTimeBeforeReminding(0);
        Plauditor::setDebug(false);
        entry.store(*defaults);
        entry.configure();
        EXPECT_EQ(Plauditor::sharedInstance()->ratingConditionsHaveBeenMet(), entry.met);
    }
}

// Goes through a full round of nine launches for each button, each round under a new build number.
// The rounds share one set of defaults, so they also show that a new build clears the count and
// the earlier answer.
TEST_F(PlauditorTest, TheNinthLaunchPromptsAndEachButtonEndsThePromptsForThisBuildOnly)
{
    struct Case {
        long button;
        bool declined;
        bool rated;
        const char* heard;
    };
    // Feedback sets neither flag when the button is pressed. Its answer is recorded later, once
    // the mail has been dealt with.
    const Case cases[] = {
        { Plauditor::BackToTheAppButton, true, false, "decline" },
        { Plauditor::RateNowButton, false, true, "rate" },
        { Plauditor::SendFeedbackButton, false, false, "feedback" },
    };
    int build = 100;
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.heard);
        // The builds are 101, 102 and 103. The changed number is what starts the count again and
        // lifts the answer given in the round before.
        useBundleVersion(std::to_string(++build));
        recorder->heard.clear();
        // Eight launches bring the count to 8, which does not exceed the threshold, so no alert
        // may appear yet.
        for (int n = 1; n <= 8; ++n) {
            launch();
            EXPECT_EQ(visibleRatingAlert(), nullptr) << "launch " << n;
        }
        EXPECT_EQ(defaults->integerForKey(Plauditor::UseCountKey), 8) << "a new build counts from 1";
        EXPECT_EQ(defaults->stringForKey(Plauditor::CurrentVersionKey), std::to_string(build));
        launch();
        auto alert = visibleRatingAlert();
        // The checks below use the alert, so the test has to stop here when there is none.
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->title(), "Enjoying Nimbrix?");
        EXPECT_EQ(alert->message(), "Thanks for using our app!");
        EXPECT_EQ(alert->buttonTitleAtIndex(0), "Back to the app!");
        EXPECT_EQ(alert->buttonTitleAtIndex(1), "Yes, rate it now!");
        EXPECT_EQ(alert->buttonTitleAtIndex(2), "No, send feedback");

        alert->pressButtonAtIndex(entry.button);
        advance(0.4);
        // In the second round the declined flag must read false, although the first round set it:
        // the new build has reset it.
        EXPECT_EQ(defaults->boolForKey(Plauditor::DeclinedToRateKey), entry.declined);
        EXPECT_EQ(defaults->boolForKey(Plauditor::RatedCurrentVersionKey), entry.rated);
        EXPECT_EQ(recorder->heard, (std::vector<std::string> { "display", entry.heard }));
        // Just the feedback round presents a composer. In the other two the cast gives null and
        // the block is skipped.
        if (auto composer = std::dynamic_pointer_cast<plat::MailComposeViewController>(root->presentedViewController())) {
            composer->send();
            advance(0.4);
            EXPECT_TRUE(defaults->boolForKey(Plauditor::RatedCurrentVersionKey)) << "a sent feedback mail answers the prompt";
        }
        // The tenth use would meet the count, so it is the recorded answer that keeps the alert
        // away.
        launch();
        EXPECT_EQ(visibleRatingAlert(), nullptr);
    }
    // One URL after three rounds: neither declining nor sending feedback opens the store page.
    EXPECT_EQ(plat::Application::shared().openedURLs(), std::vector<std::string> { "itms-apps://itunes.apple.com/app/id918272645" });
}

// The count goes from 20 to 21 although the prompt is held back, so launches without a network are
// not lost.
TEST_F(PlauditorTest, NoNetworkNoPromptButTheLaunchCounts)
{
    defaults->setInteger(Plauditor::UseCountKey, 20);
    plat::Reachability::setMode(plat::Reachability::Mode::Unreachable);
    launch();
    EXPECT_EQ(visibleRatingAlert(), nullptr);
    EXPECT_EQ(defaults->integerForKey(Plauditor::UseCountKey), 21);
    EXPECT_FALSE(Plauditor::sharedInstance()->connectedToNetwork());

    // The network is the one thing that changes, so it alone explains why the next launch prompts.
    plat::Reachability::setMode(plat::Reachability::Mode::Reachable);
    launch();
    EXPECT_NE(visibleRatingAlert(), nullptr);
}

// An alert hidden by the system is not an answer: neither flag is set and the delegate hears
// nothing beyond the display.
TEST_F(PlauditorTest, LeavingTheScreenHidesTheAlertAndRecordsNothing)
{
    plat::Application::shared().launch();
    // One short of prompting: the next launch makes it 9.
    defaults->setInteger(Plauditor::UseCountKey, 8);
    launch();
    ASSERT_NE(visibleRatingAlert(), nullptr);
    plat::Application::shared().resignActive();
    EXPECT_EQ(visibleRatingAlert(), nullptr);
    EXPECT_TRUE(plat::AlertView::visibleAlerts().empty());
    EXPECT_FALSE(defaults->boolForKey(Plauditor::DeclinedToRateKey));
    EXPECT_FALSE(defaults->boolForKey(Plauditor::RatedCurrentVersionKey));
    EXPECT_EQ(recorder->heard, std::vector<std::string> { "display" });
    // This is use 10 without an answer on record, so the conditions still hold.
    launch();
    EXPECT_NE(visibleRatingAlert(), nullptr) << "the next launch asks again";
}

// Both flags are set, either of which would stop an ordinary prompt. The forced one ignores them,
// and does so again after its own alert has been declined.
TEST_F(PlauditorTest, TheForcedPromptShowsAfterAnyAnswer)
{
    defaults->setBool(Plauditor::DeclinedToRateKey, true);
    defaults->setBool(Plauditor::RatedCurrentVersionKey, true);
    // No time is advanced before the check: a forced prompt is on screen when the call returns.
    Plauditor::forceShowPrompt();
    EXPECT_NE(visibleRatingAlert(), nullptr);
    Plauditor::sharedInstance()->ratingAlert()->pressButtonAtIndex(Plauditor::BackToTheAppButton);
    Plauditor::forceShowPrompt();
    EXPECT_NE(visibleRatingAlert(), nullptr);
}

// Raises the same counter from two queues at the same time. If reading and writing back were not
// one step, some of the 50 increments would be lost.
TEST_F(PlauditorTest, LaunchesCountedFromTwoQueuesAtOnceAreAllKept)
{
    constexpr int PerQueue = 25;
    // Written on the serial queue and read by the waiting test, hence atomic.
    std::atomic<int> serialDone { 0 };
    auto serial = plat::DispatchQueue::createSerial("PlauditorTest.counting");
    for (int i = 0; i < PerQueue; ++i) {
        // Counts through the prompt's own queue, and false means that these launches may not
        // prompt. The block below counts directly from the second queue.
        Plauditor::appLaunched(false);
        serial->async([&serialDone] {
            Plauditor::sharedInstance()->incrementUseCount();
            ++serialDone;
        });
    }
    // Waiting for serialDone as well keeps the test from returning while a block still refers to
    // this local variable.
    EXPECT_TRUE(runUntil([&] { return defaults->integerForKey(Plauditor::UseCountKey) == 2 * PerQueue && serialDone == PerQueue; }));
    EXPECT_EQ(defaults->integerForKey(Plauditor::UseCountKey), 2 * PerQueue);
    EXPECT_EQ(visibleRatingAlert(), nullptr) << "launches that may not prompt never do";
}

// A stored value of the wrong type counts as absent and is overwritten with a proper one. The
// warning about it is given once, not at each launch.
TEST_F(PlauditorTest, ACounterOfTheWrongTypeStartsAgainWithOneWarning)
{
    std::atomic<int> warnings { 0 };
    plat::log::setListener([&](plat::log::Level level, const std::string& message) {
        // The flag stored as a string below may be reported too, so just warnings that name the
        // use count are counted.
        if (level == plat::log::Level::Warning && message.find(Plauditor::UseCountKey) != std::string::npos)
            ++warnings;
    });
    defaults->setString(Plauditor::UseCountKey, "seven");
    defaults->setString(Plauditor::DeclinedToRateKey, "yes");
    launch();
    // Compares the stored object, not a converted reading, to show that the string has been
    // replaced by the integer 1.
    EXPECT_EQ(defaults->objectForKey(Plauditor::UseCountKey), plat::PropertyList(std::int64_t { 1 }));
    EXPECT_FALSE(Plauditor::sharedInstance()->userHasDeclinedToRate());
    EXPECT_EQ(defaults->objectForKey(Plauditor::DeclinedToRateKey), plat::PropertyList(false));
    // Spoils the counter a second time: it must start at 1 again, but without another warning.
    defaults->setString(Plauditor::UseCountKey, "again");
    launch();
    // Brings the pending messages to the listener before the count is read. The listener is then
    // removed, because it refers to a local variable.
    plat::log::flush();
    plat::log::setListener({});
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(defaults->integerForKey(Plauditor::UseCountKey), 1);
}

// Opens the feedback mail directly, without the prompt, and ends it in each possible way.
TEST_F(PlauditorTest, FeedbackCountsAsAnAnswerOnlyOnceAMailWentOut)
{
    struct Case {
        const char* name;
        bool mailAccount;
        std::function<void(plat::MailComposeViewController&)> act;
        bool rated;
    };
    // A saved draft counts like a sent mail. The failing row spoils the recipient just before
    // sending. Without a mail account there is no composer, so that row has no action, and the
    // loop never calls its empty function.
    const Case cases[] = {
        { "no mail account", false, nullptr, false },
        { "cancelled", true, [](auto& composer) { composer.cancel(); }, false },
        { "failed", true, [](auto& composer) { composer.setToRecipients({ "not an address" }), composer.send(); }, false },
        { "saved", true, [](auto& composer) { composer.saveDraft(); }, true },
        { "sent", true, [](auto& composer) { composer.send(); }, true },
    };
    bool pictureTaken = false;
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        // Cleared for each row, so that a true value can only stem from this row's mail.
        defaults->setBool(Plauditor::RatedCurrentVersionKey, false);
        useDevice("8.1", entry.mailAccount);
        Plauditor::sendFeedback();
        advance(0.4);
        auto composer = std::dynamic_pointer_cast<plat::MailComposeViewController>(root->presentedViewController());
        if (!entry.mailAccount) {
            EXPECT_EQ(composer, nullptr);
            ASSERT_EQ(plat::AlertView::visibleAlerts().size(), 1u);
            EXPECT_EQ(plat::AlertView::visibleAlerts().front()->title(), "Email Unavailable");
            // Closes the alert, as it would otherwise still be on screen in the following rows.
            plat::AlertView::visibleAlerts().front()->pressButtonAtIndex(0);
        } else {
            ASSERT_NE(composer, nullptr);
            EXPECT_EQ(composer->toRecipients(), std::vector<std::string> { "iphonesupport@nimbrix.com" });
            EXPECT_EQ(composer->subject(), "Question Regarding Nimbrix 1.0 For iPhone Application");
            // One picture is enough, so it is taken of the first composer that appears and before
            // the row's action closes it.
            if (!pictureTaken) {
                ASSERT_TRUE(plat::ScreenRenderer().writePNG(testOutputFolder("PlauditorTest") / "mail-composer.png"));
                pictureTaken = true;
            }
            entry.act(*composer);
            advance(0.4);
            EXPECT_EQ(root->presentedViewController(), nullptr);
        }
        EXPECT_EQ(defaults->boolForKey(Plauditor::RatedCurrentVersionKey), entry.rated);
    }
}

// Checks the store address for several systems and ids, then that rating hands it to the
// application to open.
TEST_F(PlauditorTest, TheStorePageIsOpenedNeverFetchedAndOnlyFromUsableSettings)
{
    struct Case {
        const char* system;
        const char* appId;
        std::optional<std::string> url;
    };
    // Systems 7.0 and 8.1 get the short form and 6.1 the long one with a query. An id that is
    // empty or holds more than digits gives no address at all.
    const Case cases[] = {
        { "8.1", "918272645", "itms-apps://itunes.apple.com/app/id918272645" },
        { "7.0", "42", "itms-apps://itunes.apple.com/app/id42" },
        { "6.1", "42", "itms-apps://itunes.apple.com/WebObjects/MZStore.woa/wa/viewContentsUserReviews?type=Purple+Software&id=42" },
        { "8.1", "42/../../x", std::nullopt },
        { "8.1", "", std::nullopt },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(std::string(entry.system) + " " + entry.appId);
        useDevice(entry.system, true);
        Plauditor::setAppId(entry.appId);
        EXPECT_EQ(Plauditor::storeURL(), entry.url);
    }
    // The last row left an empty id behind, so a usable one has to be set before rating.
    useDevice("8.1", true);
    Plauditor::setAppId("918272645");
    Plauditor::rateApp();
    EXPECT_TRUE(defaults->boolForKey(Plauditor::RatedCurrentVersionKey));
    // Exactly one entry: working out the addresses in the loop above opened nothing.
    EXPECT_EQ(plat::Application::shared().openedURLs(), std::vector<std::string> { "itms-apps://itunes.apple.com/app/id918272645" });
}

// Uses the app's real start-up window in place of the fixture's, to check which controller the
// prompt finds and to take a picture of the alert.
TEST_F(PlauditorTest, TheAlertOverTheMainScreen)
{
    // The fixture's window is key and visible. It is emptied and released first, so the search for
    // the root controller cannot end there.
    window->setRootViewController(nullptr);
    window.reset();
    auto startup = NBStartupController::create();
    startup->startupWindow()->makeKeyAndVisible();
    startup->performStartupTasks();
    advance(1);
    // Presented screens are followed down to the top one.
    auto top = plat::ViewController::create();
    startup->startupWindow()->rootViewController()->presentViewController(top, false);
    advance(0.1);
    EXPECT_EQ(Plauditor::getRootViewController(), top);
    // With the presented screen gone, the search must end at the window's own root again and not
    // at a remembered controller.
    top->dismissViewController(false);
    advance(0.1);
    EXPECT_EQ(Plauditor::getRootViewController(), startup->startupWindow()->rootViewController());

    Plauditor::forceShowPrompt();
    advance(0.4);
    ASSERT_NE(visibleRatingAlert(), nullptr);
    ASSERT_TRUE(plat::ScreenRenderer().writePNG(testOutputFolder("PlauditorTest") / "rating-alert.png"));
    // TearDown empties just the fixture's window, which is null by now, so the start-up window is
    // emptied here.
    startup->startupWindow()->setRootViewController(nullptr);
}
