// The menu's utilities: the in-app web page, the support mail and the version texts.

#include "UIToolkit/NBBundleAdditions.h"
#include "UIToolkit/NBMailComposeUtilities.h"
#include "UIToolkit/NBWebViewController.h"

#include "Platform/Foundation/Container.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Device.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/ScreenRenderer.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/Window.h"
#include "tests/EndToEnd/EndToEndSupport.h"
#include "tests/Support/ManualClockTest.h"
#include "tests/Support/TemporaryDirectory.h"
#include "tests/Support/TestOutput.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Visible alerts are listed for the whole application and not per window, so one left up would be
// counted by the next test. The index -1 matches no button, and false asks for no animation, so no
// time has to be advanced afterwards.
void dismissEveryMenuUtilityAlert()
{
    for (const auto& alert : plat::AlertView::visibleAlerts())
        alert->dismissWithClickedButtonIndex(-1, false);
}

/// A phone window whose root screen presents the page, in a container of its own.
class NBWebViewControllerTest : public veldrin::test::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        plat::Device::configure(plat::Device::Configuration::phone());
        // The container is set before the window and its screens come up, so that whatever they
        // store goes into the temporary folder.
        plat::Container::setCurrent(home.path(), "veldrin");
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        root->view()->setBackgroundColor(plat::Color::fromRGB(0.1, 0.4, 0.6));
    }
    void TearDown() override
    {
        // Alerts and the root screen are taken down before the base class's own teardown, which
        // undoes what its SetUp prepared for them.
        dismissEveryMenuUtilityAlert();
        window->setRootViewController(nullptr);
        ManualClockTest::TearDown();
    }

    // Presents the page on the root screen and hands back the page itself, not the navigation
    // controller around it. The result is null when the top screen is of another type, so callers
    // assert on it before use.
    std::shared_ptr<NBWebViewController> present(const std::string& url)
    {
        auto navigation = NBWebViewController::presentWebViewControllerOnViewController(root, "Terms of Use", url);
        // The presentation is animated on the manual clock, so time has to be advanced by hand
        // before the screen counts as settled.
        advance(0.4);
        // A fatal assertion cannot be used here, because it only compiles in functions that return
        // void.
        EXPECT_EQ(root->presentedViewController(), navigation);
        return std::dynamic_pointer_cast<NBWebViewController>(navigation->topViewController());
    }

    // Members are destroyed in reverse order, so the folder declared first outlives the window and
    // the root screen.
    veldrin::test::TemporaryDirectory home;
    std::shared_ptr<plat::Window> window = plat::Window::create({ 0, 0, 320, 568 });
    std::shared_ptr<plat::ViewController> root = plat::ViewController::create();
};

