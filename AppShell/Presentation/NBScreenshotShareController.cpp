/*
 * Captures the screen, plays a white flash and presents a share sheet that stands above the ad
 * bar. Sharing runs straight through without waiting for the flash, which fades and removes
 * itself. The bar is found by searching the controller tree outward from the presenter and is
 * measured once per call, so its layout at that moment decides the sheet's inset.
 */
#include "AppShell/Presentation/NBScreenshotShareController.h"

#include "AppShell/Navigation/NBAdBarContainerViewController.h"

#include "Platform/Graphics/Image.h"
#include "Platform/UI/ActivityViewController.h"
#include "Platform/UI/MailComposeViewController.h"
#include "Platform/UI/ScreenRenderer.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"
#include "UIToolkit/NBImageUtilities.h"

#include <algorithm>
#include <vector>

void NBScreenshotShareController::initiateSharingScreenshotWithParentViewController(const std::shared_ptr<plat::ViewController>& parent)
{
    if (!parent)
        return;
    // Taken before the flash goes up, so the picture shows the app and not the flash.
    auto picture = plat::ScreenRenderer::opaqueScreenshot();

    if (auto window = plat::Window::keyWindow()) {
        auto flash = plat::View::create(window->bounds());
        flash->setBackgroundColor(plat::Color::white());
        // The flash covers the whole key window until its fade ends, so it has to let touches
        // through to what lies beneath.
        flash->setUserInteractionEnabled(false);
        window->addSubview(flash);
        plat::View::animate(
            FlashFadeDuration, FlashDelay, {}, [flash] { flash->setAlpha(0); }, [flash](bool) { flash->removeFromSuperview(); });
    }

    const int orientation = NBImageUtilities::mapInterfaceOrientationToImageOrientation(parent->interfaceOrientation());
    auto sheet = plat::ActivityViewController::create({ plat::ActivityItem::withImage(picture, orientation) });
    if (!plat::MailComposeViewController::canSendMail())
        sheet->setExcludedActivityTypes({ plat::ActivityType::Mail });
    keepShareSheetClearOfAdBar(*sheet, parent);
    parent->presentViewController(sheet, true);
}

namespace {

/// The screen holding the ad-and-branding bar: `from` or one of its ancestors, or a child of
/// theirs (the phone's deck holds the root screen as its centre).
std::shared_ptr<NBAdBarContainerViewController> adBarContainerFor(std::shared_ptr<plat::ViewController> from)
{
    // Each level's subtree is searched breadth first before the climb to its parent, so a bar
    // close to the starting controller wins over one further out.
    for (auto level = std::move(from); level; level = level->parentViewController()) {
        std::vector<std::shared_ptr<plat::ViewController>> pending { level };
        while (!pending.empty()) {
            auto candidate = pending.front();
            pending.erase(pending.begin());
            if (auto container = std::dynamic_pointer_cast<NBAdBarContainerViewController>(candidate))
                return container;
            const auto& children = candidate->childViewControllers();
            pending.insert(pending.end(), children.begin(), children.end());
        }
    }
    return nullptr;
}

}

void NBScreenshotShareController::keepShareSheetClearOfAdBar(plat::ActivityViewController& sheet, const std::shared_ptr<plat::ViewController>& presenter)
{
    auto container = adBarContainerFor(presenter);
    if (!container || !container->isViewLoaded())
        return;
    const auto& bar = container->adAndBrandingContainerView();
    if (!bar || bar->isHidden() || !bar->window())
        return;
    // The bar's top edge, measured from the bottom of its window.
    const plat::Rect inWindow = bar->convertRectTo(bar->bounds(), nullptr);
    const double fromBottom = bar->window()->bounds().maxY() - inWindow.minY();
    // With a window 800 points high and the bar's top at 730 the inset is 70. A bar lying wholly
    // below the window's bottom edge would give a negative distance, which becomes 0.
    sheet.setBottomInset(std::max(0.0, fromBottom));
}
