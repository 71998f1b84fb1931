/*
 * Shows a centred message with an OK button under it and hands the tap to the caller's completion.
 * Creation just stores the text and the callback; the label and button are built in viewDidLoad,
 * so their accessors return null until the view loads.
 */
#include "AppShell/Presentation/NBFullscreenDialogViewController.h"

#include "Platform/Foundation/Resources.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "UIToolkit/NBFont.h"

#include <limits>

std::shared_ptr<NBFullscreenDialogViewController> NBFullscreenDialogViewController::create(std::string message, std::function<void()> completion)
{
    return std::shared_ptr<NBFullscreenDialogViewController>(new NBFullscreenDialogViewController(std::move(message), std::move(completion)));
}

NBFullscreenDialogViewController::NBFullscreenDialogViewController(std::string message, std::function<void()> completion)
    : m_message(std::move(message))
    , m_completion(std::move(completion))
{
}

void NBFullscreenDialogViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    const double width = view()->bounds().width();

    m_messageLabel = plat::Label::create();
    m_messageLabel->setText(m_message);
    m_messageLabel->setTextAlignment(plat::TextAlignment::Center);
    m_messageLabel->setFont(NBFont::lightAppFontOfSize(25));
    m_messageLabel->setTextColor(plat::Color::white());
    m_messageLabel->setNumberOfLines(0);
    // The width is capped and the height left open, so a long text wraps. The size is set before
    // the centre, and the button then hangs from the label's bottom edge: in a view 375 wide the
    // text may take 250, and a fitted height of 60 around centre 148 ends at 178, which puts the
    // button's top at 163.
    const plat::Size fitted = m_messageLabel->sizeThatFits({ width - MessageWidthInset, std::numeric_limits<double>::max() });
    m_messageLabel->setFrame({ { 0, 0 }, fitted });
    m_messageLabel->setCenter({ width / 2, MessageCenterY });
    view()->addSubview(m_messageLabel);

    m_button = plat::Button::create(plat::Button::Type::System);
    m_button->setTitle(plat::resources::localizedString("OK"));
    m_button->titleLabel()->setFont(NBFont::regularAppFontOfSize(19));
    m_button->setExclusiveTouch(true);
    m_button->setFrame({ width / 2 - ButtonSide / 2, m_messageLabel->frame().maxY() - ButtonOverlap, ButtonSide, ButtonSide });
    // The controller owns the button, so a strong capture in its target would keep both alive.
    std::weak_ptr weakSelf = std::static_pointer_cast<NBFullscreenDialogViewController>(shared_from_this());
    m_button->addTarget(
        [weakSelf](plat::Control&) {
            if (auto self = weakSelf.lock())
                self->buttonTapped();
        },
        plat::ControlEventTouchUpInside);
    view()->addSubview(m_button);
}

void NBFullscreenDialogViewController::buttonTapped()
{
    // Cleared before it runs, so a tap from within the completion can't run it again.
    auto completion = std::move(m_completion);
    // A moved-from std::function has an unspecified value; this line is what makes it empty.
    m_completion = nullptr;
    if (completion)
        completion();
}
