#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/UI/Device.h"
#include "Platform/UI/ViewController.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {

class Button;
class MailComposeViewController;
class TextField;
class TextView;

enum class MailComposeResult { Cancelled, Saved, Sent, Failed };

/// Hears how the composer ended. The composer stays on screen: dismissing it is the delegate's job.
class MailComposeViewControllerDelegate {
public:
    virtual ~MailComposeViewControllerDelegate() = default;
    virtual void mailComposeControllerDidFinish(MailComposeViewController&, MailComposeResult, const std::optional<Error>& error) = 0;
};

/// The mail composer: To, Subject and the message under a bar with Cancel and Send, presented
/// modally. The fields start with what the app set and can be edited until the mail is sent.
///
/// Nothing leaves the machine. Send writes the mail as an RFC 5322 message (UTF-8, the text
/// quoted-printable) to `Outbox/` in the container, atomically, under a name made of the time and
/// a counter ("20141209-010000-1.eml") — never of the subject or an address, which come from
/// outside. Every recipient must be a plain address ("name@host"); otherwise, or with no
/// recipient at all, Send fails with an error in `MailComposeErrorDomain` and writes nothing.
/// `saveDraft` writes the same message to `Drafts/`. Line breaks in the subject become spaces, so
/// no text can add a header.
///
/// Whether the device can send mail at all is a fact of its configuration
/// (`Device::Configuration::hasMailAccount`, off by default); the app sets it from its
/// "mail_account" setting. Main thread only.
class MailComposeViewController final : public ViewController {
public:
    static constexpr const char* OutboxFolderName = "Outbox";
    static constexpr const char* DraftsFolderName = "Drafts";
    static constexpr const char* ErrorDomain = "MailComposeErrorDomain";
    enum ErrorCode { InvalidRecipient = 1, NoRecipient = 2, CannotWrite = 3 };

    static bool canSendMail() { return Device::current().hasMailAccount(); }
    /// The account's address, written as the sender; "mobile@localhost" until the app sets one.
    static std::string senderAddress();
    static void setSenderAddress(std::string address);
    /// Whether `text` is one plain address: a local part and a host name around one "@", nothing
    /// that could start another header or address.
    static bool isValidAddress(std::string_view text);

    static std::shared_ptr<MailComposeViewController> create();
    MailComposeViewController();
    ~MailComposeViewController() override;

    std::vector<std::string> toRecipients() const;
    void setToRecipients(std::vector<std::string> recipients);
    std::string subject() const;
    void setSubject(std::string subject);
    std::string messageBody() const;
    void setMessageBody(std::string body);

    std::weak_ptr<MailComposeViewControllerDelegate> mailComposeDelegate() const { return m_delegate; }
    void setMailComposeDelegate(std::weak_ptr<MailComposeViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }
    /// Keeps `object` alive as long as this composer (a delegate that must live exactly that long).
    void retainAlongside(std::shared_ptr<void> object) { m_retained.push_back(std::move(object)); }

    /// As if the user tapped Send / Cancel, or chose to keep a draft.
    void send();
    void cancel();
    void saveDraft();
    /// Escape cancels, as the Cancel button does.
    bool accessibilityPerformEscape() override
    {
        cancel();
        return true;
    }
    /// The file the last Send or saved draft wrote; none before.
    const std::optional<std::filesystem::path>& writtenFile() const { return m_writtenFile; }

    const std::shared_ptr<TextField>& toField() const { return m_toField; }
    const std::shared_ptr<TextField>& subjectField() const { return m_subjectField; }
    const std::shared_ptr<TextView>& bodyView() const { return m_bodyView; }
    const std::shared_ptr<Button>& sendButton() const { return m_sendButton; }
    const std::shared_ptr<Button>& cancelButton() const { return m_cancelButton; }

    void loadView() override;

private:
    void write(const char* folderName, MailComposeResult success);
    void finish(MailComposeResult result, std::optional<Error> error);

    std::vector<std::string> m_recipients;
    std::string m_subject;
    std::string m_body;
    std::weak_ptr<MailComposeViewControllerDelegate> m_delegate;
    std::vector<std::shared_ptr<void>> m_retained;
    std::optional<std::filesystem::path> m_writtenFile;
    std::shared_ptr<TextField> m_toField;
    std::shared_ptr<TextField> m_subjectField;
    std::shared_ptr<TextView> m_bodyView;
    std::shared_ptr<Button> m_sendButton;
    std::shared_ptr<Button> m_cancelButton;
    bool m_finished { false };
};

}
