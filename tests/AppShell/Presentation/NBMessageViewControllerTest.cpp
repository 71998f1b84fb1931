/*
 * Checks the message overlay on its own and then on a presenter. The first test reads its labels
 * and close icon straight after create(), with nothing presented; the second puts it above another
 * overlay, taps the close icon through the window and expects the message alone to leave the
 * stack. The log, presenter and window come from the inherited fixture.
 */
#include "AppShell/Presentation/NBMessageViewController.h"

#include "Platform/Graphics/Image.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/TouchScript.h"
#include "UIToolkit/NBImageDropShadowButton.h"
#include "tests/AppShell/Presentation/NBPresentationTestSupport.h"

using namespace veldrin::test;

namespace {

class NBMessageViewControllerTest : public NBPresenterTest { };

TEST_F(NBMessageViewControllerTest, ShowsItsTextsAndATintedCloseButtonWithoutShadow)
{
    auto message = NBMessageViewController::create("Heads up", "Something worth knowing.");
    EXPECT_EQ(message->titleLabel()->text(), "Heads up");
    EXPECT_EQ(message->messageLabel()->text(), "Something worth knowing.");
    EXPECT_FALSE(message->closeIcon()->useShadow());
    auto image = message->closeIcon()->imageForState(plat::ControlStateNormal);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->renderingMode(), plat::ImageRenderingMode::AlwaysTemplate) << "it takes the tint colour";
    EXPECT_FALSE(message->isOpaque().has_value()) << "counted as opaque";
}

// The close button dismisses it through the presenter that showed it; with another overlay below,
// only the message goes.
TEST_F(NBMessageViewControllerTest, TheCloseButtonDismissesItThroughThePresenter)
{
    auto below = std::make_shared<NBTestOverlay>("below", false, log);
    presenter->overlayViewController(below, NBPresentationController::Fade);
    settle();
    auto message = NBMessageViewController::create("Title", "Message");
    message->closeButtonPressed(); // not presented yet: nothing to do
    presenter->overlayViewController(message, NBPresentationController::FromBottom, NBPresentationController::Option::HideLocationBar);
    settle();
    ASSERT_EQ(message->presentationController(), presenter);
    // Both overlays must be up before the tap, or the check below could not show that the lower
    // one stays.
    ASSERT_EQ(presenter->presentedStack().size(), 2u);

    const auto button = message->closeIcon();
    // center() is in the coordinates of the button's superview, so the conversion starts there;
    // starting from the button itself would count its offset twice.
    const auto centre = button->superview()->convertPointTo(button->center(), window.get());
    plat::TouchScript::tap(window, centre);
    settle();
    EXPECT_EQ(presenter->presentedStack(), (std::vector<std::shared_ptr<NBPresentableViewController>> { below }));
    // The local shared pointer keeps the message alive after its dismissal, so its view can still
    // be asked for its window.
    EXPECT_EQ(message->view()->window(), nullptr);
}

}
