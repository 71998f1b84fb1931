/*
 * Builds a styled label, places it near the host's bottom edge and schedules its removal. The
 * timer holds a weak reference, so it does not keep a dismissed banner alive and does nothing once
 * the banner is gone.
 */
#include "UIToolkit/NBToastView.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/Window.h"
#include "UIToolkit/NBFont.h"

#include <algorithm>

NBToastView::NBToastView()
{
    setUserInteractionEnabled(false);
    setBackgroundColor(plat::Color::fromWhite(0, 0.75));
    setTextColor(plat::Color::white());
    setFont(NBFont::regularAppFontOfSize(14));
    setTextAlignment(plat::TextAlignment::Center);
    setNumberOfLines(2);
    layer()->setCornerRadius(8);
}

std::shared_ptr<NBToastView> NBToastView::show(std::string text, double duration, std::shared_ptr<plat::View> host)
{
    if (!host)
        host = plat::Window::keyWindow();
    if (!host)
        return nullptr;
    auto toast = std::shared_ptr<NBToastView>(new NBToastView());
    toast->setText(std::move(text));
    const auto bounds = host->bounds();
    // Taking 40 off the width leaves 20 on each side: a 320 by 480 host gives a banner 280 wide at
    // x 20, y 396. A host narrower than 40 gives width 0, not a negative one.
    const double width = std::max(0.0, bounds.width() - 40);
    const double height = 44;
    toast->setFrame({ bounds.x() + (bounds.width() - width) / 2, bounds.maxY() - BottomMargin - height, width, height });
    host->addSubview(toast);
    std::weak_ptr<NBToastView> weak = toast;
    plat::dispatchAfter(duration, [weak] {
        if (auto shown = weak.lock())
            shown->hide();
    });
    return toast;
}

void NBToastView::hide()
{
    removeFromSuperview();
}
