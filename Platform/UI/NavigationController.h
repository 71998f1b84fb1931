#pragma once

#include "Platform/Graphics/Geometry.h"
#include "Platform/UI/ViewController.h"

#include <functional>

namespace plat {

class Button;
class Label;
class NavigationController;
class ViewControllerAnimatedTransitioning;
class ViewControllerContextTransitioning;
class ViewControllerInteractiveTransitioning;

enum class NavigationOperation { Push, Pop };

/// Says how each animated push and pop runs: an animator (none keeps the built-in slide) and, for
/// that animator, an interaction controller (none runs it on the clock).
class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual std::shared_ptr<ViewControllerAnimatedTransitioning> animationControllerForOperation(NavigationController&,
        NavigationOperation, const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to)
    {
        (void)from, (void)to;
        return nullptr;
    }
    virtual std::shared_ptr<ViewControllerInteractiveTransitioning> interactionControllerForAnimationController(NavigationController&,
        ViewControllerAnimatedTransitioning&)
    {
        return nullptr;
    }
};

/// A stack of controllers of which the top one is shown, filling the navigation controller's
/// view. Pushing slides the new top in from the right over 0.3 s when animated; popping slides it
/// out. The controllers on the stack are its children; it forwards appearance to the top one.
///
/// The navigation bar (the status bar's 20 points and 44 more, at the top) shows the top
/// controller's `navigationItem`: its title in the middle and its right button. A top controller
/// whose item is empty gets no bar and the whole view, as does every controller while the bar is
/// hidden.
///
/// With a delegate that answers an animator, an animated push or pop is the animator's: it gets a
/// context and completes it. Run by the clock, the stack changes at once; run by an interaction
/// controller, it changes only when the transition completes, and a cancelled one leaves stack,
/// children and views as they were. One custom transition runs at a time: a push or pop asked for
/// meanwhile is refused.
class NavigationController : public ViewController {
public:
    static std::shared_ptr<NavigationController> create(std::shared_ptr<ViewController> root = nullptr);
    explicit NavigationController(std::shared_ptr<ViewController> root = nullptr);

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return m_stack; }
    std::shared_ptr<ViewController> topViewController() const { return m_stack.empty() ? nullptr : m_stack.back(); }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated);
    void pushViewController(std::shared_ptr<ViewController> controller, bool animated);
    /// Answers the controller popped; never pops the root.
    std::shared_ptr<ViewController> popViewController(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewController(bool animated);

    std::weak_ptr<NavigationControllerDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<NavigationControllerDelegate> delegate) { m_delegate = std::move(delegate); }
    /// The custom transition running now, if any.
    const std::shared_ptr<ViewControllerContextTransitioning>& runningTransition() const { return m_transition; }

    bool isNavigationBarHidden() const { return m_navigationBarHidden; }
    void setNavigationBarHidden(bool hidden);
    static constexpr double NavigationBarHeight = 64;
    /// The bar, its title and its right button as shown now; null while there is no bar.
    std::shared_ptr<View> navigationBar() const;
    const std::shared_ptr<Label>& navigationBarTitleLabel() const { return m_barTitle; }
    std::shared_ptr<Button> rightBarButton() const;

    /// Escape is the top controller's to take.
    bool accessibilityPerformEscape() override;
    bool shouldAutomaticallyForwardAppearanceMethods() const override { return false; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void show(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to, bool animated, bool forward);
    bool isOnScreen() const { return appearance() == Appearance::Appeared; }
    /// Shows `top`'s item in the bar (or takes the bar away) and answers the rectangle left for
    /// the top controller's view.
    Rect updateNavigationBar(const std::shared_ptr<ViewController>& top);
    bool showsNavigationBar(const std::shared_ptr<ViewController>& top) const;
    struct CustomSteps {
        std::function<void()> begin;
        std::function<void()> changeStack;
        std::function<void()> finished;
        std::function<void()> cancelled;
    };
    /// Runs an animated push or pop through the delegate's animator; false when there is none.
    bool runCustomTransition(NavigationOperation, const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to,
        CustomSteps steps);

    std::vector<std::shared_ptr<ViewController>> m_stack;
    bool m_navigationBarHidden { false };
    std::shared_ptr<View> m_bar;
    std::shared_ptr<Label> m_barTitle;
    std::shared_ptr<Button> m_barButton;
    std::weak_ptr<NavigationControllerDelegate> m_delegate;
    std::shared_ptr<ViewControllerContextTransitioning> m_transition;
};

}
