#pragma once

#include "UIToolkit/NBPresentationController.h"
#include "Locations/LocationList/NBLocationListReloading.h"
#include "AppShell/Refresh/NBLocationPaging.h"
#include "AppShell/Refresh/NBPullToRefreshGestureHandler.h"
#include "AppShell/Refresh/NBRefreshControlView.h"
#include "AppShell/Refresh/NBRefreshController.h"
#include "AppShell/Refresh/NBRefreshUserInterfacePolicy.h"
#include "AppShell/Strips/NBStripViewController.h"
#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/Window.h"
#include "tests/AppShell/AppShellTest.h"
#include "tests/AppShell/Refresh/NBRefreshTestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace veldrin::test {

/// A presenter that only keeps a stack: what the refresh user interface reads of it.
class NBRefreshTestPresenter final : public NBPresentationController {
public:
    void overlayViewController(std::shared_ptr<NBPresentableViewController> overlay, int, unsigned, std::function<void()>) override
    {
        stack.push_back(std::move(overlay));
    }
    void dismissViewController() override
    {
        if (!stack.empty())
            stack.pop_back();
    }
    void dismissViewControllerWithManualCleanup() override { dismissViewController(); }
    void setDelegate(std::weak_ptr<NBPresentationControllerDelegate>) override { }
    void setBrandingView(std::weak_ptr<plat::View>) override { }
    void setAlertView(std::weak_ptr<plat::View>) override { }
    const std::vector<std::shared_ptr<NBPresentableViewController>>& presentedStack() const override { return stack; }

    std::vector<std::shared_ptr<NBPresentableViewController>> stack;
};

/// An overlay that pages between locations, with refreshables of its own.
class NBRefreshTestPagerOverlay final : public NBPresentableViewController
    , public NBHasRefreshables
    , public NBLocationPagingOverlay {
public:
    NBRefreshableList childRefreshables() const override { return children; }
    std::shared_ptr<plat::ScrollView> locationPagingScrollView() const override { return scrollView; }

    NBRefreshableList children;
    std::shared_ptr<plat::ScrollView> scrollView = plat::ScrollView::create({ 0, 0, 320, 568 });
};

/// The location list as the refresh policy sees it: a refreshable that records row reloads.
class NBRefreshTestLocationList final : public plat::ViewController
    , public NBRefreshable
    , public NBLocationListReloading {
public:
    void refreshImmediately() override { }
    std::shared_ptr<NBRefreshDelegate> refreshDelegate() const override { return nullptr; }
    void setRefreshDelegate(const std::weak_ptr<NBRefreshDelegate>&) override { }
    void reloadLocationKeyFromCache(const std::string& key) override { reloadedKeys.push_back(key); }

    std::vector<std::string> reloadedKeys;
};

/// The refresh user interface put together as the main screen has it, on the manual clock: a
/// 320 × 568 window whose root view carries the control (64 pt) and the status-bar mask above its
/// top edge, the coordinator with locations "K1" (active) and "K2", the handler, the policy and a
/// presenter. `card` is the active location's one refreshable (offered as the alerts refreshable);
/// it answers when the test says.
class NBRefreshUserInterfaceTest : public AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        window = plat::Window::create({ 0, 0, 320, 568 });
        window->makeKeyAndVisible();
        root = plat::View::create({ 0, 0, 320, 568 });
        window->addSubview(root);

        locations = NBUserLocationsController::create();
        for (auto key : { "K1", "K2" })
            locations->saveLocationWithLocation(makeLocation(key), std::nullopt);
        locations->setActiveUserLocation(locations->savedLocationWithKey("K1"));

        controller = NBRefreshController::create(plat::UserDefaults::standard());
        controller->setUserLocationsController(locations);
        control = NBRefreshControlView::create({ 0, -64, 320, 64 });
        mask = plat::View::create({ 0, -20, 320, 20 });
        root->addSubview(control);
        root->addSubview(mask);
        controller->setRefreshControl(control);
        controller->setStatusBarMask(mask);

        presenter = std::make_shared<NBRefreshTestPresenter>();
        pageStrip = NBStripViewController::create();
        pageStrip->view()->setFrame(root->bounds());
        root->addSubview(pageStrip->view());

        handler = NBPullToRefreshGestureHandler::create();
        handler->setRefreshController(controller);
        handler->setPresentationController(presenter);
        handler->setPageStripViewController(pageStrip);

        policy = NBRefreshUserInterfacePolicy::create();
        policy->setPullToRefreshGestureHandler(handler);
        policy->setPresentationController(presenter);
        policy->setPageStripViewController(pageStrip);
        controller->setDelegate(policy);

        card = NBRefreshTestRefreshable::withKey("K1");
        card->setRefreshDelegate(controller);
        policy->setAlertsRefreshable(card);
    }

    void TearDown() override
    {
        for (auto& alert : plat::AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(-1, false);
        policy.reset();
        handler.reset();
        controller.reset();
        window.reset();
        AppShellTest::TearDown();
    }

    /// Steps the clock in small slices so animations and timers run as they would.
    void advanceBy(plat::TimeInterval seconds)
    {
        constexpr double step = 1.0 / 60;
        for (double passed = 0; passed + 1e-9 < seconds; passed += step)
            advance(std::min(step, seconds - passed));
    }

    /// Where the view is drawn now (its model frame is already where its animation ends).
    static plat::Rect shown(const plat::View& view) { return view.layer()->presentationLayer()->frame(); }

    bool pagingEnabled() const { return pageStrip->scrollView()->isScrollEnabled(); }

    std::shared_ptr<plat::Window> window;
    std::shared_ptr<plat::View> root;
    std::shared_ptr<NBUserLocationsController> locations;
    std::shared_ptr<NBRefreshController> controller;
    std::shared_ptr<NBRefreshControlView> control;
    std::shared_ptr<plat::View> mask;
    std::shared_ptr<NBRefreshTestPresenter> presenter;
    std::shared_ptr<NBStripViewController> pageStrip;
    std::shared_ptr<NBPullToRefreshGestureHandler> handler;
    std::shared_ptr<NBRefreshUserInterfacePolicy> policy;
    std::shared_ptr<NBRefreshTestRefreshable> card;
};

}
