/*
 * Builds a dimmed overlay with a title, a wrapping message and a close button, all laid out by
 * fixed offsets from the view's size at load time. The factory loads the view itself before it
 * fills in the texts, and a tap on the close button goes through the presenter, not straight to
 * the view.
 */
#include "AppShell/Presentation/NBMessageViewController.h"

#include "Platform/Graphics/Image.h"
#include "Platform/UI/Label.h"
#include "UIToolkit/NBColor.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBImageDropShadowButton.h"

namespace {
// The gap on both sides of the labels and below the message.
constexpr double Margin = 20;
constexpr double CloseSide = 44;
}

std::shared_ptr<NBMessageViewController> NBMessageViewController::create(const std::string& title, const std::string& message)
{
    auto controller = std::shared_ptr<NBMessageViewController>(new NBMessageViewController());
    (void)controller->view();
    controller->beginAppearanceTransition(true, false);
    // The labels are created in viewDidLoad, which the view() call above sets off; without that
    // call both pointers would still be null here.
    controller->m_titleLabel->setText(title);
    controller->m_messageLabel->setText(message);
    return controller;
}

void NBMessageViewController::viewDidLoad()
{
    NBPresentableViewController::viewDidLoad();
    auto& root = *view();
    const double width = root.bounds().width();
    root.setBackgroundColor(plat::Color::black().withAlpha(0.85));
    root.setTintColor(plat::Color::white());

    // In a view 375 wide the button starts at 325 and ends at 369, 6 short of the right edge. The
    // flexible left margin keeps that gap when the width changes.
    m_closeIcon = NBImageDropShadowButton::create({ width - CloseSide - 6, 24, CloseSide, CloseSide });
    m_closeIcon->setAutoresizingMask(plat::AutoresizingFlexibleLeftMargin);
    m_closeIcon->setUseShadow(false);
    // A template image takes the tint colour.
    if (auto image = plat::Image::named(CloseImageName))
        m_closeIcon->setImage(image->withRenderingMode(plat::ImageRenderingMode::AlwaysTemplate));
    // The target is weak because the controller owns the button.
    m_closeIcon->addTarget(std::weak_ptr(std::static_pointer_cast<NBMessageViewController>(shared_from_this())),
        [](NBMessageViewController& self) { self.closeButtonPressed(); }, plat::ControlEventTouchUpInside);
    root.addSubview(m_closeIcon);

    m_titleLabel = plat::Label::create({ Margin, 80, width - 2 * Margin, 40 });
    m_titleLabel->setAutoresizingMask(plat::AutoresizingFlexibleWidth);
    m_titleLabel->setTextAlignment(plat::TextAlignment::Center);
    m_titleLabel->setFont(NBFont::regularAppFontOfSize(24));
    m_titleLabel->setTextColor(plat::Color::white());
    root.addSubview(m_titleLabel);

    // The title ends at 120, so this leaves a gap of 10 below it. In a view 667 high the label is
    // 517 high and stops 20 above the bottom.
    m_messageLabel = plat::Label::create({ Margin, 130, width - 2 * Margin, root.bounds().height() - 130 - Margin });
    m_messageLabel->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight);
    m_messageLabel->setTextAlignment(plat::TextAlignment::Center);
    m_messageLabel->setFont(NBFont::lightAppFontOfSize(17));
    m_messageLabel->setTextColor(plat::Color::white());
    m_messageLabel->setNumberOfLines(0);
    root.addSubview(m_messageLabel);
}

void NBMessageViewController::closeButtonPressed()
{
    if (auto presenter = presentationController())
        presenter->dismissViewController();
}
