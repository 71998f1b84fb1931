#include "AppShell/Presentation/NBScreenshotShareController.h"

#include "Platform/Graphics/Image.h"
#include "Platform/UI/ActivityViewController.h"
#include "Platform/UI/MailComposeViewController.h"
#include "Platform/UI/ScreenRenderer.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"
#include "UIToolkit/NBImageUtilities.h"

void NBScreenshotShareController::initiateSharingScreenshotWithParentViewController(const std::shared_ptr<plat::ViewController>& parent)
{
    if (!parent)
        return;
    // Taken before the flash goes up, so the picture shows the app and not the flash.
    auto picture = plat::ScreenRenderer::opaqueScreenshot();

    if (auto window = plat::Window::keyWindow()) {
        auto flash = plat::View::create(window->bounds());
        flash->setBackgroundColor(plat::Color::white());
        flash->setUserInteractionEnabled(false);
        window->addSubview(flash);
        plat::View::animate(
            FlashFadeDuration, FlashDelay, {}, [flash] { flash->setAlpha(0); }, [flash](bool) { flash->removeFromSuperview(); });
    }

    const int orientation = NBImageUtilities::mapInterfaceOrientationToImageOrientation(parent->interfaceOrientation());
    auto sheet = plat::ActivityViewController::create({ plat::ActivityItem::withImage(picture, orientation) });
    if (!plat::MailComposeViewController::canSendMail())
        sheet->setExcludedActivityTypes({ plat::ActivityType::Mail });
    parent->presentViewController(sheet, true);
}
