#pragma once

#include "Platform/UI/ViewController.h"

#include <functional>
#include <memory>
#include <string>

namespace plat {
class Button;
class Label;
}

/// A full-screen message with one "OK" button; the status bar is hidden. The completion runs
/// once, on the first tap of the button. Main thread only.
class NBFullscreenDialogViewController final : public plat::ViewController {
public:
    /// The message's centre line, its width short of the view's, and the button's size.
    static constexpr double MessageCenterY = 148;
    static constexpr double MessageWidthInset = 125;
    static constexpr double ButtonSide = 150;
    static constexpr double ButtonOverlap = 15;

    static std::shared_ptr<NBFullscreenDialogViewController> create(std::string message, std::function<void()> completion);

    const std::string& message() const { return m_message; }
    const std::shared_ptr<plat::Label>& messageLabel() const { return m_messageLabel; }
    const std::shared_ptr<plat::Button>& button() const { return m_button; }

    /// Runs the completion, once; later taps do nothing.
    void buttonTapped();

    bool prefersStatusBarHidden() const override { return true; }
    void viewDidLoad() override;

private:
    NBFullscreenDialogViewController(std::string message, std::function<void()> completion);

    std::string m_message;
    std::function<void()> m_completion;
    std::shared_ptr<plat::Label> m_messageLabel;
    std::shared_ptr<plat::Button> m_button;
};
