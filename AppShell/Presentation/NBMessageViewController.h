#pragma once

#include "UIToolkit/NBPresentationController.h"

#include <memory>
#include <string>

class NBImageDropShadowButton;
namespace plat {
class Label;
}

/// A plain overlay with a title, a message and a close button, shown and dismissed through the
/// presenter. It has no opinion on its opacity, so the presenter counts it as opaque (the scene
/// behind pauses while it shows). Main thread only.
class NBMessageViewController final : public NBPresentableViewController {
public:
    static constexpr const char* CloseImageName = "close_icon";

    /// Loads the view, begins its appearance (not animated) and fills both labels.
    static std::shared_ptr<NBMessageViewController> create(const std::string& title, const std::string& message);

    const std::shared_ptr<plat::Label>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<plat::Label>& messageLabel() const { return m_messageLabel; }
    const std::shared_ptr<NBImageDropShadowButton>& closeIcon() const { return m_closeIcon; }

    /// Asks the presenter to dismiss the top overlay; nothing without a presenter.
    void closeButtonPressed();

    void viewDidLoad() override;

private:
    NBMessageViewController() = default;

    std::shared_ptr<plat::Label> m_titleLabel;
    std::shared_ptr<plat::Label> m_messageLabel;
    std::shared_ptr<NBImageDropShadowButton> m_closeIcon;
};
