/*
 * Drives a mail composer through sending, cancelling and saving a draft, and compares what its
 * delegate hears with the files left on disk. The fixture points the current container at a
 * temporary folder, so the outbox and the drafts folder land there. A recorder collects the
 * delegate calls in order, which lets a test count the answers as well as read them.
 */
#include "Platform/UI/MailComposeViewController.h"

#include "Platform/Foundation/Container.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/Window.h"
#include "tests/Support/ManualClockTest.h"
#include "tests/Support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

using namespace plat;

namespace {

struct MailRecorder : MailComposeViewControllerDelegate {
    std::vector<std::pair<MailComposeResult, std::optional<Error>>> results;
    void mailComposeControllerDidFinish(MailComposeViewController&, MailComposeResult result, const std::optional<Error>& error) override
    {
        results.emplace_back(result, error);
    }
};

std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> found;
    // With an error code the constructor yields an end iterator for a missing folder instead of
    // throwing, so a folder that was never created reads as empty.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        found.push_back(entry.path());
    return found;
}

std::string contentsOf(const std::filesystem::path& file)
{
    // Binary mode keeps the "\r\n" pairs, which the header checks search for, on platforms whose
    // text mode would fold them.
    std::ifstream stream(file, std::ios::binary);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

/// A composer presented from a window's root screen, in a container of its own.
class MailComposeViewControllerTest : public veldrin::test::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        // The container is set before a test can send or save, since the files are looked for
        // under its folder.
        Container::setCurrent(home.path(), "veldrin");
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        composer->setMailComposeDelegate(recorder);
        root->presentViewController(composer, false);
        advance(0.1);
    }
    void TearDown() override
    {
        window->setRootViewController(nullptr);
        ManualClockTest::TearDown();
    }

    std::filesystem::path outbox() const { return home.path() / MailComposeViewController::OutboxFolderName; }

    // Declared first and so destroyed last: the folder outlives the window and the composer.
    veldrin::test::TemporaryDirectory home;
    std::shared_ptr<Window> window = Window::create({ 0, 0, 320, 568 });
    std::shared_ptr<ViewController> root = ViewController::create();
    std::shared_ptr<MailComposeViewController> composer = MailComposeViewController::create();
    std::shared_ptr<MailRecorder> recorder = std::make_shared<MailRecorder>();
};

TEST_F(MailComposeViewControllerTest, SendWritesOneMessageToTheOutboxUnderANameOfItsOwn)
{
    composer->setToRecipients({ "support@nimbrix.example" });
    composer->setSubject("Question\r\nBcc: everyone@example.org");
    // One body for five encoding cases: "é" becomes its two UTF-8 bytes, =C3=A9; a lone "."
    // becomes =2E; "=" becomes =3D; of three trailing spaces only the last is written as =20; and
    // 120 letters in a row have to be broken up.
    composer->setMessageBody("Caf\u00e9 is open.\n.\nA line with = in it   \n" + std::string(120, 'x'));
    EXPECT_EQ(composer->toField()->text(), "support@nimbrix.example");
    composer->sendButton()->sendActionsForControlEvents(ControlEventTouchUpInside);

    ASSERT_EQ(recorder->results.size(), 1u);
    EXPECT_EQ(recorder->results[0].first, MailComposeResult::Sent);
    EXPECT_FALSE(recorder->results[0].second.has_value());
    const auto files = filesIn(outbox());
    ASSERT_EQ(files.size(), 1u);
    // regex_match must cover the whole name, so nothing may stand before the digits or after
    // ".eml".
    EXPECT_TRUE(std::regex_match(files[0].filename().string(), std::regex(R"(\d{8}-\d{6}-\d+\.eml)"))) << files[0];
    EXPECT_EQ(composer->writtenFile(), files[0]);

    const std::string message = contentsOf(files[0]);
    // The leading "\r\n" proves that the header starts a line. It can be demanded here because
    // Date, checked further down, is the first header. In the subject, "\r" and "\n" each turn
    // into one space, hence the two spaces before "Bcc".
    EXPECT_NE(message.find("\r\nTo: support@nimbrix.example\r\n"), std::string::npos);
    // The line break in the subject could not start a header of its own.
    EXPECT_NE(message.find("\r\nSubject: Question  Bcc: everyone@example.org\r\n"), std::string::npos);
    EXPECT_EQ(message.find("\r\nBcc:"), std::string::npos);
    EXPECT_TRUE(message.starts_with("Date: "));
    EXPECT_NE(message.find("\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\nCaf=C3=A9 is open.\r\n=2E\r\nA line with =3D in it  =20\r\n"),
        std::string::npos);
    // No line is longer than the 78 characters a message line should keep to.
    std::istringstream lines(message);
    // getline splits at "\n" and leaves the "\r" in place, so a line of 77 visible characters
    // measures 78.
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 78u) << line;

    // The composer answers once: a second tap writes nothing more.
    composer->send();
    composer->cancel();
    EXPECT_EQ(recorder->results.size(), 1u);
    EXPECT_EQ(filesIn(outbox()).size(), 1u);
}

TEST_F(MailComposeViewControllerTest, ARecipientThatIsNotAnAddressFailsAndWritesNothing)
{
    // The second list begins with a good address: one bad entry fails the whole message. The last
    // list is empty, and having no recipient fails as well.
    const std::vector<std::vector<std::string>> cases = {
        { "not an address" },
        { "someone@example.org", "other@example.org\r\nBcc: x@example.org" },
        { "<someone@example.org>" },
        { "someone@@example.org" },
        { "someone@exa mple.org" },
        { "../../etc@example.org/x" },
        {},
    };
    for (const auto& recipients : cases) {
        // Calling back() on the empty list would be undefined, so that case gets a label instead.
        SCOPED_TRACE(recipients.empty() ? "(none)" : recipients.back());
        // A composer answers once, so each case needs a new one.
        auto each = MailComposeViewController::create();
        auto heard = std::make_shared<MailRecorder>();
        each->setMailComposeDelegate(heard);
        each->setToRecipients(recipients);
        each->send();
        ASSERT_EQ(heard->results.size(), 1u);
        EXPECT_EQ(heard->results[0].first, MailComposeResult::Failed);
        ASSERT_TRUE(heard->results[0].second.has_value());
        EXPECT_EQ(heard->results[0].second->domain, MailComposeViewController::ErrorDomain);
    }
    EXPECT_TRUE(filesIn(outbox()).empty());
}

TEST_F(MailComposeViewControllerTest, CancelAndSaveEachReportTheirResult)
{
    composer->setToRecipients({ "support@nimbrix.example" });
    composer->cancelButton()->sendActionsForControlEvents(ControlEventTouchUpInside);
    ASSERT_EQ(recorder->results.size(), 1u);
    EXPECT_EQ(recorder->results[0].first, MailComposeResult::Cancelled);
    EXPECT_FALSE(recorder->results[0].second.has_value());
    EXPECT_TRUE(filesIn(outbox()).empty());

    // The first composer has already answered, so a second one saves the draft. Both report to the
    // same recorder, which makes results[1] the draft's. It has no recipient: that stops a send
    // but not a save.
    auto draft = MailComposeViewController::create();
    draft->setMailComposeDelegate(recorder);
    draft->setSubject("Later");
    draft->saveDraft();
    ASSERT_EQ(recorder->results.size(), 2u);
    EXPECT_EQ(recorder->results[1].first, MailComposeResult::Saved);
    EXPECT_EQ(filesIn(home.path() / MailComposeViewController::DraftsFolderName).size(), 1u);
    EXPECT_TRUE(filesIn(outbox()).empty());
}

}