TEST_F(NBWebViewControllerTest, ShowsTheStandInsTermsPageUnderABarWithClose)
{
    // The service is a separate process shared between tests. A null pointer means it did not
    // start, and failure() supplies the reason for the message.
    auto* service = veldrin::test::WeatherServiceProcess::shared();
    ASSERT_NE(service, nullptr) << veldrin::test::WeatherServiceProcess::failure();
    auto page = present(service->url() + "/en/terms/apple");
    ASSERT_NE(page, nullptr);
    auto webView = page->webView();
    ASSERT_NE(webView, nullptr);
    // The page comes over a real local connection, so the test waits for a condition instead of a
    // fixed time. The advance by 0 then lets work that is already due run before the page is read.
    ASSERT_TRUE(runUntil([&] { return !webView->isLoading(); }));
    advance(0);

    EXPECT_EQ(webView->page().title, "Terms of Use");
    ASSERT_EQ(webView->page().paragraphs.size(), 1u);
    EXPECT_TRUE(webView->page().paragraphs[0].starts_with("Veldrin shows synthetic weather")) << webView->page().paragraphs[0];
    auto navigation = page->navigationController();
    EXPECT_EQ(navigation->navigationBarTitleLabel()->text(), "Terms of Use");
    auto close = navigation->rightBarButton();
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->currentTitle(), "Close");
    EXPECT_TRUE(plat::AlertView::visibleAlerts().empty());
    // Only the writing of the picture is asserted. Its content is left for a person to look at.
    ASSERT_TRUE(plat::ScreenRenderer().writePNG(veldrin::test::testOutputFolder("NBWebViewControllerTest") / "web-page.png"));

    // The button is driven through its control event, as a tap would do, and the dismissal needs
    // its own 0.4 seconds before the root has no presented screen.
    close->sendActionsForControlEvents(plat::ControlEventTouchUpInside);
    advance(0.4);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(NBWebViewControllerTest, FailuresShowOneOfflineAlertAtATimeAndLeaveThePageClosable)
{
    // This relies on nothing listening on port 1 of the local machine, so the load fails without
    // any outside network.
    auto page = present("http://127.0.0.1:1/en/terms/apple");
    ASSERT_NE(page, nullptr);
    auto webView = page->webView();
    ASSERT_TRUE(runUntil([&] { return !plat::AlertView::visibleAlerts().empty(); }));
    // A second failure while the alert is up shows no second one.
    webView->loadRequest("gopher://127.0.0.1/");
    // With the alert already up there is no new alert to wait for, so the end of loading marks the
    // second failure.
    ASSERT_TRUE(runUntil([&] { return !webView->isLoading(); }));
    advance(0);
    ASSERT_EQ(plat::AlertView::visibleAlerts().size(), 1u);
    auto alert = plat::AlertView::visibleAlerts().front();
    // The page keeps hold of its alert, and the same object is shown again later, which is why the
    // test can go on using this pointer after the alert has been dismissed.
    EXPECT_EQ(alert, page->alertView());
    // The expected texts are looked up by key, so a change of wording in the string table does not
    // break the test.
    EXPECT_EQ(alert->title(), plat::resources::localizedString("ConnectionError"));
    EXPECT_EQ(alert->message(), plat::resources::localizedString("DeviceAppearsOffline_phrase"));
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "OK");
    // With no delegate set, pressing OK only closes the alert and starts no new load.
    EXPECT_FALSE(alert->delegate().lock());

    // Once it is gone, the next failure shows the same alert again; nothing is retried.
    alert->pressButtonAtIndex(0);
    webView->loadRequest("file:///etc/passwd");
    // Waiting on the first alert object, and not on any visible alert, proves that it is reused.
    ASSERT_TRUE(runUntil([&] { return alert->isVisible(); }));
    EXPECT_EQ(plat::AlertView::visibleAlerts().size(), 1u);
    alert->pressButtonAtIndex(0);

    auto close = page->navigationController()->rightBarButton();
    ASSERT_NE(close, nullptr);
    // The page has to close normally even after three failed loads.
    close->sendActionsForControlEvents(plat::ControlEventTouchUpInside);
    advance(0.4);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(NBWebViewControllerTest, EscapeTakesTheOfflineAlertThenClosesThePage)
{
    auto page = present("http://127.0.0.1:1/en/terms/apple");
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(runUntil([&] { return !plat::AlertView::visibleAlerts().empty(); }));
    auto& app = plat::Application::shared();
    // The alert lies on top, so the first press goes to it and leaves the page presented. The page
    // closes only with the second press, and that dismissal is animated.
    EXPECT_TRUE(app.performEscape());
    EXPECT_TRUE(plat::AlertView::visibleAlerts().empty()) << "its OK taken";
    EXPECT_EQ(root->presentedViewController(), page->navigationController()) << "one layer a press";
    EXPECT_TRUE(app.performEscape());
    advance(0.4);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    // The return value tells whether something handled the press, so false here means that no
    // layer was left to close.
    EXPECT_FALSE(app.performEscape()) << "nothing left open";
}

