#pragma once

#include "AppShell/Navigation/NBAdBarContainerViewController.h"
#include "AppShell/Navigation/NBRootView.h"
#include "Platform/UI/ViewController.h"

#include <memory>
#include <string>

class NBDeckViewController;
class NBPresentationController;
class NBPushNotificationsController;
class NBUserLocationsController;
class NBiCloudController;
namespace plat {
class LayoutConstraint;
}

/// The centre of the deck: the main navigation screen above the ad-and-branding bar, each
/// embedded by a segue of the storyboard "Main" ("ToAppNavigationViewController",
/// "ToAdAndBrandingViewController"). It holds the app's cloud-sync controller, an object of its
/// storyboard scene, and starts it listening as soon as it has it. It forwards appearance to its
/// two children by hand, and the app stays in portrait.
///
/// Main thread only.
class NBRootViewController final : public NBAdBarContainerViewController
    , public NBRootViewDelegate {
public:
    static constexpr const char* ToAppNavigationSegue = "ToAppNavigationViewController";
    static constexpr const char* ToAdAndBrandingSegue = "ToAdAndBrandingViewController";
    static constexpr double AdAndBrandingBarHeight = 20.0;

    /// Made by the storyboard scene, with its two container views and the bar's height
    /// constraint as outlets.
    static std::shared_ptr<NBRootViewController> create();

    const std::shared_ptr<NBiCloudController>& iCloudController() const { return m_iCloudController; }
    /// Keeps the cloud-sync controller and starts it listening for changes made elsewhere.
    void setICloudController(std::shared_ptr<NBiCloudController> controller);

    std::shared_ptr<NBDeckViewController> deckViewController() const { return m_deckViewController.lock(); }
    void setDeckViewController(std::weak_ptr<NBDeckViewController> deck) { m_deckViewController = std::move(deck); }
    std::shared_ptr<plat::ViewController> adAndBrandingViewController() const { return m_adAndBrandingViewController.lock(); }

    // Filled by type.
    const std::shared_ptr<NBPresentationController>& presentationController() const { return m_presentationController; }
    void setPresentationController(std::shared_ptr<NBPresentationController> controller) { m_presentationController = std::move(controller); }
    const std::shared_ptr<NBPushNotificationsController>& pushNotificationsController() const { return m_pushNotificationsController; }
    void setPushNotificationsController(std::shared_ptr<NBPushNotificationsController> controller) { m_pushNotificationsController = std::move(controller); }
    const std::shared_ptr<NBUserLocationsController>& userLocationsController() const { return m_userLocationsController; }
    void setUserLocationsController(std::shared_ptr<NBUserLocationsController> controller) { m_userLocationsController = std::move(controller); }

    /// Opens the side menu when it is closed and closes it when it is open, animated.
    void toggleMenuAnimated(bool animated);

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void updateViewConstraints() override;
    void prepareForSegue(const std::string& identifier, const std::shared_ptr<plat::ViewController>& destination) override;
    unsigned supportedInterfaceOrientations() const override;

    // NBRootViewDelegate
    /// The topmost overlay's view; none while no overlay is presented.
    std::shared_ptr<plat::View> touchRedirectTargetForRootView(NBRootView&) override;

private:
    std::shared_ptr<NBiCloudController> m_iCloudController;
    std::weak_ptr<NBDeckViewController> m_deckViewController;
    std::weak_ptr<plat::ViewController> m_adAndBrandingViewController;
    std::shared_ptr<NBPresentationController> m_presentationController;
    std::shared_ptr<NBPushNotificationsController> m_pushNotificationsController;
    std::shared_ptr<NBUserLocationsController> m_userLocationsController;
};
