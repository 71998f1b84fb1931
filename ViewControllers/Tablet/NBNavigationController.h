#pragma once

#include "Platform/UI/GestureRecognizer.h"
#include "Platform/UI/NavigationController.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class NBAnimationTransitionController;
class NBNavigationController;
class NBUserLocationsController;

namespace plat {
class PanGestureRecognizer;
class PercentDrivenInteractiveTransition;
}

/// Hears how far a swipe or a button navigation has gone toward its target screen (the tablet
/// root container cross-fades its backgrounds by it).
class NBNavigationControllerDelegate {
public:
    virtual ~NBNavigationControllerDelegate() = default;
    virtual void navigationControllerAnimationPercentageDidChange(NBNavigationController&, float percentage,
        const std::shared_ptr<plat::ViewController>& targetController) = 0;
};

/// A screen that keeps parts of itself in place while the swipe navigation moves it: it is handed
/// the content offset of the swipe as it runs, and (0, 0) at its end.
class NBViewControllerTransitioning {
public:
    virtual ~NBViewControllerTransitioning() = default;
    virtual void transitioningToContentOffset(plat::Point offset) = 0;
};

/// The tablet's stack of screens, moved by swipes and by the button bar. A navigation map says,
/// for the class of the screen on top and a swipe direction (`NBSwipeDirection`), which screen to
/// open or "pop" to go back; a swipe drives an interactive transition of `ipadAnimationController`
/// and reports its percentage to `navigationDelegate` and its offset to the screens in transition
/// that adopt `NBViewControllerTransitioning`. Screens come from the storyboard that made this
/// controller, a new one on every push. The root (the now screen) is the storyboard's; the stack
/// never holds more than two screens. Main thread only.
class NBNavigationController : public plat::NavigationController,
                               public plat::GestureRecognizerDelegate,
                               public plat::NavigationControllerDelegate {
public:
    static constexpr const char* PopMarker = "pop";
    using NavigationMap = std::map<std::string, std::map<std::int32_t, std::string>>;

    struct SwipeProgress {
        plat::Point offset;
        float percentage { 0 };
    };
    /// Where the screens stand and how far the swipe has gone, for a pan translation in a view of
    /// `size`. Vertical swipes are measured against the width as well, as the tablet always has.
    static SwipeProgress swipeProgress(std::int32_t direction, plat::Point translation, plat::Size size);

    static std::shared_ptr<NBNavigationController> create(std::shared_ptr<plat::ViewController> root = nullptr);
    explicit NBNavigationController(std::shared_ptr<plat::ViewController> root);

    const std::shared_ptr<NBUserLocationsController>& userLocationsController() const { return m_userLocationsController; }
    void setUserLocationsController(std::shared_ptr<NBUserLocationsController> controller) { m_userLocationsController = std::move(controller); }
    const std::shared_ptr<NBAnimationTransitionController>& ipadAnimationController() const { return m_ipadAnimationController; }
    void setIpadAnimationController(std::shared_ptr<NBAnimationTransitionController> controller) { m_ipadAnimationController = std::move(controller); }
    std::weak_ptr<NBNavigationControllerDelegate> navigationDelegate() const { return m_navigationDelegate; }
    void setNavigationDelegate(std::weak_ptr<NBNavigationControllerDelegate> delegate) { m_navigationDelegate = std::move(delegate); }
    const std::shared_ptr<plat::PanGestureRecognizer>& gestureRecognizer() const { return m_gestureRecognizer; }
    const NavigationMap& navMap() const { return m_navMap; }
    const std::shared_ptr<plat::PercentDrivenInteractiveTransition>& interactionController() const { return m_interactionController; }
    std::shared_ptr<plat::ViewController> targetViewController() const { return m_targetViewController.lock(); }

    void viewDidLoad() override;

    // Button navigation: each press makes a new screen.
    void navigateToHourlyGraphViewController();
    void navigateToDailyGraphViewController();
    void navigateToNowViewController();
    void navigateToSettingsViewController();
    void navigateToEmptyMockupViewController();

    void handleGesture(plat::PanGestureRecognizer& recognizer);

    // plat::GestureRecognizerDelegate
    bool gestureRecognizerShouldBegin(plat::GestureRecognizer&) override;
    bool shouldRecognizeSimultaneously(plat::GestureRecognizer&, plat::GestureRecognizer& other) override;

    // plat::NavigationControllerDelegate
    std::shared_ptr<plat::ViewControllerAnimatedTransitioning> animationControllerForOperation(plat::NavigationController&,
        plat::NavigationOperation, const std::shared_ptr<plat::ViewController>& from, const std::shared_ptr<plat::ViewController>& to) override;
    std::shared_ptr<plat::ViewControllerInteractiveTransitioning> interactionControllerForAnimationController(plat::NavigationController&,
        plat::ViewControllerAnimatedTransitioning&) override;

private:
    std::shared_ptr<plat::ViewController> instantiateScreen(const std::string& identifier) const;
    void report(float percentage, const std::shared_ptr<plat::ViewController>& target);
    void handOffset(plat::Point offset);
    /// The map entry for the screen on top and `direction`; none when the map has no answer.
    const std::string* destination(std::int32_t direction) const;

    std::shared_ptr<NBUserLocationsController> m_userLocationsController;
    std::shared_ptr<NBAnimationTransitionController> m_ipadAnimationController;
    std::weak_ptr<NBNavigationControllerDelegate> m_navigationDelegate;
    std::shared_ptr<plat::PanGestureRecognizer> m_gestureRecognizer;
    NavigationMap m_navMap;
    std::shared_ptr<plat::PercentDrivenInteractiveTransition> m_interactionController;
    std::weak_ptr<plat::ViewController> m_targetViewController;
};
