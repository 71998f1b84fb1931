#include "AppShell/Presentation/NBScreenshotShareController.h"

#include "AppShell/Navigation/NBAdBarContainerViewController.h"

#include "Platform/Foundation/Container.h"
#include "Platform/Foundation/Json.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/ActivityViewController.h"
#include "Platform/UI/Device.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/ScreenRenderer.h"
#include "Platform/UI/Window.h"
#include "UIToolkit/NBColor.h"
#include "UIToolkit/NBFont.h"
#include "tests/AppShell/AppShellTest.h"
#include "tests/Support/TestOutput.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>

using namespace veldrin::test;
using Share = NBScreenshotShareController;

namespace {

const plat::Color Red = plat::Color::fromRGB(1, 0, 0);

/// Colours read back from 8-bit pixels.
bool near(const plat::Color& a, const plat::Color& b)
{
    constexpr double tolerance = 2.0 / 255;
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance && std::abs(a.blue - b.blue) <= tolerance
        && std::abs(a.alpha - b.alpha) <= tolerance;
}

/// A small screen of the app in a 320 × 568 key window: the day sky, a title and a red square
/// at (20, 200)–(80, 260), so the shared picture can be checked and looked at.
class NBScreenshotShareControllerTest : public AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        window = plat::Window::create({ 0, 0, 320, 568 });
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        auto view = screen->view();
        view->setBackgroundColor(NBColor::daySkyColor());
        auto title = plat::Label::create({ 0, 80, 320, 60 });
        title->setText("Veldrin");
        title->setFont(NBFont::lightAppFontOfSize(40));
        title->setTextColor(plat::Color::white());
        title->setTextAlignment(plat::TextAlignment::Center);
        view->addSubview(title);
        auto square = plat::View::create({ 20, 200, 60, 60 });
        square->setBackgroundColor(Red);
        view->addSubview(square);
        plat::Window::layoutVisibleWindows();
    }
    void TearDown() override
    {
        plat::Device::configure(plat::Device::Configuration::phone());
        plat::Application::shared().setStatusBarOrientation(1);
        window->setRootViewController(nullptr);
        window.reset();
        AppShellTest::TearDown();
    }

    std::shared_ptr<plat::ActivityViewController> sheet() const
    {
        return std::dynamic_pointer_cast<plat::ActivityViewController>(screen->presentedViewController());
    }
    /// The white view over the key window, if it is there.
    std::shared_ptr<plat::View> flash() const
    {
        for (const auto& view : window->subviews()) {
            if (view->backgroundColor() == plat::Color::white() && view->frame() == window->bounds())
                return view;
        }
        return nullptr;
    }

    std::shared_ptr<plat::ViewController> screen = plat::ViewController::create();
    std::shared_ptr<plat::Window> window;
};

namespace {

/// A root screen with the ad-and-branding bar along its bottom, as the phone's root screen and
/// the tablet's container are.
class AdBarScreen final : public NBAdBarContainerViewController {
public:
    explicit AdBarScreen(double barHeight)
        : m_barHeight(barHeight)
    {
    }
    void loadView() override { setViewWithHolders(plat::View::create({ 0, 0, 320, 568 })); }
    void viewDidLayoutSubviews() override
    {
        NBAdBarContainerViewController::viewDidLayoutSubviews();
        const plat::Rect b = view()->bounds();
        m_navigationContainerView->setFrame({ 0, 0, b.width(), b.height() - m_barHeight });
        m_adAndBrandingContainerView->setFrame({ 0, b.height() - m_barHeight, b.width(), m_barHeight });
    }

private:
    double m_barHeight;
};

}