/// The support mail from a window's root screen; a device with or without a mail account.
class NBMailComposeUtilitiesTest : public veldrin::test::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        plat::Container::setCurrent(home.path(), "veldrin");
        // The device is given an account before each test, since without one no composer is
        // presented. The test for the other case switches it off again.
        useMailAccount(true);
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        dismissEveryMenuUtilityAlert();
        window->setRootViewController(nullptr);
        // The device configuration is shared by the whole process, so the plain phone is put back
        // for tests that follow.
        plat::Device::configure(plat::Device::Configuration::phone());
        ManualClockTest::TearDown();
    }

    // Starts from the stock phone each time, so only the account differs between the two set-ups.
    static void useMailAccount(bool account)
    {
        auto device = plat::Device::Configuration::phone();
        device.hasMailAccount = account;
        plat::Device::configure(device);
    }

    // The callback captures the fixture and appends to its list, so it must not be called after
    // the test object is gone. Appending instead of overwriting lets a test notice a second call.
    NBMailComposeDelegate::Completion recordCompletion()
    {
        return [this](plat::MailComposeResult result, const std::optional<plat::Error>& error) {
            // The composer is already gone when the caller hears the outcome.
            completions.push_back({ result, error, root->presentedViewController() == nullptr });
        };
    }

    // The dismissal flag is taken inside the callback, because a check made afterwards could not
    // tell which of the two came first.
    struct Completion {
        plat::MailComposeResult result;
        std::optional<plat::Error> error;
        bool afterDismissal;
    };

    veldrin::test::TemporaryDirectory home;
    std::shared_ptr<plat::Window> window = plat::Window::create({ 0, 0, 320, 568 });
    std::shared_ptr<plat::ViewController> root = plat::ViewController::create();
    std::vector<Completion> completions;
};

TEST_F(NBMailComposeUtilitiesTest, EachWayOutCompletesOnceAfterTheComposerIsDismissed)
{
    // Each row pairs one way of leaving the composer with the result the caller should hear and
    // whether a mail should land in the outbox.
    struct Case {
        const char* name;
        std::optional<std::string> recipient;
        std::optional<std::string> subject;
        std::function<void(plat::MailComposeViewController&)> act;
        plat::MailComposeResult expected;
        bool writesOutbox;
    };
    const Case cases[] = {
        { "cancel", "support@nimbrix.example", "Hello", [](auto& composer) { composer.cancel(); }, plat::MailComposeResult::Cancelled, false },
        { "send", "support@nimbrix.example", "Hello", [](auto& composer) { composer.send(); }, plat::MailComposeResult::Sent, true },
        { "send with no recipient", std::nullopt, std::nullopt, [](auto& composer) { composer.send(); }, plat::MailComposeResult::Failed, false },
    };
    // This is a running total, because the rows share one container. It stays 0 after the cancel,
    // becomes 1 after the send and remains 1 after the failed send.
    std::size_t outboxFiles = 0;
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        // Emptied for each row, so that a size of 1 below means exactly one call for this way out.
        completions.clear();
        auto composer = NBMailComposeUtilities::presentMailComposeOnViewController(root, entry.recipient, entry.subject, recordCompletion());
        ASSERT_NE(composer, nullptr);
        advance(0.4);
        ASSERT_EQ(root->presentedViewController(), composer);
        // A missing recipient must give an empty list and not a list with one empty string, while
        // a missing subject reads as empty text.
        EXPECT_EQ(composer->toRecipients(), entry.recipient ? std::vector<std::string> { *entry.recipient } : std::vector<std::string> {});
        EXPECT_EQ(composer->subject(), entry.subject.value_or(""));
        EXPECT_EQ(composer->messageBody(), "");

        entry.act(*composer);
        // The outcome is held back until the dismissal has finished, so nothing may be recorded
        // until time is advanced.
        EXPECT_TRUE(completions.empty()) << "completed before the composer went away";
        advance(0.4);
        ASSERT_EQ(completions.size(), 1u);
        EXPECT_EQ(completions[0].result, entry.expected);
        // An error comes with the Failed result and with no other, so a cancel must leave it
        // empty.
        EXPECT_EQ(completions[0].error.has_value(), entry.expected == plat::MailComposeResult::Failed);
        EXPECT_TRUE(completions[0].afterDismissal);
        outboxFiles += entry.writesOutbox ? 1 : 0;
        std::error_code ignored;
        const auto outbox = home.path() / plat::MailComposeViewController::OutboxFolderName;
        // The outbox folder need not exist before the first mail is sent, and iterating over a
        // missing folder throws, so a missing one counts as 0 files. The error code overload keeps
        // the existence check itself from throwing.
        EXPECT_EQ(std::filesystem::exists(outbox, ignored) ? std::size_t(std::distance(std::filesystem::directory_iterator(outbox), {})) : 0u,
            outboxFiles);
    }
}

