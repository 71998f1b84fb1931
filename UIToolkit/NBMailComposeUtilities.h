#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/UI/MailComposeViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace plat {
class ViewController;
}

/// The mail composer's delegate that the support mail uses: it dismisses the composer and then
/// hands the outcome to one completion, which it drops after that one call. The composer keeps it
/// alive, so it lives exactly as long as the composer it serves.
class NBMailComposeDelegate : public plat::MailComposeViewControllerDelegate {
public:
    using Completion = std::function<void(plat::MailComposeResult, const std::optional<plat::Error>&)>;

    static std::shared_ptr<NBMailComposeDelegate> create(Completion completion);

    void mailComposeControllerDidFinish(plat::MailComposeViewController&, plat::MailComposeResult, const std::optional<plat::Error>& error) override;

private:
    explicit NBMailComposeDelegate(Completion completion)
        : m_completion(std::move(completion))
    {
    }

    Completion m_completion;
};

/// The support mail: a composer with a recipient and a subject, or — on a device without a mail
/// account — the "Email Unavailable" alert. Main thread only.
class NBMailComposeUtilities {
public:
    /// Presents a composer from `presenting` (animated) with `recipient` as its only recipient
    /// and `subject` as its subject when given, and nothing else. `completion` runs at most once,
    /// after the composer has been dismissed, with the composer's result and error. Without a mail
    /// account the user sees the "Email Unavailable" alert and `completion` is never called.
    /// Without a screen to present on nothing is shown. Answers the composer, if one was made.
    static std::shared_ptr<plat::MailComposeViewController> presentMailComposeOnViewController(const std::shared_ptr<plat::ViewController>& presenting,
        std::optional<std::string> recipient, std::optional<std::string> subject, NBMailComposeDelegate::Completion completion);
};
