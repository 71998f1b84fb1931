#include "AppShell/Presentation/NBTabletPresentationDelegate.h"

#include "AppShell/Services/NBAlertsOverlayPresenting.h"
#include "Platform/UI/Control.h"
#include "Platform/UI/TouchScript.h"
#include "UIToolkit/NBImageAdditions.h"
#include "tests/AppShell/Presentation/NBPresentationTestSupport.h"

#include <cmath>

using namespace veldrin::test;
using Option = NBPresentationController::Option;

namespace {

/// An overlay that draws nothing of its own where the test looks, as the alerts pager and the
/// minute overlay leave their backgrounds clear between their rows.
class NBTabletClearOverlay : public NBPresentableViewController {
public:
    std::optional<bool> isOpaque() const override { return false; }
    void viewDidLoad() override
    {
        NBPresentableViewController::viewDidLoad();
        view()->setBackgroundColor(plat::Color::clear());
    }
};

bool nearColour(const plat::Color& a, const plat::Color& b)
{
    constexpr double tolerance = 2.0 / 255;
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance && std::abs(a.blue - b.blue) <= tolerance;
}

}

// The tablet's root container in small, on a 1024 × 768 window: a screen with a red button where
// an overlay's rows would lie, the presenter wired to the tablet's delegate.
class NBTabletPresentationDelegateTest : public AppShellTest {
protected:
    static constexpr plat::Point OnTheScreensButton { 140, 350 };
    /// The centre of the top-right close button, where the attribution has its own.
    static constexpr plat::Point AtTheTopRight { 1024 - 6 - 22, 20 + 22 };
    static constexpr plat::Color Red = plat::Color::fromRGB(1, 0, 0);

    void SetUp() override
    {
        AppShellTest::SetUp();
        root = std::make_shared<plat::ViewController>();
        window = plat::Window::create({ 0, 0, 1024, 768 });
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        root->view()->setBackgroundColor(plat::Color::black());
        screensButton = std::make_shared<plat::Control>(plat::Rect { 40, 300, 200, 100 });
        screensButton->setBackgroundColor(Red);
        screensButton->addTarget([this](plat::Control&) { ++screensButtonPresses; }, plat::ControlEventTouchUpInside);
        root->view()->addSubview(screensButton);
        plat::Window::layoutVisibleWindows();

        presenter = NBStackablePresentationController::create();
        delegate = NBTabletPresentationDelegate::create(root);
        presenter->setDelegate(delegate);
    }

    void TearDown() override
    {
        window->setRootViewController(nullptr);
        window.reset();
        AppShellTest::TearDown();
    }

    plat::Color colourAt(plat::Point point) const
    {
        plat::Window::layoutVisibleWindows();
        return nb_screenshotFromView(*window)->colorAt(point);
    }
    void tap(plat::Point point)
    {
        plat::TouchScript::tap(window, point);
        advance(1);
    }

    std::shared_ptr<plat::ViewController> root;
    std::shared_ptr<plat::Window> window;
    std::shared_ptr<plat::Control> screensButton;
    int screensButtonPresses { 0 };
    std::shared_ptr<NBStackablePresentationController> presenter;
    std::shared_ptr<NBTabletPresentationDelegate> delegate;
};

// An overlay that a phone shows under its location bar (the alerts of a notification, the minute
// overlay of a deep link) lies on the night-sky backdrop, not on the screens, and the close button
// at the top right takes it away. One that hides the bar brings its own veil and close button, as
// the partner's attribution does: it lies straight over the screens, and the corner is its own.
TEST_F(NBTabletPresentationDelegateTest, WhatLiesUnderAnOverlayAndWhatClosesIt)
{
    struct Case {
        const char* overlay;
        unsigned options;
        bool onTheBackdrop;
    };
    const Case cases[] = {
        { "keeps the bar (the notification's alerts)", NBAlertsOverlayPresenting::OptionStopAnimations, true },
        { "keeps the bar (the deep link's minute overlay)", 204, true },
        { "hides the bar (the attribution)", Option::HideLocationBar | Option::CloseLocationList | Option::StopAnimations | Option::HideAdBar, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.overlay);
        auto overlay = std::make_shared<NBTabletClearOverlay>();
        presenter->overlayViewController(overlay, NBPresentationController::FromBottom, c.options);
        advance(1);
        EXPECT_TRUE(nearColour(colourAt(OnTheScreensButton), c.onTheBackdrop ? NBColor::nightSkyColor() : Red))
            << "under the overlay's clear part";

        tap(AtTheTopRight);
        EXPECT_EQ(presenter->presentedStack().empty(), c.onTheBackdrop) << "closed by the corner's button";
        presenter->dismissViewController();
        advance(1);
        ASSERT_TRUE(presenter->presentedStack().empty());
        EXPECT_TRUE(nearColour(colourAt(OnTheScreensButton), Red)) << "the screens are back";
        const int before = screensButtonPresses;
        tap(OnTheScreensButton);
        EXPECT_EQ(screensButtonPresses, before + 1) << "and take touches again";
    }
}

// The minute overlay's location button opens the search over it, with the search's own close
// button in the corner: the backdrop's button gives way under it, and comes back when it goes.
TEST_F(NBTabletPresentationDelegateTest, AnOverlayWithItsOwnCloseButtonOverAHostedOneHidesTheCornersButtonWhileItShows)
{
    auto minute = std::make_shared<NBTabletClearOverlay>();
    presenter->overlayViewController(minute, NBPresentationController::FromTop, 204);
    advance(1);
    const plat::Color shownButton = colourAt(AtTheTopRight);

    auto log = std::make_shared<Log>();
    auto search = std::make_shared<NBTestOverlay>("search", false, log);
    presenter->overlayViewController(search, NBPresentationController::Fade, Option::HideLocationBar | Option::HideAdBar);
    advance(1);
    const plat::Color besideTheButton = colourAt({ AtTheTopRight.x, AtTheTopRight.y + 60 });
    EXPECT_TRUE(nearColour(colourAt(AtTheTopRight), besideTheButton)) << "the corner's button shows through the search";

    presenter->dismissViewController();
    advance(1);
    ASSERT_EQ(presenter->presentedStack().size(), 1u);
    EXPECT_TRUE(nearColour(colourAt(AtTheTopRight), shownButton));
    tap(AtTheTopRight);
    EXPECT_TRUE(presenter->presentedStack().empty()) << "the corner's button closes the minute overlay";
}
