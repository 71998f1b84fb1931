/*
 * Opens the system mail composer and routes its outcome to a single completion. The presenting
 * function checks first that mail can be sent and then that there is a screen, and only after both
 * builds the composer and ties a delegate to it. When the composer finishes, the delegate takes
 * the completion out of its member and runs it, after the dismissal if the composer was presented,
 * at once if not.
 */
#include "UIToolkit/NBMailComposeUtilities.h"

#include "Platform/Foundation/Resources.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/ViewController.h"

std::shared_ptr<NBMailComposeDelegate> NBMailComposeDelegate::create(Completion completion)
{
    return std::shared_ptr<NBMailComposeDelegate>(new NBMailComposeDelegate(std::move(completion)));
}

void NBMailComposeDelegate::mailComposeControllerDidFinish(plat::MailComposeViewController& composer, plat::MailComposeResult result,
    const std::optional<plat::Error>& error)
{
    // A moved-from std::function has an unspecified value, so the member is also cleared; a second
    // finish call then finds it empty and reports nothing.
    auto completion = std::move(m_completion);
    m_completion = nullptr;
    auto done = [completion = std::move(completion), result, error] {
        if (completion)
            completion(result, error);
    };
    // Holds the composer until this function returns, since the completion may release the
    // caller's last reference to it.
    auto keep = composer.shared_from_this();
    // A composer that never made it on screen has nothing to dismiss; its outcome still counts.
    if (!composer.presentingViewController()) {
        done();
        return;
    }
    composer.dismissViewController(true, std::move(done));
}

std::shared_ptr<plat::MailComposeViewController> NBMailComposeUtilities::presentMailComposeOnViewController(
    const std::shared_ptr<plat::ViewController>& presenting, std::optional<std::string> recipient, std::optional<std::string> subject,
    NBMailComposeDelegate::Completion completion)
{
    using plat::resources::localizedString;
    if (!plat::MailComposeViewController::canSendMail()) {
        plat::AlertView::create(localizedString("Email Unavailable"), localizedString("Please set up an email address on your device."), {},
            localizedString("OK"))
            ->show();
        return nullptr;
    }
    // Tested after the mail check, so a device without mail still shows the alert when there is no
    // presenting screen.
    if (!presenting)
        return nullptr;
    auto composer = plat::MailComposeViewController::create();
    if (recipient)
        composer->setToRecipients({ *recipient });
    if (subject)
        composer->setSubject(*subject);
    auto delegate = NBMailComposeDelegate::create(std::move(completion));
    composer->setMailComposeDelegate(delegate);
    composer->retainAlongside(delegate);
    presenting->presentViewController(composer, true);
    return composer;
}