// The share sheet stands on the ad-and-branding bar of the screen that shares, whether the parent
// is that screen (the tablet's container) or holds it (the phone's deck holds the root screen);
// without a bar in sight it keeps only its own margin.
TEST_F(NBScreenshotShareControllerTest, TheSheetStandsAboveTheAdAndBrandingBar)
{
    struct Case {
        const char* name;
        double bar;
        bool parentIsTheScreen;
        bool barHidden;
        double inset;
    };
    const Case cases[] = {
        { "the deck holds the root screen", 20, false, false, 20 },
        { "the tablet's container shares", 110, true, false, 110 },
        { "a hidden bar", 20, false, true, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = std::make_shared<AdBarScreen>(c.bar);
        std::shared_ptr<plat::ViewController> parent = root;
        if (!c.parentIsTheScreen) {
            parent = plat::ViewController::create();
            parent->addChildViewController(root);
            parent->view()->addSubview(root->view());
            root->didMoveToParentViewController(parent);
        }
        window->setRootViewController(parent);
        plat::Window::layoutVisibleWindows();
        root->adAndBrandingContainerView()->setHidden(c.barHidden);
        auto sheet = plat::ActivityViewController::create({});
        Share::keepShareSheetClearOfAdBar(*sheet, parent);
        EXPECT_DOUBLE_EQ(sheet->bottomInset(), c.inset);
    }
    // A screen with no such bar anywhere near.
    window->setRootViewController(screen);
    auto sheet = plat::ActivityViewController::create({});
    Share::keepShareSheetClearOfAdBar(*sheet, screen);
    EXPECT_DOUBLE_EQ(sheet->bottomInset(), 0);
}

// The flash covers the window at once, holds for its delay, fades, and is gone after about
// 0.38 s whether or not the user has finished with the share sheet.
TEST_F(NBScreenshotShareControllerTest, TheFlashIsGoneAfterItsDelayAndFade)
{
    Share::initiateSharingScreenshotWithParentViewController(screen);
    auto white = flash();
    ASSERT_TRUE(white);
    auto shown = [&] { return white->layer()->presentationLayer()->opacity(); };
    advance(0.05);
    EXPECT_DOUBLE_EQ(shown(), 1) << "still during the delay";
    advance(Share::FlashDelay - 0.05 + Share::FlashFadeDuration / 2);
    EXPECT_GT(shown(), 0.05);
    EXPECT_LT(shown(), 0.95);
    advance(Share::FlashFadeDuration / 2 + 0.01);
    EXPECT_EQ(white->superview(), nullptr);
    EXPECT_FALSE(flash());
    ASSERT_TRUE(sheet()) << "the share sheet stays for the user";
    EXPECT_EQ(sheet()->view()->window(), window);
}

// The picture is tagged with the orientation of the parent's interface, so a viewer turns it
// upright: landscape right (3) gives 2, landscape left (4) gives 3.
TEST_F(NBScreenshotShareControllerTest, TheImageTakesTheOrientationOfTheInterface)
{
    struct Case {
        int interfaceOrientation, imageOrientation;
    };
    const Case cases[] = { { 1, 0 }, { 2, 1 }, { 3, 2 }, { 4, 3 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.interfaceOrientation);
        plat::Application::shared().setStatusBarOrientation(c.interfaceOrientation);
        Share::initiateSharingScreenshotWithParentViewController(screen);
        advance(0.5);
        ASSERT_TRUE(sheet());
        ASSERT_EQ(sheet()->activityItems().size(), 1u);
        EXPECT_EQ(sheet()->activityItems()[0].imageOrientation, c.imageOrientation);
        sheet()->cancel();
        advance(0.5);
    }
}

TEST_F(NBScreenshotShareControllerTest, MailIsOfferedOnlyWithAMailAccount)
{
    for (bool account : { false, true }) {
        SCOPED_TRACE(account);
        auto device = plat::Device::Configuration::phone();
        device.hasMailAccount = account;
        plat::Device::configure(device);
        Share::initiateSharingScreenshotWithParentViewController(screen);
        advance(0.5);
        ASSERT_TRUE(sheet());
        const auto offered = sheet()->offeredActivityTypes();
        EXPECT_EQ(std::count(offered.begin(), offered.end(), plat::ActivityType::Mail), account ? 1 : 0);
        EXPECT_EQ(sheet()->buttonForActivityType(plat::ActivityType::Mail) != nullptr, account);
        sheet()->cancel();
        advance(0.5);
    }
}

// The shared PNG in Shared/ is the screen as it was before the flash, at the screen's scale and
// opaque; the test leaves it, and the screen with the sheet up, for a person to look at.
TEST_F(NBScreenshotShareControllerTest, TheSharedPNGShowsTheScreenBeforeTheFlash)
{
    Share::initiateSharingScreenshotWithParentViewController(screen);
    advance(0.1);
    const auto output = testOutputFolder("NBScreenshotShareControllerTest");
    ASSERT_TRUE(plat::ScreenRenderer().writePNG(output / "ShareSheetOpening.png"));
    advance(0.4);
    ASSERT_TRUE(sheet());
    ASSERT_TRUE(sheet()->recordFolder());
    const auto folder = *sheet()->recordFolder();
    EXPECT_EQ(folder.parent_path(), plat::Container::current().home() / "Shared");

    auto png = plat::Image::fromPNGFile(folder / "item-1.png");
    ASSERT_TRUE(png);
    EXPECT_EQ(png->pixelWidth(), 640);
    EXPECT_EQ(png->pixelHeight(), 1136);
    EXPECT_TRUE(near(png->colorAt({ 50, 230 }), Red));
    EXPECT_TRUE(near(png->colorAt({ 300, 400 }), NBColor::daySkyColor().withAlpha(1))) << "the sky, not the white flash";
    for (plat::Point corner : { plat::Point { 1, 1 }, plat::Point { 318, 566 } })
        EXPECT_DOUBLE_EQ(png->colorAt(corner).alpha, 1) << "opaque";
    const auto record = plat::json::parseFile(folder / plat::ActivityViewController::RecordFileName);
    ASSERT_TRUE(record);
    EXPECT_EQ((*record)["excluded"], nlohmann::json({ "mail" }));

    std::filesystem::copy_file(folder / "item-1.png", output / "SharedScreenshot.png", std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(plat::ScreenRenderer().writePNG(output / "ShareSheet.png"));
}

// Without a parent to present the sheet nothing is shared and nothing flashes.
TEST_F(NBScreenshotShareControllerTest, NothingWithoutAParent)
{
    Share::initiateSharingScreenshotWithParentViewController(nullptr);
    EXPECT_FALSE(flash());
    advance(0.5);
    EXPECT_FALSE(std::filesystem::exists(plat::Container::current().home() / "Shared"));
}

}