TEST_F(NBMailComposeUtilitiesTest, WithoutAMailAccountTheUserIsToldAndTheCallerNeverHears)
{
    useMailAccount(false);
    auto composer = NBMailComposeUtilities::presentMailComposeOnViewController(root, "support@nimbrix.example", "Hello", recordCompletion());
    advance(0.4);
    // A null composer is how the caller can tell at once that nothing was presented, since its
    // completion is never called.
    EXPECT_EQ(composer, nullptr);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    ASSERT_EQ(plat::AlertView::visibleAlerts().size(), 1u);
    auto alert = plat::AlertView::visibleAlerts().front();
    EXPECT_EQ(alert->title(), "Email Unavailable");
    EXPECT_EQ(alert->message(), "Please set up an email address on your device.");
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "OK");
    alert->pressButtonAtIndex(0);
    // The extra second gives a late completion time to arrive before the list is checked.
    advance(1);
    EXPECT_TRUE(completions.empty());
}

/// The version texts from an info dictionary of the test's making.
class NBBundleAdditionsTest : public ::testing::Test {
protected:
    // This runs before the folder member is destroyed, so the resource lookup never keeps a path
    // to a deleted folder.
    void TearDown() override { plat::resources::setSearchFolders({}); }

    // The entries are inserted as they are, so they must already be valid plist XML. Each call
    // overwrites the file of the previous one.
    void useInfo(const std::string& entries)
    {
        // The stream is a temporary that is closed at the end of this statement, so the file is
        // complete before the search folders are set.
        std::ofstream(folder.path() / "Info.plist") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" << entries
                                                    << "</dict></plist>\n";
        plat::resources::setSearchFolders({ folder.path() });
    }

    veldrin::test::TemporaryDirectory folder;
};

TEST_F(NBBundleAdditionsTest, VersionTextsAreNoneWhenAKeyIsMissing)
{
    // The plain version needs only the short version key, while the pretty text needs both keys.
    // With only 4.2 present the first is "4.2" and the second is empty, not a text with a gap in
    // it.
    struct Case {
        const char* entries;
        std::optional<std::string> version;
        std::optional<std::string> prettyPrint;
    };
    const Case cases[] = {
        { "<key>CFBundleShortVersionString</key><string>4.2</string><key>CFBundleVersion</key><string>417</string>", "4.2", "Version: 4.2 (417)" },
        { "<key>CFBundleVersion</key><string>417</string>", std::nullopt, std::nullopt },
        { "<key>CFBundleShortVersionString</key><string>4.2</string>", "4.2", std::nullopt },
        // Texts that look like format specifiers are values, never formats.
        { "<key>CFBundleShortVersionString</key><string>%@%d</string><key>CFBundleVersion</key><string>%%</string>", "%@%d",
            "Version: %@%d (%%)" },
        { "", std::nullopt, std::nullopt },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.entries);
        useInfo(entry.entries);
        EXPECT_EQ(nb_appVersion(), entry.version);
        EXPECT_EQ(nb_appVersionPrettyPrint(), entry.prettyPrint);
    }
}

}
